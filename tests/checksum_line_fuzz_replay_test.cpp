// SPDX-License-Identifier: MIT
// Runs the fuzz target for codeprintsum's lists in the ordinary suite: on
// its committed seed corpus, and on random lists made mostly of the bytes
// that its lines are made of. A broken promise ends the test program,
// naming it.
#include "checksum_line_fuzz.h"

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

TEST(ChecksumLineFuzzReplay, SeedCorpus) {
    int files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(CHECKSUM_LINE_CORPUS_DIR)) {
        std::ifstream file(entry.path(), std::ios::binary);
        Check(std::string{std::istreambuf_iterator<char>(file), {}});
        files++;
    }
    EXPECT_GT(files, 2);
}

// Lines built from the pieces of proper ones, with bytes of every value now
// and then.
TEST(ChecksumLineFuzzReplay, RandomLists) {
    const std::string pieces[] = {"CODEPRINT", "-TOKENS", " (", ")", " = ", "=", "0cc9cd4dd26c5137b675a0d819cb9ab0",
                                  "0CC9", "  ", " *", " ", "\t", "\\", "\\n", "\\r", "\\\\", "\n", "\r\n",
                                  "a.c", "#", "'", "$", "\x01", "\xff", "\xc3\xbc", std::string(1, '\0')};
    std::mt19937 random(53);
    for (int round = 0; round < 20000; round++) {
        std::string list;
        for (int n = random() % 24; n > 0; n--)
            list += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        Check(list);
    }
}

} // namespace
