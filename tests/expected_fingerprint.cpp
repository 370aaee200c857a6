// SPDX-License-Identifier: MIT
#include "expected_fingerprint.h"

#include "codeprint/md5.h"
#include "reference_normalizer.h"
#include "test_text.h"

// Both functions take one MD5 pass over a whole text; the fingerprint normalizes its input first.
std::string Md5Hex(const std::string &text) {
    codeprint::MD5_CTX context;
    codeprint::MD5Init(&context);
    // The length goes in as 32 bits, so `text` must stay under 4 GiB.
    codeprint::MD5Update(&context, reinterpret_cast<const unsigned char *>(text.data()),
                         static_cast<std::uint32_t>(text.size()));
    unsigned char digest[16];
    codeprint::MD5Final(digest, &context);
    return Hex(digest);
}

std::string ExpectedFingerprint(const std::string &input) { return Md5Hex(ReferenceNormalize(input)); }
