// SPDX-License-Identifier: MIT
// A file's --tokens text (tokens/token_text.h: a token or a directive a
// line) with, for each of its lines, the line of the source that its first
// token stands on and what kind of line it is: what --explain compares
// when two sides' fingerprints differ, to say what changed and where.
#ifndef REFORMATS_TOKEN_LINES_H
#define REFORMATS_TOKEN_LINES_H

#include "tokens/dialect.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace reformats {

enum class LineKind : std::uint8_t {
    Code,
    Include,  // #include, #include_next or #import, the whole directive
    Brace,    // {, } or ; (or the digraphs <% and %>)
    Using,    // the keyword that begins a using-declaration or -directive
};

struct TokenLine {
    std::string_view text;  // into TokenLines::text, its line end left out
    std::uint64_t sourceLine = 0;
    LineKind kind = LineKind::Code;
};

struct TokenLines {
    std::string text;
    std::vector<TokenLine> lines;
    std::uint64_t endLine = 1;  // the source's last line: where a side that ends first ends
};

// The token lines of the source `bytes`, read in `dialect`.
void ReadTokenLines(std::string_view bytes, tokens::Dialect dialect, TokenLines &out);

} // namespace reformats

#endif
