// SPDX-License-Identifier: MIT
// The two fingerprints that codeprintsum takes, and the tags that name them
// in the BSD form of a list.
#ifndef CODEPRINTSUM_FINGERPRINT_KIND_H
#define CODEPRINTSUM_FINGERPRINT_KIND_H

#include <string_view>

namespace codeprintsum {

enum class FingerprintKind {
    Codeprint, // codeprint's: its normalized text (normalize.h)
    Tokens,    // --tokens: the text's tokens (tokens/token_text.h)
};

// No MD5 tool takes these lines for MD5s of the raw files.
constexpr std::string_view TagOf(FingerprintKind kind) {
    return kind == FingerprintKind::Tokens ? "CODEPRINT-TOKENS" : "CODEPRINT";
}

} // namespace codeprintsum

#endif
