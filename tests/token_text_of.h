// SPDX-License-Identifier: MIT
// The --tokens text of a whole input, for the tests that need it in
// process: passed in pieces of at most `piece` bytes, each written into a
// buffer of exactly its capacity, which a sanitizer guards and the test
// checks.
#ifndef KIT_TESTS_TOKEN_TEXT_OF_H
#define KIT_TESTS_TOKEN_TEXT_OF_H

#include "tokens/token_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline std::string TokenText(const std::string &input, std::size_t piece = 65536,
                             tokens::Dialect dialect = tokens::Dialect::Cxx) {
    tokens::TokenText lexer = tokens::StartTokenText(dialect);
    std::string text;
    const auto append = [&text](const std::vector<unsigned char> &out, const unsigned char *end) {
        EXPECT_LE(static_cast<std::size_t>(end - out.data()), out.size());
        text.append(reinterpret_cast<const char *>(out.data()), static_cast<std::size_t>(end - out.data()));
    };
    for (std::size_t at = 0; at < input.size(); at += piece) {
        const std::string part = input.substr(at, piece);
        // The capacity holds the end of the text as well.
        std::vector<unsigned char> out(tokens::TokenTextCapacity(part.size()));
        append(out, tokens::NormalizeTokens(lexer, reinterpret_cast<const unsigned char *>(part.data()), part.size(),
                                            out.data()));
    }
    std::vector<unsigned char> out(tokens::TokenTextCapacity(0));
    append(out, tokens::FinishTokens(lexer, out.data()));
    return text;
}

inline std::string CTokenText(const std::string &input, std::size_t piece = 65536) {
    return TokenText(input, piece, tokens::Dialect::C);
}

#endif
