// SPDX-License-Identifier: MIT
// The words of comments, read from the comment parts of a lexer that keeps
// them (lexer.h, token_part.h), the same however the text was cut. A
// comment's words are its text, line splices taken out, split at blanks
// (space, tab, vertical tab, form feed, NUL) and line ends (LF, CR),
// without:
//  - its markers: // or /*, and */; and the / or ! after // or the * or !
//    after /* that makes it a documentation comment (///, //!, /**, /*!),
//    of which /**/ is none: it is empty;
//  - the stars that begin a word: the * that decorates the lines of many
//    block comments, which re-wrapping moves onto a word's start and
//    formatters may glue to it (" *<stdlib.h>"); a word of stars alone is
//    none.
// Re-indenting a comment, re-wrapping it, writing //x as // x or /* x */
// as // x keeps its words; changing, adding or removing a word does not.
//
// Parts of tokens are passed over. A comment ends at its last part, which
// the lexer hands out by the end of the text at the latest: nothing is
// left to read then.
#ifndef TOKENS_COMMENT_WORDS_H
#define TOKENS_COMMENT_WORDS_H

#include "tokens/token_part.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tokens {

// Where the reading of a comment stands between two parts.
struct CommentWords {
    bool block = false;     // the comment is a block comment
    bool bodyStart = false; // no byte of its body read yet: the first may be a documentation marker
    bool inWord = false;    // a word's bytes read, and not its end
};

// Takes a word whole: its bytes, splices taken out, and the offset of its
// first byte in the text.
using WordSink = void (*)(void *context, const unsigned char *word, std::size_t length, std::uint64_t offset);

struct WordReading {
    CommentWords words;
    std::string word;         // the bytes of the word in progress, which parts may cut: the longest word's room
    std::uint64_t offset = 0; // of its first byte
};

// Reads n parts, handing each word to `sink` once its end is read.
void ReadCommentWords(WordReading &reading, const TokenPart *parts, std::size_t n, WordSink sink, void *context);

// The most text that parts of n bytes in all give to WriteCommentWords: a
// byte and a line feed for each byte, and the line feed of a word that
// earlier parts began.
constexpr std::size_t CommentWordsCapacity(std::size_t n) { return 2 * n + 1; }

// Writes the words of n parts at `out`, each followed by a line feed, the
// text that digests take; returns its end.
unsigned char *WriteCommentWords(CommentWords &words, const TokenPart *parts, std::size_t n, unsigned char *out);

} // namespace tokens

#endif
