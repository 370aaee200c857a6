// SPDX-License-Identifier: MIT
// MD5 message digest (RFC 1321) over a byte stream that arrives in pieces.
#ifndef CODEPRINT_MD5_H
#define CODEPRINT_MD5_H

#include <cstdint>

namespace codeprint {

struct MD5_CTX {
    std::uint32_t state[4];   // chaining words A, B, C, D
    std::uint32_t count[2];   // bits absorbed, modulo 2^64, low word first
    unsigned char buffer[64]; // bytes not yet compressed
};

void MD5Init(MD5_CTX *context);
void MD5Update(MD5_CTX *context, const unsigned char *input, std::uint32_t inputLen);
void MD5Final(unsigned char digest[16], MD5_CTX *context);

} // namespace codeprint

#endif
