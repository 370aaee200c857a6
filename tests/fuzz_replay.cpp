// SPDX-License-Identifier: MIT
#include "fuzz_replay.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace {

// The target's return value is dropped, so only a target that ends the program reports a failure.
void Run(FuzzTarget target, const std::string &input) {
    target(reinterpret_cast<const std::uint8_t *>(input.data()), input.size());
}

} // namespace

int ReplayCorpus(FuzzTarget target, const std::string &folder) {
    int files = 0;
    // Throws when the folder cannot be opened; an empty one gives 0.
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        Run(target, std::string{std::istreambuf_iterator<char>(file), {}});
        files++;
    }
    return files;
}

void ReplayPieces(FuzzTarget target, const std::vector<std::string> &pieces, unsigned seed, int most,
                  bool randomFirstByte, int rounds) {
    // The standard fixes this engine's sequence, so a seed repeats the same inputs.
    std::mt19937 random(seed);
    for (int round = 0; round < rounds; round++) {
        std::string input;
        if (randomFirstByte)
            input += static_cast<char>(random());
        // Draws the count once, from 0 to most - 1: with `most` 8, a draw of 19 gives 3 pieces.
        // `most` must be positive, and `pieces` not empty once it exceeds 1.
        for (int n = static_cast<int>(random() % static_cast<unsigned>(most)); n > 0; n--)
            input += pieces[random() % pieces.size()];
        Run(target, input);
    }
}
