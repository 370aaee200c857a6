// SPDX-License-Identifier: MIT
// MD5 message digest, written from the description in RFC 1321.
//
// Words are read as little-endian whatever the processor's byte order
// (Decode) and stored back byte by byte (Encode), so the digest is the same
// on every processor, and input blocks may lie at any address.
#include "codeprint/md5.h"

#include <cstring>

namespace codeprint {

// The processor's byte order, as the compiler tells it; a compiler that
// does not, or an order that is neither of the two, stops the build rather
// than give wrong digests.
#if !defined(__BYTE_ORDER__) || !defined(__ORDER_LITTLE_ENDIAN__) || !defined(__ORDER_BIG_ENDIAN__)
#error "the compiler does not tell the processor's byte order (__BYTE_ORDER__)"
#endif
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ || __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__,
              "a byte order that is neither little- nor big-endian");

namespace {

constexpr bool kBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

using Word = std::uint32_t;

void MD5Transform(Word state[4], const unsigned char block[64]);
void Encode(unsigned char *output, const Word *input, unsigned int len);
void Decode(Word *output, const unsigned char *input, unsigned int len);
void MD5_memcpy(unsigned char *output, const unsigned char *input, unsigned int len);
void MD5_memset(unsigned char *output, int value, unsigned int len);

const unsigned char PADDING[64] = {0x80};

inline Word RotateLeft(Word x, int n) { return (x << n) | (x >> (32 - n)); }

// The four round functions. F, H and I are RFC 1321's written with fewer
// operations. G's two terms never share a set bit, so G is also their sum:
// the term without b can then be added before b is known, which takes one
// operation off the chain that each step waits for.
inline Word F(Word x, Word y, Word z) { return z ^ (x & (y ^ z)); }
inline Word H(Word x, Word y, Word z) { return x ^ y ^ z; }
inline Word I(Word x, Word y, Word z) { return y ^ (x | ~z); }

inline void FF(Word &a, Word b, Word c, Word d, Word x, int s, Word t) {
    a = b + RotateLeft(a + F(b, c, d) + x + t, s);
}
inline void GG(Word &a, Word b, Word c, Word d, Word x, int s, Word t) {
    a = b + RotateLeft(a + (c & ~d) + x + t + (b & d), s);
}
inline void HH(Word &a, Word b, Word c, Word d, Word x, int s, Word t) {
    a = b + RotateLeft(a + H(b, c, d) + x + t, s);
}
inline void II(Word &a, Word b, Word c, Word d, Word x, int s, Word t) {
    a = b + RotateLeft(a + I(b, c, d) + x + t, s);
}

// clang-format off: laid out as RFC 1321 lays it out, a round a line
enum Shift : int {
    S11 = 7,
    S12 = 12,
    S13 = 17,
    S14 = 22,
    S21 = 5,
    S22 = 9,
    S23 = 14,
    S24 = 20,
    S31 = 4,
    S32 = 11,
    S33 = 16,
    S34 = 23,
    S41 = 6,
    S42 = 10,
    S43 = 15,
    S44 = 21,
};
// clang-format on

void MD5Transform(Word state[4], const unsigned char block[64]) {
    Word a = state[0], b = state[1], c = state[2], d = state[3];
    Word x[16];
    Decode(x, block, 64);

    FF(a, b, c, d, x[0], S11, 0xd76aa478);
    FF(d, a, b, c, x[1], S12, 0xe8c7b756);
    FF(c, d, a, b, x[2], S13, 0x242070db);
    FF(b, c, d, a, x[3], S14, 0xc1bdceee);
    FF(a, b, c, d, x[4], S11, 0xf57c0faf);
    FF(d, a, b, c, x[5], S12, 0x4787c62a);
    FF(c, d, a, b, x[6], S13, 0xa8304613);
    FF(b, c, d, a, x[7], S14, 0xfd469501);
    FF(a, b, c, d, x[8], S11, 0x698098d8);
    FF(d, a, b, c, x[9], S12, 0x8b44f7af);
    FF(c, d, a, b, x[10], S13, 0xffff5bb1);
    FF(b, c, d, a, x[11], S14, 0x895cd7be);
    FF(a, b, c, d, x[12], S11, 0x6b901122);
    FF(d, a, b, c, x[13], S12, 0xfd987193);
    FF(c, d, a, b, x[14], S13, 0xa679438e);
    FF(b, c, d, a, x[15], S14, 0x49b40821);

    GG(a, b, c, d, x[1], S21, 0xf61e2562);
    GG(d, a, b, c, x[6], S22, 0xc040b340);
    GG(c, d, a, b, x[11], S23, 0x265e5a51);
    GG(b, c, d, a, x[0], S24, 0xe9b6c7aa);
    GG(a, b, c, d, x[5], S21, 0xd62f105d);
    GG(d, a, b, c, x[10], S22, 0x02441453);
    GG(c, d, a, b, x[15], S23, 0xd8a1e681);
    GG(b, c, d, a, x[4], S24, 0xe7d3fbc8);
    GG(a, b, c, d, x[9], S21, 0x21e1cde6);
    GG(d, a, b, c, x[14], S22, 0xc33707d6);
    GG(c, d, a, b, x[3], S23, 0xf4d50d87);
    GG(b, c, d, a, x[8], S24, 0x455a14ed);
    GG(a, b, c, d, x[13], S21, 0xa9e3e905);
    GG(d, a, b, c, x[2], S22, 0xfcefa3f8);
    GG(c, d, a, b, x[7], S23, 0x676f02d9);
    GG(b, c, d, a, x[12], S24, 0x8d2a4c8a);

    HH(a, b, c, d, x[5], S31, 0xfffa3942);
    HH(d, a, b, c, x[8], S32, 0x8771f681);
    HH(c, d, a, b, x[11], S33, 0x6d9d6122);
    HH(b, c, d, a, x[14], S34, 0xfde5380c);
    HH(a, b, c, d, x[1], S31, 0xa4beea44);
    HH(d, a, b, c, x[4], S32, 0x4bdecfa9);
    HH(c, d, a, b, x[7], S33, 0xf6bb4b60);
    HH(b, c, d, a, x[10], S34, 0xbebfbc70);
    HH(a, b, c, d, x[13], S31, 0x289b7ec6);
    HH(d, a, b, c, x[0], S32, 0xeaa127fa);
    HH(c, d, a, b, x[3], S33, 0xd4ef3085);
    HH(b, c, d, a, x[6], S34, 0x04881d05);
    HH(a, b, c, d, x[9], S31, 0xd9d4d039);
    HH(d, a, b, c, x[12], S32, 0xe6db99e5);
    HH(c, d, a, b, x[15], S33, 0x1fa27cf8);
    HH(b, c, d, a, x[2], S34, 0xc4ac5665);

    II(a, b, c, d, x[0], S41, 0xf4292244);
    II(d, a, b, c, x[7], S42, 0x432aff97);
    II(c, d, a, b, x[14], S43, 0xab9423a7);
    II(b, c, d, a, x[5], S44, 0xfc93a039);
    II(a, b, c, d, x[12], S41, 0x655b59c3);
    II(d, a, b, c, x[3], S42, 0x8f0ccc92);
    II(c, d, a, b, x[10], S43, 0xffeff47d);
    II(b, c, d, a, x[1], S44, 0x85845dd1);
    II(a, b, c, d, x[8], S41, 0x6fa87e4f);
    II(d, a, b, c, x[15], S42, 0xfe2ce6e0);
    II(c, d, a, b, x[6], S43, 0xa3014314);
    II(b, c, d, a, x[13], S44, 0x4e0811a1);
    II(a, b, c, d, x[4], S41, 0xf7537e82);
    II(d, a, b, c, x[11], S42, 0xbd3af235);
    II(c, d, a, b, x[2], S43, 0x2ad7d2bb);
    II(b, c, d, a, x[9], S44, 0xeb86d391);

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;

    MD5_memset(reinterpret_cast<unsigned char *>(x), 0, sizeof x);
}

void Encode(unsigned char *output, const Word *input, unsigned int len) {
    for (unsigned int i = 0, j = 0; j < len; i++, j += 4) {
        output[j] = static_cast<unsigned char>(input[i] & 0xff);
        output[j + 1] = static_cast<unsigned char>((input[i] >> 8) & 0xff);
        output[j + 2] = static_cast<unsigned char>((input[i] >> 16) & 0xff);
        output[j + 3] = static_cast<unsigned char>((input[i] >> 24) & 0xff);
    }
}

// Words are little-endian in MD5: copied whole, and turned round only on a
// big-endian processor, they compile to plain loads.
void Decode(Word *output, const unsigned char *input, unsigned int len) {
    std::memcpy(output, input, len);
    if constexpr (kBigEndian) {
        for (unsigned int i = 0; i < len / 4; i++)
            output[i] = __builtin_bswap32(output[i]);
    }
}

void MD5_memcpy(unsigned char *output, const unsigned char *input, unsigned int len) {
    for (unsigned int i = 0; i < len; i++)
        output[i] = input[i];
}

// Used to wipe what the digest leaves behind (the words of a block, the
// finished context), which nothing reads again: a compiler would drop such
// stores as dead. The empty assembly statement tells it that the bytes may
// yet be read, as explicit_bzero does, so that the wipe is kept and stays as
// fast as a plain memset.
void MD5_memset(unsigned char *output, int value, unsigned int len) {
    for (unsigned int i = 0; i < len; i++)
        output[i] = static_cast<unsigned char>(value);
    __asm__ __volatile__("" : : "r"(output) : "memory");
}

} // namespace

