// SPDX-License-Identifier: MIT
#include "token_lines.h"

#include "tokens/lexer.h"
#include "tokens/renderer.h"
#include "tokens/token_text.h"

#include <algorithm>
#include <cstring>

namespace reformats {
namespace {

// Where each token's text starts in the --tokens text, and what the source
// says of it.
struct TokenStart {
    std::size_t rendered = 0;      // the text's length before its first part
    std::uint64_t offset = 0;      // its first byte in the source
    bool directiveStart = false;   // the # of a directive
    bool includeName = false;      // the name of #include and its kin
};

struct Rendering {
    tokens::Renderer renderer;
    unsigned char *base = nullptr;
    unsigned char *out = nullptr;
    std::vector<TokenStart> starts;
};

// Each part is rendered alone, so that the text's length before each
// token is known; the text is the same as when they are rendered in
// batches, as the renderer keeps its own state between parts.
void RenderEach(void *context, const tokens::TokenPart *parts, std::size_t n) {
    Rendering &r = *static_cast<Rendering *>(context);
    for (std::size_t i = 0; i < n; i++) {
        const tokens::TokenPart &part = parts[i];
        if (part.flags & tokens::kBegins)
            r.starts.push_back({static_cast<std::size_t>(r.out - r.base), part.offset,
                                (part.place & tokens::kDirectiveStart) != 0,
                                part.directive == tokens::DirectiveName::Include});
        r.out = tokens::RenderParts(r.renderer, &part, 1, r.out);
    }
}

LineKind KindOf(std::string_view text, bool includeDirective) {
    if (includeDirective)
        return LineKind::Include;
    if (text == "{" || text == "}" || text == ";" || text == "<%" || text == "%>")
        return LineKind::Brace;
    if (text == "using")
        return LineKind::Using;
    return LineKind::Code;
}

// Counts line ends (LF, as git and editors number lines) up to `offset`.
struct LineCounter {
    std::string_view bytes;
    std::uint64_t counted = 0;  // offset up to which line ends are counted
    std::uint64_t line = 1;
};

std::uint64_t LineAt(LineCounter &c, std::uint64_t offset) {
    offset = std::min<std::uint64_t>(offset, c.bytes.size());
    if (offset > c.counted)
        c.line += static_cast<std::uint64_t>(
            std::count(c.bytes.begin() + static_cast<std::ptrdiff_t>(c.counted),
                       c.bytes.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
    c.counted = std::max(c.counted, offset);
    return c.line;
}

} // namespace

void ReadTokenLines(std::string_view bytes, tokens::Dialect dialect, TokenLines &out) {
    out.text.assign(tokens::TokenTextCapacity(bytes.size()), '\0');
    Rendering r;
    r.base = r.out = reinterpret_cast<unsigned char *>(out.text.data());
    tokens::Lexer lexer = tokens::StartLexing(dialect);
    tokens::LexPiece(lexer, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), RenderEach, &r);
    tokens::FinishLexing(lexer, RenderEach, &r);
    r.out = tokens::FinishRendering(r.renderer, r.out);
    out.text.resize(static_cast<std::size_t>(r.out - r.base));

    out.lines.clear();
    LineCounter counter{bytes};
    std::size_t token = 0;
    const std::string_view text = out.text;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        // The line's first token: the last to start at or before it, as
        // a token's text begins with the line end of the one before.
        while (token + 1 < r.starts.size() && r.starts[token + 1].rendered <= start)
            token++;
        TokenLine line;
        line.text = text.substr(start, end - start);
        bool include = false;
        if (token < r.starts.size()) {
            line.sourceLine = LineAt(counter, r.starts[token].offset);
            include = r.starts[token].directiveStart && token + 1 < r.starts.size() &&
                      r.starts[token + 1].includeName;
        }
        line.kind = KindOf(line.text, include);
        out.lines.push_back(line);
        start = end + 1;
    }
    out.endLine = LineAt(counter, bytes.size());
}

} // namespace reformats
