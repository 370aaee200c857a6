// SPDX-License-Identifier: MIT
// The text whose MD5 is a file's fingerprint, of either kind, made piece by
// piece: the same calls whichever normalizer makes it.
#ifndef CODEPRINTSUM_NORMALIZATION_H
#define CODEPRINTSUM_NORMALIZATION_H

#include "fingerprint.h"
#include "fingerprint_kind.h"
#include "normalize.h"
#include "token_lexer.h"

namespace codeprintsum {

struct Normalization {
    FingerprintKind kind = FingerprintKind::Codeprint;
    codeprint::State layout = codeprint::InCode;
    TokenLexer tokens{};
};

// Both kinds' text for a piece fits the buffers sized for codeprint's.
static_assert(TokenTextCapacity(codeprint::kReadSize) <= codeprint::NormalizedCapacity(codeprint::kReadSize),
              "a piece's tokens fit where its codeprint text fits");

Normalization StartNormalization(FingerprintKind kind);

// The text of the n bytes at `in` (readable kInputSlack bytes further),
// written at `out`, which has room for NormalizedCapacity(n); returns its
// end.
unsigned char *NormalizePiece(Normalization &normalization, const unsigned char *in, std::size_t n,
                              unsigned char *out);

// The text that the end of the input gives; returns its end.
unsigned char *FinishNormalization(Normalization &normalization, unsigned char *out);

// The normalization as codeprint's one-stream fingerprint takes it.
codeprint::PieceNormalizer AsPieceNormalizer(Normalization &normalization);

} // namespace codeprintsum

#endif
