// SPDX-License-Identifier: MIT
// Runs the fuzz target for the token lexer in the ordinary suite: on its
// committed seed corpus, and on random texts made mostly of the bytes that
// steer the lexer. A broken promise ends the test program, naming it.
#include "fuzz_replay.h"
#include "token_lexer_fuzz.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

TEST(TokenLexerFuzzReplay, SeedCorpus) { EXPECT_GT(ReplayCorpus(LLVMFuzzerTestOneInput, TOKEN_LEXER_CORPUS_DIR), 2); }

TEST(TokenLexerFuzzReplay, RandomTexts) {
    const std::string pieces[] = {"/*",
                                  "*/",
                                  "//",
                                  "*",
                                  "/",
                                  "!",
                                  "\\\n",
                                  "\\ \n",
                                  "\\\r\n",
                                  "\"",
                                  "'",
                                  "u8\"",
                                  "L",
                                  "R\"x(",
                                  ")x\"",
                                  "\\x1",
                                  "\\12",
                                  "_s",
                                  "s",
                                  "#",
                                  "define",
                                  "F(",
                                  "include",
                                  "<",
                                  ">",
                                  "%:",
                                  "::",
                                  ">>",
                                  ".",
                                  "1'0",
                                  "e+",
                                  "\n",
                                  " ",
                                  "a",
                                  "\xc3\xa9",
                                  "@",
                                  std::string(1, '\0')};
    ReplayPieces(LLVMFuzzerTestOneInput, {std::begin(pieces), std::end(pieces)}, 35, 40, true);
}

} // namespace
