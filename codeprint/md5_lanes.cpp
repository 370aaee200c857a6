// SPDX-License-Identifier: MIT
// The lanes' bookkeeping, the same for every path: each lane's message is
// read in two parts, its whole blocks where they lie, then its tail (the
// last partial block, MD5's padding and the length, one or two blocks),
// and all busy lanes are compressed together, as many blocks at a time as
// the lane with the fewest left in its part has. A free lane meanwhile
// compresses a busy lane's blocks again, and its result is dropped: the
// path's instructions take every lane whatever.
#include "md5_lanes.h"

#include "dispatch.h"

#include <cstring>

namespace codeprint {
namespace {

// RFC 1321's initial chaining words A, B, C, D.
constexpr std::uint32_t kInitial[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};

void EncodeLittleEndian(unsigned char *out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; i++)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

// A lane's message moves on by `blocks` blocks; at the end of its whole
// blocks it goes on with its tail. Returns whether the message is done.
bool MoveOn(Md5Lanes &l, int lane, std::size_t blocks) {
    l.blocksLeft[lane] -= blocks;
    l.next[lane] += 64 * blocks;
    if (l.blocksLeft[lane] > 0)
        return false;
    if (l.inTail[lane])
        return true;
    l.inTail[lane] = true;
    l.next[lane] = l.tail[lane];
    l.blocksLeft[lane] = l.tailBlocks[lane];
    return false;
}

} // namespace

void StartMd5Lanes(Md5Lanes &lanes) { StartMd5Lanes(lanes, ChosenMd5LanePath()); }

void StartMd5Lanes(Md5Lanes &lanes, const Md5LanePath &path) {
    lanes = Md5Lanes{};
    lanes.path = path;
}

int FreeMd5Lane(const Md5Lanes &lanes) {
    for (int lane = 0; lane < lanes.path.lanes; lane++)
        if (!lanes.busy[lane])
            return lane;
    return -1;
}

bool AnyMd5LaneBusy(const Md5Lanes &lanes) {
    for (int lane = 0; lane < lanes.path.lanes; lane++)
        if (lanes.busy[lane])
            return true;
    return false;
}

void PutMd5Message(Md5Lanes &l, int lane, const unsigned char *message, std::uint64_t length) {
    for (int w = 0; w < 4; w++)
        l.state[w][lane] = kInitial[w];
    const std::size_t whole = static_cast<std::size_t>(length / 64);
    const std::size_t rest = static_cast<std::size_t>(length % 64);
    // The tail: the rest of the message, the byte 0x80, zeros up to 56
    // bytes past a multiple of 64, and the length in bits, little-endian.
    unsigned char *tail = l.tail[lane];
    std::memset(tail, 0, sizeof l.tail[lane]);
    if (rest > 0)
        std::memcpy(tail, message + 64 * whole, rest);
    tail[rest] = 0x80;
    l.tailBlocks[lane] = rest < 56 ? 1 : 2;
    EncodeLittleEndian(tail + 64 * l.tailBlocks[lane] - 8, length * 8, 8);
    l.busy[lane] = true;
    l.inTail[lane] = whole == 0;
    l.next[lane] = whole == 0 ? tail : message;
    l.blocksLeft[lane] = whole == 0 ? l.tailBlocks[lane] : whole;
}

unsigned RunMd5Lanes(Md5Lanes &l, unsigned char digests[kMostMd5Lanes][16]) {
    const int count = l.path.lanes;
    unsigned finished = 0;
    while (finished == 0) {
        int first = -1;
        std::size_t blocks = 0;
        for (int lane = 0; lane < count; lane++)
            if (l.busy[lane] && (first < 0 || l.blocksLeft[lane] < blocks)) {
                blocks = l.blocksLeft[lane];
                first = first < 0 ? lane : first;
            }
        if (first < 0)
            return 0;
        const unsigned char *blocksOf[kMostMd5Lanes];
        for (int lane = 0; lane < kMostMd5Lanes; lane++)
            blocksOf[lane] = lane < count && l.busy[lane] ? l.next[lane] : l.next[first];
        l.path.compress(l.state, blocksOf, blocks);
        for (int lane = 0; lane < count; lane++) {
            if (!l.busy[lane] || !MoveOn(l, lane, blocks))
                continue;
            for (int w = 0; w < 4; w++)
                EncodeLittleEndian(digests[lane] + 4 * w, l.state[w][lane], 4);
            l.busy[lane] = false;
            finished |= 1u << lane;
        }
    }
    return finished;
}

} // namespace codeprint
