// SPDX-License-Identifier: MIT
#include "codeprintsum/normalization.h"

namespace codeprintsum {

// Keeps one state for a file's text and sends each call to the normalizer that the state's kind
// names. A state is started once, takes the file's pieces in their order, and is finished once
// after the last. Both normalizers carry what they need between pieces in that state, so each file
// needs its own.
Normalization StartNormalization(FingerprintKind kind, tokens::Dialect dialect) {
    Normalization normalization;
    normalization.kind = kind;
    normalization.tokens = tokens::StartTokenText(dialect);
    return normalization;
}

unsigned char *NormalizePiece(Normalization &normalization, const unsigned char *in, std::size_t n,
                              unsigned char *out) {
    if (normalization.kind == FingerprintKind::Tokens)
        return tokens::NormalizeTokens(normalization.tokens, in, n, out);
    return codeprint::Normalize(normalization.layout, in, n, out);
}

unsigned char *FinishNormalization(Normalization &normalization, unsigned char *out) {
    if (normalization.kind == FingerprintKind::Tokens)
        return tokens::FinishTokens(normalization.tokens, out);
    return codeprint::FinishNormalizing(normalization.layout, out);
}

// The result holds a pointer to `normalization`, which must outlive it and moves on with each
// piece passed through.
codeprint::PieceNormalizer AsPieceNormalizer(Normalization &normalization) {
    return {
        [](void *state, const unsigned char *in, std::size_t n, unsigned char *out) {
            return NormalizePiece(*static_cast<Normalization *>(state), in, n, out);
        },
        [](void *state, unsigned char *out) { return FinishNormalization(*static_cast<Normalization *>(state), out); },
        &normalization};
}

} // namespace codeprintsum
