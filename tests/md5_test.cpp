// SPDX-License-Identifier: MIT
#include "codeprint/md5.h"
#include "test_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <sys/mman.h>
#include <vector>

namespace {

using namespace codeprint;

// Feeds `data` in pieces whose lengths come from `pieces` in turn (0 allowed).
std::string DigestInPieces(const std::vector<unsigned char> &data, const std::vector<size_t> &pieces) {
    MD5_CTX context;
    MD5Init(&context);
    size_t offset = 0;
    // The lengths are taken round and round until the data runs out, so at least one must be above
    // 0 or the loop would not end. With {0, 7, 0, 0, 129}, 10,000 bytes take 73 rounds of 136, and
    // the 72 left go as 0, 7, 0, 0 and 65.
    for (size_t i = 0; offset < data.size(); i++) {
        const size_t n = std::min(pieces[i % pieces.size()], data.size() - offset);
        MD5Update(&context, data.data() + offset, static_cast<std::uint32_t>(n));
        offset += n;
    }
    unsigned char digest[16];
    MD5Final(digest, &context);
    return Hex(digest);
}

std::string DigestOf(const std::string &text) {
    const std::vector<unsigned char> data(text.begin(), text.end());
    // One piece longer than the text, cut to its size: "abc" offers 4 and gives 3. Empty text
    // makes no MD5Update call at all.
    return DigestInPieces(data, {data.size() + 1});
}

struct KnownDigest {
    std::string message;
    const char *digest;
};

// RFC 1321's test suite, then lengths around the padding boundaries: 55
// fits the trailer in one block, 56 needs a second one, 64 fills a block
// exactly.
TEST(Md5, KnownDigests) {
    // The padding is one byte and the length eight: 55 + 9 = 64 fills one block, 56 + 9 = 65
    // spills into another.
    const KnownDigest known[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
    };
    for (const KnownDigest &k : known)
        EXPECT_EQ(DigestOf(k.message), k.digest) << k.message.size() << " bytes: \"" << k.message << '"';
}

TEST(Md5, ChunkingDoesNotChangeTheDigest) {
    // A fixed seed, so that a failure comes back with the same data.
    std::mt19937 random(20261216);
    std::vector<unsigned char> data(10000);
    for (unsigned char &byte : data)
        byte = static_cast<unsigned char>(random());
    const std::string whole = DigestInPieces(data, {data.size()});
    // Pieces short of a block, equal to it and past it, with empty calls between. The last list
    // starts with 3 + 61 = 64, then gives whole blocks; its sum of 257 starts each round one byte
    // further into a block.
    const std::vector<std::vector<size_t>> splits = {
        {1}, {63}, {64}, {65}, {0, 7, 0, 0, 129}, {1021, 0}, {1022, 0}, {1023}, {1024, 0}, {3, 61, 64, 128, 1, 0},
    };
    for (const std::vector<size_t> &pieces : splits)
        EXPECT_EQ(DigestInPieces(data, pieces), whole) << "first piece " << pieces[0];
}

TEST(Md5, EmptyUpdateLeavesContextUnchanged) {
    MD5_CTX before;
    MD5Init(&before);
    // Seven bytes leave a block part-filled, so the empty update has pending input that it could
    // disturb.
    const unsigned char some[] = "seven b";
    MD5Update(&before, some, 7);
    MD5_CTX after = before;
    MD5Update(&after, some, 0);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST(Md5, FinalLeavesOnlyZeroBytes) {
    MD5_CTX context;
    MD5Init(&context);
    const unsigned char some[] = "more than nothing";
    // The size counts the terminator: 18 bytes, less than a block, so input is still pending when
    // MD5Final starts.
    MD5Update(&context, some, sizeof some);
    unsigned char digest[16];
    MD5Final(digest, &context);
    const MD5_CTX zero{};
    EXPECT_EQ(std::memcmp(&context, &zero, sizeof context), 0);
}

// 2^29 bytes are 2^32 bits: the low word of the bit count wraps there and
// the high word must take the carry, or the length trailer is wrong.
constexpr size_t kWrapBytes = size_t{1} << 29;
const char *const kZerosWrap = "aa559b4e3523a6c931f08f4df52d58f2";       // 2^29 zero bytes
const char *const kZerosWrapPlus99 = "04d77adc95f6d234bee9094a52100daa"; // 2^29 + 99

TEST(Md5, BitCountCarriesAcrossManyCalls) {
    // A length that is no multiple of 64, so calls start at shifting places in a block. It takes
    // 8,191 full calls and a last one of 40,963 bytes to reach 2^29 exactly.
    const std::vector<unsigned char> zeros(65536 + 3);
    MD5_CTX context;
    MD5Init(&context);
    size_t done = 0;
    while (done < kWrapBytes) {
        const size_t n = std::min(zeros.size(), kWrapBytes - done);
        MD5Update(&context, zeros.data(), static_cast<std::uint32_t>(n));
        done += n;
    }
    // The counts are read before MD5Final, which zeroes the context.
    EXPECT_EQ(context.count[0], 0u);
    EXPECT_EQ(context.count[1], 1u);
    unsigned char digest[16];
    MD5Final(digest, &context);
    EXPECT_EQ(Hex(digest), kZerosWrap);
}

TEST(Md5, BitCountCarriesWithinOneCall) {
    const size_t length = kWrapBytes + 99;
    // An anonymous mapping reads as zeros, so half a gibibyte of input needs no filling.
    void *zeros = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(zeros, MAP_FAILED);
    MD5_CTX context;
    MD5Init(&context);
    const unsigned char one = 0;
    // This byte is zero like the rest, and makes the long call start inside a block.
    MD5Update(&context, &one, 1);
    MD5Update(&context, static_cast<const unsigned char *>(zeros), static_cast<std::uint32_t>(length - 1));
    munmap(zeros, length);
    EXPECT_EQ(context.count[1], 1u);
    // The long call adds 2^32 + 784 bits to the 8 there: 792 in the low word. As 8 + 784 does not
    // wrap, the high word's 1 must come from the call's own length.
    EXPECT_EQ(context.count[0], 99u * 8);
    unsigned char digest[16];
    MD5Final(digest, &context);
    EXPECT_EQ(Hex(digest), kZerosWrapPlus99);
}

} // namespace
