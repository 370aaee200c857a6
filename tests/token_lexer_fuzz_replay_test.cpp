// SPDX-License-Identifier: MIT
// Runs the fuzz target for the token lexer in the ordinary suite: on its
// committed seed corpus, and on random texts made mostly of the bytes that
// steer the lexer. A broken promise ends the test program, naming it.
#include "test_text.h"
#include "token_lexer_fuzz.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {

void Check(const std::string &text) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
}

TEST(TokenLexerFuzzReplay, SeedCorpus) {
    int files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(TOKEN_LEXER_CORPUS_DIR)) {
        std::ifstream file(entry.path(), std::ios::binary);
        Check(std::string{std::istreambuf_iterator<char>(file), {}});
        files++;
    }
    EXPECT_GT(files, 2);
}

TEST(TokenLexerFuzzReplay, RandomTexts) {
    const std::string pieces[] = {"/*", "*/", "//", "\\\n", "\\ \n", "\\\r\n", "\"", "'", "u8\"", "L", "R\"x(",
                                  ")x\"", "\\x1", "\\12", "_s", "s", "#", "define", "F(", "include", "<", ">",
                                  "%:", "::", ">>", ".", "1'0", "e+", "\n", " ", "a", "\xc3\xa9", "@",
                                  std::string(1, '\0')};
    std::mt19937 random(35);
    for (int round = 0; round < 20000; round++) {
        std::string text(1, static_cast<char>(random()));
        for (int n = random() % 40; n > 0; n--)
            text += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        Check(text);
    }
}

} // namespace
