// SPDX-License-Identifier: MIT
// Several MD5 digests at once: one message in each lane of the processor's
// vector registers (8 lanes to a register with AVX2, 4 with SSE2 or NEON,
// in two registers that run side by side; 4 plain words elsewhere). MD5 is
// one long chain of dependent steps, so one message cannot go faster than
// the chain; independent messages, one chain a lane, share each
// instruction. Each lane digests a message of its own length, which may
// come in pieces; a lane whose message ends is finished (padding, length)
// and may take the next message while the others go on. Every lane's
// digest is exactly MD5Init, MD5Update and MD5Final's for its message, on
// every processor.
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

enum class LaneState {
    Free,   // holds no message
    Busy,   // has blocks of its message to compress
    Hungry, // has compressed all that it was given; wants the next piece
};

// One lane's message and where its compression stands. A piece is read
// where it lies, so its bytes must stay as they are until its lane is
// hungry or done; what is left of a piece short of a block, the padding
// and the length are copied. A lane's blocks come in up to three parts: a
// block made of what the last piece left and the head of this one, this
// piece's whole blocks, and, after the last piece, the tail.
struct Md5Lane {
    LaneState use = LaneState::Free;
    bool last = false;        // the last piece is in
    std::uint64_t length = 0; // of the message so far
    const unsigned char *part[3] = {};
    std::size_t partBlocks[3] = {};
    int parts = 0, nextPart = 0;
    std::size_t carried = 0; // bytes in `carry`
    unsigned char carry[64];
    unsigned char joint[64];
    unsigned char tail[128];
};

// The lanes and the messages in them. The chaining words are kept word by
// word across the lanes, state[w][lane], as the vector paths load and
// store them, a register's lanes side by side; what each lane does with
// its message is a record of its own, which only the bookkeeping reads,
// as ISA-L keeps a job structure for each lane.
struct Md5Lanes {
    Md5LanePath path{};
    std::uint32_t state[4][kMostMd5Lanes] = {};
    Md5Lane lane[kMostMd5Lanes];
};

// What a run of the lanes came to: the lanes that finished their message
// (its digest written) and those that want their next piece, as bits
// (lane l as bit l).
struct Md5LanesEvents {
    unsigned finished = 0;
    unsigned hungry = 0;
};

// Makes the lanes ready, all free, on the path that the dispatch chose, or
// on the one given.
void StartMd5Lanes(Md5Lanes &lanes);
void StartMd5Lanes(Md5Lanes &lanes, const Md5LanePath &path);

// The first free lane, or -1 when no lane is free.
int FreeMd5Lane(const Md5Lanes &lanes);

// Whether any lane holds a message, busy or hungry.
bool AnyMd5LaneInUse(const Md5Lanes &lanes);

// Gives a free lane a new message, or a hungry one its next piece, of n
// bytes; `last` when the message ends with it.
void PutMd5Piece(Md5Lanes &lanes, int lane, const unsigned char *bytes, std::size_t n, bool last);

// A whole message for a free lane.
void PutMd5Message(Md5Lanes &lanes, int lane, const unsigned char *message, std::size_t length);

// Frees a lane whose message is given up.
void DropMd5Lane(Md5Lanes &lanes, int lane);

// Runs the lanes until at least one finishes or wants its next piece.
// Writes the digest of each lane that finished into digests[lane] and
// frees it. Nothing happens where no lane is busy: the hungry ones are
// told again.
Md5LanesEvents RunMd5Lanes(Md5Lanes &lanes, unsigned char digests[kMostMd5Lanes][16]);

} // namespace codeprint

#endif