void MD5Init(MD5_CTX *context) {
    context->count[0] = context->count[1] = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
}

void MD5Update(MD5_CTX *context, const unsigned char *input, std::uint32_t inputLen) {
    unsigned int index = (context->count[0] >> 3) & 0x3F;

    // The bit count is 64 bits wide, kept in two words: carry by hand.
    const Word addedBits = inputLen << 3;
    if ((context->count[0] += addedBits) < addedBits)
        context->count[1]++;
    context->count[1] += inputLen >> 29;

    const unsigned int partLen = 64 - index;
    unsigned int i;
    if (inputLen >= partLen) {
        MD5_memcpy(&context->buffer[index], input, partLen);
        MD5Transform(context->state, context->buffer);
        // Whole blocks are compressed straight from the caller's bytes.
        for (i = partLen; i + 63 < inputLen; i += 64)
            MD5Transform(context->state, &input[i]);
        index = 0;
    } else {
        i = 0;
    }
    MD5_memcpy(&context->buffer[index], &input[i], inputLen - i);
}

void MD5Final(unsigned char digest[16], MD5_CTX *context) {
    unsigned char bits[8];
    Encode(bits, context->count, 8);

    const unsigned int index = (context->count[0] >> 3) & 0x3f;
    const unsigned int padLen = (index < 56) ? (56 - index) : (120 - index);
    MD5Update(context, PADDING, padLen);
    MD5Update(context, bits, 8);

    Encode(digest, context->state, 16);
    MD5_memset(reinterpret_cast<unsigned char *>(context), 0, sizeof *context);
}

} // namespace codeprint
