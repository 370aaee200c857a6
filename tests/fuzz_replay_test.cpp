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

// Long runs of one byte, at every offset in a 64-byte block: a banner of
// stars, a run of backslashes in a string, of blanks or slashes in code.
// The normalizers take such runs a block at a time.
TEST(FuzzReplay, LongRunsOfOneByteAtEveryOffset) {
    const struct {
        const char *before;
        char byte;
        const char *after;
    } runs[] = {
        {"/", '*', "/\nint x; /* c */ y"},
        {"x /*", '*', "*/ y"},
        {"\"", '\\', "\" /* c */ y"},
        {"'", '\\', "' // c\n y"},
        {"x", ' ', "/* c */ y"},
        {"x", '/', "y"},
        {"x", '\n', "\\\ny"},
    };
    for (const auto &run : runs) {
        for (size_t offset = 0; offset < 64; offset++) {
            for (size_t length : {63, 64, 65, 127, 128, 129, 200}) {
                // Two bytes of cutting seed, then text up to the offset.
                const std::string input =
                    std::string(2 + offset, 'p') + run.before + std::string(length, run.byte) + run.after;
                Check("of a run of " + std::to_string(length) + " at " + std::to_string(offset), input);
            }
        }
    }
}

} // namespace
