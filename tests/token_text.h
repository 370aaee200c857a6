// SPDX-License-Identifier: MIT
// The token lexer's text for a whole input, for the tests that need it in
// process: passed in pieces of at most `piece` bytes, each written into a
// buffer of exactly its capacity, which a sanitizer guards and the test
// checks.
#ifndef KIT_TESTS_TOKEN_TEXT_H
#define KIT_TESTS_TOKEN_TEXT_H

#include "token_lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline std::string TokenText(const std::string &input, std::size_t piece = 65536) {
    codeprintsum::TokenLexer lexer{};
    std::string text;
    const auto append = [&text](const std::vector<unsigned char> &out, const unsigned char *end) {
        EXPECT_LE(static_cast<std::size_t>(end - out.data()), out.size());
        text.append(reinterpret_cast<const char *>(out.data()), static_cast<std::size_t>(end - out.data()));
    };
    for (std::size_t at = 0; at < input.size(); at += piece) {
        const std::string part = input.substr(at, piece);
        std::vector<unsigned char> out(codeprintsum::TokenTextCapacity(part.size()));
        append(out, codeprintsum::NormalizeTokens(lexer, reinterpret_cast<const unsigned char *>(part.data()),
                                                  part.size(), out.data()));
    }
    std::vector<unsigned char> out(codeprintsum::TokenTextCapacity(0));
    append(out, codeprintsum::FinishTokens(lexer, out.data()));
    return text;
}

#endif
