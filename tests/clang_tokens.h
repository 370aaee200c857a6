// SPDX-License-Identifier: MIT
// An independent lexer for the tests of --tokens: clang's raw lexer (clang
// -cc1 -dump-raw-tokens, as C++20, or as C17 without trigraphs), run as a
// program of its own, and its tokens written out as --tokens writes them,
// by the rules that --tokens adds to a compiler's lexing (string literals
// of one prefix joined, >> as > >, directives one a line, the parenthesis
// of a function-like macro against its name, header names whole), worked
// out here from clang's tokens alone. And the comments that clang reads,
// as they stand in the text.
#ifndef KIT_TESTS_CLANG_TOKENS_H
#define KIT_TESTS_CLANG_TOKENS_H

#include "tokens/dialect.h"

#include <cstddef>
#include <string>
#include <vector>

// The length of the splice at `i` of `text` (a backslash, blanks, and a
// line end of LF, CR, CRLF or LFCR), as clang takes them, or 0.
std::size_t SpliceLength(const std::string &text, std::size_t i);

// The clang found on the path, or "" where there is none.
std::string FindClang();

// What --tokens should write for the file at `path`, read in `dialect`, by
// `clang`. False, with `error` saying why, where clang failed or printed
// what this cannot read.
bool ClangTokenText(const std::string &clang, const std::string &path, tokens::Dialect dialect, std::string &text,
                    std::string &error);

// A comment as clang reads it: where it begins in the file, and its bytes
// as they stand there, markers and splices included. A block comment that
// the file ends in runs to the end.
struct ClangComment {
    std::size_t offset;
    std::string bytes;
};

// The same, and the comments, in order; none begun inside a header name,
// which clang, knowing no header names, may read there.
bool ClangTokenTextAndComments(const std::string &clang, const std::string &path, tokens::Dialect dialect,
                               std::string &text, std::vector<ClangComment> &comments, std::string &error);

// Runs a tool of this machine, found on the path, on this machine's own
// processor (never through an emulator), its standard input from
// `inputPath` ("" for /dev/null); gives what it wrote on its standard
// output and error. False where it could not run or failed.
bool RunTool(const std::vector<std::string> &argv, const std::string &inputPath, std::string &out, std::string &err);

// Whether a tool of this name is on this machine's path.
bool OnPath(const std::string &tool);

#endif
