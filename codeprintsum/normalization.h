// SPDX-License-Identifier: MIT
// The text whose MD5 is a file's fingerprint, of either kind, made piece by
// piece: the same calls whichever normalizer makes it.
#ifndef CODEPRINTSUM_NORMALIZATION_H
#define CODEPRINTSUM_NORMALIZATION_H

#include "tokens/dialect.h"
#include "codeprint/fingerprint.h"
#include "codeprintsum/fingerprint_kind.h"
#include "codeprint/normalize.h"
#include "tokens/token_text.h"

#include <algorithm>

namespace codeprintsum {

struct Normalization {
    FingerprintKind kind = FingerprintKind::Codeprint;
    codeprint::State layout = codeprint::InCode;
    tokens::TokenText tokens{};
};

// The room that either kind's text of a piece of n bytes, and of the end of
// the file after it, needs.
constexpr std::size_t TextCapacity(std::size_t n) {
    return std::max(codeprint::NormalizedCapacity(n) + 1, tokens::TokenTextCapacity(n));
}
static_assert(TextCapacity(codeprint::kReadSize) <= codeprint::kTextCapacity,
              "a read's text fits the one-stream path's buffers");

// `dialect` says how --tokens reads the file.
Normalization StartNormalization(FingerprintKind kind, tokens::Dialect dialect);

// The text of the n bytes at `in` (readable kInputSlack bytes further),
// written at `out`; returns its end. The text of a piece and of the end
// after it fit TextCapacity(n).
unsigned char *NormalizePiece(Normalization &normalization, const unsigned char *in, std::size_t n, unsigned char *out);

// The text that the end of the input gives; returns its end.
unsigned char *FinishNormalization(Normalization &normalization, unsigned char *out);

// The normalization as codeprint's one-stream fingerprint takes it.
codeprint::PieceNormalizer AsPieceNormalizer(Normalization &normalization);

} // namespace codeprintsum

#endif
