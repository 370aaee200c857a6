// SPDX-License-Identifier: MIT
// Several MD5 digests at once: one message in each lane of the processor's
// vector registers (8 lanes to a register with AVX2, 4 with SSE2 or NEON,
// in two registers that run side by side; 4 plain words elsewhere). MD5 is one long chain of dependent steps, so one message
// cannot go faster than the chain; independent messages, one chain a lane,
// share each instruction. Each lane digests a whole message of its own
// length; a lane whose message ends is finished (padding, length) and may
// take the next message while the others go on. Every lane's digest is
// exactly MD5Init, MD5Update and MD5Final's for its message, on every
// processor.
#ifndef CODEPRINT_MD5_LANES_H
#define CODEPRINT_MD5_LANES_H

#include <cstddef>
#include <cstdint>

namespace codeprint {

// The most lanes that any path has.
constexpr int kMostMd5Lanes = 16;

// Compresses `count` 64-byte blocks into each of a path's lanes: lane l's
// from blocks[l] on, into its chaining words state[0..3][l].
using Md5LanesFunction = void (*)(std::uint32_t state[4][kMostMd5Lanes],
                                  const unsigned char *const blocks[kMostMd5Lanes], std::size_t count);

// One way to run the lanes (dispatch.h lists those that this processor
// runs).
struct Md5LanePath {
    const char *name;
    int lanes;
    Md5LanesFunction compress;
};

// The lanes and the messages in them. A message is read where it lies, so
// its bytes must stay as they are until its lane finishes; its last
// partial block, the padding and the length are copied into `tail`.
struct Md5Lanes {
    Md5LanePath path{};
    std::uint32_t state[4][kMostMd5Lanes] = {};
    const unsigned char *next[kMostMd5Lanes] = {};  // the lane's next block
    std::size_t blocksLeft[kMostMd5Lanes] = {};     // in the message, or in the tail
    bool busy[kMostMd5Lanes] = {};
    bool inTail[kMostMd5Lanes] = {};
    std::size_t tailBlocks[kMostMd5Lanes] = {};
    unsigned char tail[kMostMd5Lanes][128] = {};
};

// Makes the lanes ready, all free, on the path that the dispatch chose, or
// on the one given.
void StartMd5Lanes(Md5Lanes &lanes);
void StartMd5Lanes(Md5Lanes &lanes, const Md5LanePath &path);

// The first free lane, or -1 when every lane is busy.
int FreeMd5Lane(const Md5Lanes &lanes);

// Whether any lane holds a message.
bool AnyMd5LaneBusy(const Md5Lanes &lanes);

// Puts a whole message of `length` bytes into a free lane.
void PutMd5Message(Md5Lanes &lanes, int lane, const unsigned char *message, std::uint64_t length);

// Runs the lanes until at least one message is digested. Writes the digest
// of each lane that finished into digests[lane], frees the lane, and
// returns the finished lanes as bits (lane l as bit l); 0 when no lane was
// busy.
unsigned RunMd5Lanes(Md5Lanes &lanes, unsigned char digests[kMostMd5Lanes][16]);

} // namespace codeprint

#endif
