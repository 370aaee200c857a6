// SPDX-License-Identifier: MIT
// The normalization written out as prose rules, one byte or pair of bytes at
// a time, independently of codeprint's table: an oracle for the tests and
// the fuzz target.
#include "reference_normalizer.h"

#include <cstddef>

std::string ReferenceNormalize(const std::string &in) {
    std::string out;
    enum Mode { Code, Space, Str, Chr, Block, BlockSp, Line, LineSp } mode = Code;
    bool star = false;
    for (size_t i = 0; i < in.size(); i++) {
        const char c = in[i];
        const bool white = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        const bool lineEnd = c == '\n' || c == '\r';
        const bool more = i + 1 < in.size();
        switch (mode) {
        case Code:
        case Space:
            if (white) {
                if (mode == Code)
                    out += ' ';
                mode = Space;
            } else if (c == '/') {
                const bool afterSpace = mode == Space;
                if (!more) {
                    out += '/';
                    break;
                }
                const char d = in[++i];
                if (d == '/') {
                    mode = afterSpace ? LineSp : Line;
                } else if (d == '*') {
                    mode = afterSpace ? BlockSp : Block;
                    star = false;
                } else if (d == ' ' || d == '\t' || d == '\n' || d == '\r') {
                    out += "/ ";
                    mode = Space;
                } else if (d == '\\') {
                    out += "/\\";
                    if (i + 1 < in.size())
                        out += in[++i];
                    mode = Code;
                } else if (d == '"' || d == '\'') {
                    out += '/';
                    mode = d == '"' ? Str : Chr;
                } else {
                    out += '/';
                    mode = Code;
                }
            } else if (c == '\\') {
                if (!more)
                    break;
                const char d = in[++i];
                // A line end behind a backslash is white space too. With CR LF the CR writes the
                // space and the LF, finding mode Space, adds none.
                if (d == '\n' || d == '\r') {
                    if (mode == Code)
                        out += ' ';
                    mode = Space;
                } else {
                    out += '\\';
                    mode = Code;
                }
            } else {
                out += c;
                mode = c == '"' ? Str : c == '\'' ? Chr : Code;
            }
            break;
        case Str:
        case Chr:
            out += c;
            // The escaped byte is copied with its backslash, so that \" does not end a string.
            if (c == '\\' && more)
                out += in[++i];
            else if (c == (mode == Str ? '"' : '\''))
                mode = Code;
            break;
        case Block:
        case BlockSp:
            if (star && c == '/')
                mode = mode == Block ? Code : Space;
            star = c == '*' && !star;
            break;
        case Line:
        case LineSp:
            if (lineEnd) {
                if (mode == Line)
                    out += ' ';
                mode = Space;
            }
            break;
        }
    }
    return out;
}
