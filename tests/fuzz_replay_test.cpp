// SPDX-License-Identifier: MIT
// Runs the fuzz target's equivalence check in the ordinary suite: on the
// committed seed corpus, and on random inputs made of the bytes that steer
// the automaton. A mismatch ends the test program, naming the input.
#include "codeprint_fuzz.h"
#include "test_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

void Check(const std::string &name, const std::string &input) {
    fuzzInputName = name;
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(input.data()), input.size());
}

TEST(FuzzReplay, SeedCorpusAndSamples) {
    int files = 0;
    for (const char *folder : {FUZZ_CORPUS_DIR, SAMPLES_DIR}) {
        for (const auto &entry : std::filesystem::directory_iterator(folder)) {
            std::ifstream file(entry.path(), std::ios::binary);
            Check(entry.path().string(), std::string{std::istreambuf_iterator<char>(file), {}});
            files++;
        }
    }
    EXPECT_GT(files, 2);
}

TEST(FuzzReplay, RandomSteeringBytes) {
    std::mt19937 random(11);
    for (int round = 0; round < 50000; round++) {
        const std::string input = RandomText(random, 2 + random() % 700, kSteeringAlphabet);
        Check("of round " + std::to_string(round) + " (seed 11)", input);
    }
}

} // namespace
