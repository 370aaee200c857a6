// SPDX-License-Identifier: MIT
// Runs the fuzz target for what git-code-blame reads of its input in the
// ordinary suite: on its committed seed corpus, and on random inputs made
// mostly of the pieces of -L's, of the lines of a file to search and of
// commit headers. A broken promise ends the test program, naming it.
#include "code_blame_fuzz.h"
#include "fuzz_replay.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

TEST(CodeBlameFuzzReplay, SeedCorpus) { EXPECT_GT(ReplayCorpus(LLVMFuzzerTestOneInput, CODE_BLAME_CORPUS_DIR), 2); }

TEST(CodeBlameFuzzReplay, RandomInputs) {
    const std::string pieces[] = {"1",
                                  "2",
                                  "7",
                                  "0",
                                  "12",
                                  ",",
                                  "+",
                                  "-",
                                  "/",
                                  "^/",
                                  "int",
                                  "a",
                                  " ",
                                  ":",
                                  "\\",
                                  "*",
                                  ".",
                                  "\n",
                                  std::string(1, '\0'),
                                  "int a;\n",
                                  "parent ",
                                  "author ",
                                  "committer ",
                                  "\n\n",
                                  "A U Thor",
                                  "<",
                                  ">",
                                  "<a@example.com>",
                                  " 1112911993",
                                  " -0700",
                                  "\t"};
    ReplayPieces(LLVMFuzzerTestOneInput, {std::begin(pieces), std::end(pieces)}, 61, 32, false);
}

} // namespace
