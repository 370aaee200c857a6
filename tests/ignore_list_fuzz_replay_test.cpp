// SPDX-License-Identifier: MIT
// Runs the fuzz target for git-reformats' lists of commits in the ordinary
// suite: on its committed seed corpus, and on random lists made mostly of
// the bytes that their lines are made of, full names of both hashes among
// them. A broken promise ends the test
// program, naming it.
#include "fuzz_replay.h"
#include "ignore_list_fuzz.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

TEST(IgnoreListFuzzReplay, SeedCorpus) { EXPECT_GT(ReplayCorpus(LLVMFuzzerTestOneInput, IGNORE_LIST_CORPUS_DIR), 2); }

TEST(IgnoreListFuzzReplay, RandomLists) {
    const std::string sha1(40, 'c'), sha256(64, 'D');
    const std::string pieces[] = {"0123456789abcdef",
                                  "ABCDEF",
                                  "deadbeef",
                                  "#",
                                  " ",
                                  "\t",
                                  "\r",
                                  "\v",
                                  "\f",
                                  "\n",
                                  "HEAD",
                                  "\"",
                                  "\\",
                                  "\x01",
                                  "\x7f",
                                  "\xff",
                                  "\xc3\xa9",
                                  std::string(1, '\0'),
                                  sha1,
                                  sha1 + "\n",
                                  sha256,
                                  sha256 + "\n"};
    ReplayPieces(LLVMFuzzerTestOneInput, {std::begin(pieces), std::end(pieces)}, 59, 24, false);
}

} // namespace
