// SPDX-License-Identifier: MIT
// Runs the fuzz target for git-reformats' lists of commits in the ordinary
// suite: on its committed seed corpus, and on random lists made mostly of
// the bytes that their lines are made of. A broken promise ends the test
// program, naming it.
#include "ignore_list_fuzz.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {

void Check(const std::string &list) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(list.data()), list.size());
}

TEST(IgnoreListFuzzReplay, SeedCorpus) {
    int files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(IGNORE_LIST_CORPUS_DIR)) {
        std::ifstream file(entry.path(), std::ios::binary);
        Check(std::string{std::istreambuf_iterator<char>(file), {}});
        files++;
    }
    EXPECT_GT(files, 2);
}

TEST(IgnoreListFuzzReplay, RandomLists) {
    const std::string pieces[] = {"0123456789abcdef", "ABCDEF", "deadbeef", "#", " ", "\t", "\r", "\v", "\n",
                                  "HEAD", "\"", "\\", "\x01", "\x7f", "\xff", "\xc3\xa9", std::string(1, '\0')};
    std::mt19937 random(59);
    for (int round = 0; round < 20000; round++) {
        std::string list;
        for (int n = random() % 24; n > 0; n--)
            list += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        Check(list);
    }
}

} // namespace
