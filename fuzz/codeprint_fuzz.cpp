// SPDX-License-Identifier: MIT
// Fuzz target: every normalizing path that this processor runs, on the same
// bytes cut into pieces at random places (as reads of standard input would
// cut them), against two oracles: the library's plain walk of the table, one
// step per byte, and the prose rules of the reference normalizer, which knows nothing
// of the table and so also catches a wrong table entry. The normalized texts
// and their digests must be identical, and so must the block classifiers'
// masks. Every MD5 lane path digests the text too, beside messages of other
// lengths cut from it, each lane refilled as it finishes, and must give
// each the one-stream digest.
#include "codeprint_fuzz.h"
#include "codeprint/automaton.h"
#include "codeprint/dispatch.h"
#include "codeprint/md5.h"
#include "codeprint/md5_lanes.h"
#include "codeprint/normalize.h"
#include "reference_normalizer.h"
#include "codeprint/walk_table.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

std::string fuzzInputName;

namespace {

using namespace codeprint;

std::string Digest(const std::vector<std::string> &pieces) {
    MD5_CTX context;
    MD5Init(&context);
    for (const std::string &piece : pieces)
        MD5Update(&context, reinterpret_cast<const unsigned char *>(piece.data()),
                  static_cast<std::uint32_t>(piece.size()));
    unsigned char digest[16];
    MD5Final(digest, &context);
    return std::string(reinterpret_cast<const char *>(digest), sizeof digest);
}

[[noreturn]] void Mismatch(const char *what, const char *path) {
    std::fprintf(stderr, "codeprint_fuzz: %s (%s)%s%s\n", what, path, fuzzInputName.empty() ? "" : ", input ",
                 fuzzInputName.c_str());
    std::abort();
}

void CheckClassifier(const NormalizePath &path, const unsigned char *data, std::size_t size) {
    for (std::size_t at = 0; at < size; at += kBlock) {
        const std::size_t n = size - at < kBlock ? size - at : kBlock;
        unsigned char block[kBlock] = {};
        std::memcpy(block, data + at, n);
        BlockBytes fast, plain;
        path.classify(block, fast);
        ClassifyPortable(block, plain);
        for (int j = 0; j < kSteering.count; j++)
            if (fast.steering[j] != plain.steering[j])
                Mismatch("classifiers disagree on a steering byte", path.name);
        if (fast.others != plain.others)
            Mismatch("classifiers disagree on other bytes", path.name);
    }
}

constexpr std::size_t kLongestCut = 300;

// Normalizes the input cut into pieces; returns the pieces' texts. As in the
// program, every piece is read into the same buffer, so the slack past a
// piece holds what earlier pieces left there.
std::vector<std::string> NormalizeInPieces(const NormalizePath &path, unsigned seed, const unsigned char *data,
                                           std::size_t size) {
    std::vector<std::string> pieces;
    std::vector<unsigned char> input(kLongestCut + kInputSlack), text(NormalizedCapacity(kLongestCut));
    State state = InCode;
    for (std::size_t done = 0; done < size;) {
        seed = seed * 1103515245 + 12345;
        const std::size_t cut = 1 + (seed >> 8) % (seed & 1 ? 64 : kLongestCut);
        const std::size_t n = size - done < cut ? size - done : cut;
        std::memcpy(input.data(), data + done, n);
        const unsigned char *end = path.normalize(state, input.data(), n, text.data());
        pieces.emplace_back(reinterpret_cast<const char *>(text.data()), end - text.data());
        done += n;
    }
    unsigned char last[2];
    const unsigned char *end = FinishNormalizing(state, last);
    pieces.emplace_back(reinterpret_cast<const char *>(last), end - last);
    if (state != Finished)
        Mismatch("the run did not finish at the end of the input", path.name);
    return pieces;
}

void CheckPath(const NormalizePath &path, unsigned seed, const unsigned char *data, std::size_t size,
               const std::string &expected, const std::string &expectedDigest) {
    const std::vector<std::string> pieces = NormalizeInPieces(path, seed, data, size);
    std::string text;
    for (const std::string &piece : pieces)
        text += piece;
    if (text != expected)
        Mismatch("normalized texts differ", path.name);
    if (Digest(pieces) != expectedDigest)
        Mismatch("digests differ", path.name);
}

// The text and messages cut from it, at lengths that the seed picks, each
// digested in the lanes of every path, against the one-stream MD5.
void CheckLanes(unsigned seed, const std::string &text) {
    std::vector<std::string> messages = {text};
    for (int i = 0; i < 11; i++) {
        seed = seed * 1103515245 + 12345;
        const std::size_t from = text.empty() ? 0 : (seed >> 4) % text.size();
        messages.push_back(text.substr(from, (seed >> 20) % 200));
    }
    std::vector<std::string> expected;
    for (const std::string &message : messages)
        expected.push_back(Digest({message}));
    const Md5LanePaths paths = AvailableMd5LanePaths();
    for (int p = 0; p < paths.count; p++) {
        Md5Lanes lanes;
        StartMd5Lanes(lanes, paths.path[p]);
        std::size_t inLane[kMostMd5Lanes] = {}, next = 0;
        unsigned char digests[kMostMd5Lanes][16];
        for (;;) {
            for (int lane; next < messages.size() && (lane = FreeMd5Lane(lanes)) >= 0; next++) {
                PutMd5Message(lanes, lane, reinterpret_cast<const unsigned char *>(messages[next].data()),
                              messages[next].size());
                inLane[lane] = next;
            }
            const unsigned done = RunMd5Lanes(lanes, digests).finished;
            if (done == 0)
                break;
            for (int lane = 0; lane < kMostMd5Lanes; lane++)
                if ((done >> lane & 1) &&
                    std::string(reinterpret_cast<const char *>(digests[lane]), 16) != expected[inLane[lane]])
                    Mismatch("a lane's digest differs from the one-stream MD5's", paths.path[p].name);
        }
    }
}

} // namespace

// The first two bytes seed where the input is cut; the rest is the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const unsigned seed = size >= 2 ? data[0] | data[1] << 8 : 1;
    const std::size_t skip = size >= 2 ? 2 : size;
    data += skip;
    size -= skip;

    const std::string walked = WalkTable(data, size);
    if (walked != ReferenceNormalize(std::string(reinterpret_cast<const char *>(data), size)))
        Mismatch("the table and the prose rules disagree", "table walk");
    const std::string digest = Digest({walked});

    // The program's own choice, and every path that this processor runs.
    const NormalizePath chosen = {"chosen", Normalize, nullptr};
    CheckPath(chosen, seed, data, size, walked, digest);
    const NormalizePaths paths = AvailableNormalizePaths();
    for (int p = 0; p < paths.count; p++) {
        CheckPath(paths.path[p], seed, data, size, walked, digest);
        CheckClassifier(paths.path[p], data, size);
    }
    CheckLanes(seed, walked);
    return 0;
}
