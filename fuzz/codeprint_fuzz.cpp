// SPDX-License-Identifier: MIT
// Fuzz target: the fast normalizer against a plain walk of the table, one
// step per byte, on the same bytes cut into pieces at random places (as
// reads of standard input would cut them). The normalized texts and their
// digests must be identical, and so must the two block classifiers.
#define CODEPRINT_NO_MAIN
#include "../codeprint/codeprint.cpp"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string WalkTable(const unsigned char *data, std::size_t size) {
    std::string text;
    int state = InCode;
    for (std::size_t i = 0; i <= size && state != Finished; i++) {
        const int c = i < size ? data[i] : EOF;
        const std::int32_t e = table[state * ClassCount + GetCharCode(c)];
        if (e & EmitBackslash) text += '\\';
        if (e & EmitSlash) text += '/';
        if (e & EmitSpace) text += ' ';
        if (e & EmitInput) text += static_cast<char>(c);
        state = e & NextStateMask;
    }
    return text;
}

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

[[noreturn]] void Mismatch(const char *what) {
    std::fprintf(stderr, "codeprint_fuzz: %s\n", what);
    std::abort();
}

void CheckClassifier(Classifier classify, const unsigned char *data, std::size_t size) {
    for (std::size_t at = 0; at < size; at += kBlock) {
        const std::size_t n = size - at < kBlock ? size - at : kBlock;
        unsigned char block[kBlock] = {};
        std::memcpy(block, data + at, n);
        BlockBytes fast, plain;
        classify(block, n, fast);
        ClassifyPortable(block, n, plain);
        const std::uint64_t inBlock = n == kBlock ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
        for (int j = 0; j < kSteering.count; j++)
            if (fast.steering[j] != plain.steering[j])
                Mismatch("classifiers disagree on a steering byte");
        if ((fast.others & inBlock) != plain.others)
            Mismatch("classifiers disagree on other bytes");
    }
}

using Normalizer = unsigned char *(*)(int &, const unsigned char *, std::size_t, unsigned char *);

// Normalizes the input cut into pieces; returns the pieces' texts.
std::vector<std::string> NormalizeInPieces(Normalizer normalize, unsigned seed,
                                           const unsigned char *data, std::size_t size) {
    std::vector<std::string> pieces;
    std::vector<unsigned char> input, text;
    int state = InCode;
    for (std::size_t done = 0; done < size;) {
        seed = seed * 1103515245 + 12345;
        const std::size_t cut = 1 + (seed >> 8) % (seed & 1 ? 64 : 300);
        const std::size_t n = size - done < cut ? size - done : cut;
        input.assign(n + kBlock, 0);
        std::memcpy(input.data(), data + done, n);
        text.assign(2 * n + kBlock, 0);
        const unsigned char *end = normalize(state, input.data(), n, text.data());
        pieces.emplace_back(reinterpret_cast<const char *>(text.data()), end - text.data());
        done += n;
    }
    unsigned char last[2];
    const unsigned char *end = StepEnd(state, last);
    pieces.emplace_back(reinterpret_cast<const char *>(last), end - last);
    if (state != Finished)
        Mismatch("the run did not finish at the end of the input");
    return pieces;
}

} // namespace

// The first two bytes seed where the input is cut; the rest is the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const unsigned seed = size >= 2 ? data[0] | data[1] << 8 : 1;
    const std::size_t skip = size >= 2 ? 2 : size;
    data += skip;
    size -= skip;

    const std::string plain = WalkTable(data, size);
    const std::string plainDigest = Digest({plain});
    // The program's choice, and every classifier that this processor runs.
    std::vector<Normalizer> normalizers = {Normalize, NormalizeWith<ClassifyPortable>,
                                           NormalizeWith<kBaselineClassifier>};
    std::vector<Classifier> classifiers = {kBaselineClassifier};
#if defined(CODEPRINT_HAVE_AVX2)
    if (__builtin_cpu_supports("avx2")) {
        normalizers.push_back(NormalizeAvx2);
        classifiers.push_back(ClassifyAvx2);
    }
#endif
    for (Normalizer normalize : normalizers) {
        const std::vector<std::string> pieces = NormalizeInPieces(normalize, seed, data, size);
        std::string fast;
        for (const std::string &piece : pieces)
            fast += piece;
        if (fast != plain)
            Mismatch("normalized texts differ");
        if (Digest(pieces) != plainDigest)
            Mismatch("digests differ");
    }
    for (Classifier classify : classifiers)
        CheckClassifier(classify, data, size);
    return 0;
}
