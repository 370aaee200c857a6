// SPDX-License-Identifier: MIT
// Runs the fuzz target's equivalence check in the ordinary suite: on the
// committed seed corpus, and on random inputs made of the bytes that steer
// the automaton. A mismatch aborts the test program.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

TEST(FuzzReplay, SeedCorpusAndSamples) {
    int files = 0;
    for (const char *folder : {FUZZ_CORPUS_DIR, SAMPLES_DIR}) {
        for (const auto &entry : std::filesystem::directory_iterator(folder)) {
            std::ifstream file(entry.path(), std::ios::binary);
            const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
            EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.data()),
                                             bytes.size()), 0);
            files++;
        }
    }
    EXPECT_GT(files, 2);
}

TEST(FuzzReplay, RandomSteeringBytes) {
    std::mt19937 random(11);
    const char alphabet[] = "\n\r \t/*\"'\\ab\0\xff";
    for (int round = 0; round < 50000; round++) {
        std::vector<std::uint8_t> input(2 + random() % 700);
        for (std::uint8_t &byte : input)
            byte = static_cast<std::uint8_t>(alphabet[random() % (sizeof alphabet - 1)]);
        ASSERT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
    }
}

} // namespace
