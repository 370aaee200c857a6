// SPDX-License-Identifier: MIT
// Random C and C++ texts that reach every rule of the token lexer, for the
// comparisons with clang's lexer: every kind of token, with every prefix
// and suffix; raw strings with delimiters of up to 17 bytes and with ) and
// )delimiter in their bodies; escapes followed by hexadecimal letters and
// octal digits; pp-numbers with e+, P-, ' and .; header names, null
// directives and #import; digraphs and <::; identifiers with UTF-8 and
// universal character names; and between tokens, and inside them, blanks,
// NUL, comments, line ends of LF, CR and CRLF, and splices of 0 to 20
// blanks. Comments come with every marker (//, ///, //!, /*, /**, /*!,
// /**/), words of every kind of byte, lines decorated with *, and splices
// between their markers' bytes and inside their words. The bytes beyond
// ASCII are letters that may begin or continue an identifier as clang
// reads them: the texts are ones where a compiler and the lexer must
// agree.
#ifndef KIT_TESTS_TOKEN_GENERATOR_H
#define KIT_TESTS_TOKEN_GENERATOR_H

#include "tokens/dialect.h"

#include <random>
#include <string>

// A text of `segments` runs of tokens; a byte-order mark starts it now and
// then, and what runs to the end of the text (an unterminated comment or
// raw string) may end it.
std::string GenerateTokenText(std::mt19937 &random, tokens::Dialect dialect, int segments);

#endif
