// SPDX-License-Identifier: MIT
// Runs the fuzz target for codeprintsum's lists in the ordinary suite: on
// its committed seed corpus, and on random lists made mostly of the bytes
// that its lines are made of. A broken promise ends the test program,
// naming it.
#include "checksum_line_fuzz.h"
#include "fuzz_replay.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

TEST(ChecksumLineFuzzReplay, SeedCorpus) {
    EXPECT_GT(ReplayCorpus(LLVMFuzzerTestOneInput, CHECKSUM_LINE_CORPUS_DIR), 2);
}

// Lines built from the pieces of proper ones, with bytes of every value now
// and then.
TEST(ChecksumLineFuzzReplay, RandomLists) {
    const std::string pieces[] = {"CODEPRINT",
                                  "-TOKENS",
                                  " (",
                                  ")",
                                  " = ",
                                  "=",
                                  "0cc9cd4dd26c5137b675a0d819cb9ab0",
                                  "0CC9",
                                  "  ",
                                  " *",
                                  " ",
                                  "\t",
                                  "\\",
                                  "\\n",
                                  "\\r",
                                  "\\\\",
                                  "\n",
                                  "\r\n",
                                  "a.c",
                                  "#",
                                  "'",
                                  "$",
                                  "\x01",
                                  "\xff",
                                  "\xc3\xbc",
                                  std::string(1, '\0')};
    ReplayPieces(LLVMFuzzerTestOneInput, {std::begin(pieces), std::end(pieces)}, 53, 24, false);
}

} // namespace
