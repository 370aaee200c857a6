// SPDX-License-Identifier: MIT
// The text of --tokens, made from the lexer's parts (token_part.h): a token
// a line, whatever separated tokens in the source, with the kit's own rules
// beyond a compiler's lexing, which make formatters' edits change nothing:
//  - adjacent string literals of one prefix are joined, as a compiler joins
//    them; where an escape at the end of one would run on into the first
//    byte of the next ("\x1" "2"), "" stands between them. A literal with a
//    suffix ends its run; raw strings never join. A literal that its line
//    end leaves unterminated joins nothing: where it follows a run, the
//    run's text, its bytes included, is followed by an empty line and the
//    number of those bytes, so that no other text reads the same;
//  - >> is two tokens >, as it is where it closes two template argument
//    lists, which a formatter writes either way;
//  - a preprocessing directive is one line: its tokens, a blank between
//    two, ended where its line ends; the parenthesis that makes a macro
//    function-like follows the macro's name with no blank, as it must.
// Comment parts, where the lexer keeps them, are no tokens: the renderer
// passes over them, and writes the same text as without them.
#ifndef TOKENS_RENDERER_H
#define TOKENS_RENDERER_H

#include "tokens/token_part.h"

#include <cstddef>
#include <cstdint>

namespace tokens {

struct Renderer {
    bool separatorDue = false; // a token was written since the last line end
    bool inDirective = false;
    bool defining = false; // the directive is #define
    std::uint8_t directiveTokens = 0;
    bool lastWasIdentifier = false;
    // The run of string literals that a later one may join: its closing
    // quote is not written yet.
    bool runOpen = false;
    Prefix runPrefix = Prefix::None;
    OpenEscape runEscape = OpenEscape::None;
    // The token in progress.
    TokenKind kind = TokenKind::Other;
    Prefix prefix = Prefix::None;
    bool joining = false;   // a string literal that joins the run
    bool checkJoin = false; // its first byte is still to be checked against the run's open escape
    bool closed = false;    // a string literal's closing quote was read, and is not written yet
    OpenEscape closingEscape = OpenEscape::None;
    bool suffixed = false;
    bool twoTokens = false; // >>, written whole at its first part
    std::uint64_t joinedBytes = 0;
};

// Writes the text of n parts at `out`; returns its end.
unsigned char *RenderParts(Renderer &renderer, const TokenPart *parts, std::size_t n, unsigned char *out);

// Writes what ends the text; returns its end. The renderer is then as new.
unsigned char *FinishRendering(Renderer &renderer, unsigned char *out);

} // namespace tokens

#endif
