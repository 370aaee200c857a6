// SPDX-License-Identifier: MIT
// The lanes' bookkeeping, the same for every path. Every busy lane is
// compressed together, as many blocks at a time as the lane with the
// fewest left in its current part has; a lane that is not busy meanwhile
// compresses a busy lane's blocks again, and its result is dropped: the
// path's instructions take every lane whatever. Where so few lanes are busy
// that the path would cost more than digesting each of them alone (the end
// of a run, one large file), each is compressed alone, one lane wide.
#include "md5_lanes.h"

#include "dispatch.h"
#include "md5_lane_paths.h"

#include <cstring>

namespace codeprint {
namespace {

// RFC 1321's initial chaining words A, B, C, D.
constexpr std::uint32_t kInitial[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};

// At most this many busy lanes are compressed one at a time: a path of
// many lanes takes about as long for a step of all of them as the
// one-stream digest takes for two or three.
constexpr int kMostLanesAlone = 2;

void EncodeLittleEndian(unsigned char *out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; i++)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

void AddPart(Md5Lanes &l, int lane, const unsigned char *blocks, std::size_t count) {
    if (count == 0)
        return;
    l.part[lane][l.parts[lane]] = blocks;
    l.partBlocks[lane][l.parts[lane]] = count;
    l.parts[lane]++;
}

// The tail: what is carried, the byte 0x80, zeros up to 56 bytes past a
// multiple of 64, and the length in bits, little-endian.
void AddTail(Md5Lanes &l, int lane) {
    unsigned char *tail = l.tail[lane];
    const std::size_t rest = l.carried[lane];
    const std::size_t blocks = rest < 56 ? 1 : 2;
    std::memcpy(tail, l.carry[lane], rest);
    tail[rest] = 0x80;
    std::memset(tail + rest + 1, 0, 64 * blocks - 8 - rest - 1);
    EncodeLittleEndian(tail + 64 * blocks - 8, l.length[lane] * 8, 8);
    l.carried[lane] = 0;
    AddPart(l, lane, tail, blocks);
}

// A lane's current part moves on by `blocks` blocks. Returns whether the
// lane has compressed all that it was given.
bool MoveOn(Md5Lanes &l, int lane, std::size_t blocks) {
    const int p = l.nextPart[lane];
    l.part[lane][p] += 64 * blocks;
    l.partBlocks[lane][p] -= blocks;
    if (l.partBlocks[lane][p] == 0)
        l.nextPart[lane]++;
    return l.nextPart[lane] == l.parts[lane];
}

// A lane that has compressed all that it was given: finished, its digest
// written, or hungry for its next piece.
void EndOfParts(Md5Lanes &l, int lane, unsigned char digest[16], Md5LanesEvents &events) {
    if (!l.last[lane]) {
        l.lane[lane] = LaneState::Hungry;
        events.hungry |= 1u << lane;
        return;
    }
    for (int w = 0; w < 4; w++)
        EncodeLittleEndian(digest + 4 * w, l.state[w][lane], 4);
    l.lane[lane] = LaneState::Free;
    events.finished |= 1u << lane;
}

// Compresses each busy lane's parts alone, one lane wide, to their end.
void RunEachAlone(Md5Lanes &l, unsigned char digests[kMostMd5Lanes][16], Md5LanesEvents &events) {
    for (int lane = 0; lane < l.path.lanes; lane++) {
        if (l.lane[lane] != LaneState::Busy)
            continue;
        std::uint32_t state[4][kMostMd5Lanes];
        for (int w = 0; w < 4; w++)
            state[w][0] = l.state[w][lane];
        for (int p = l.nextPart[lane]; p < l.parts[lane]; p++) {
            const unsigned char *blocks[kMostMd5Lanes] = {l.part[lane][p]};
            CompressMd5OneLane(state, blocks, l.partBlocks[lane][p]);
        }
        for (int w = 0; w < 4; w++)
            l.state[w][lane] = state[w][0];
        l.nextPart[lane] = l.parts[lane];
        EndOfParts(l, lane, digests[lane], events);
    }
}

} // namespace

void StartMd5Lanes(Md5Lanes &lanes) { StartMd5Lanes(lanes, ChosenMd5LanePath()); }

void StartMd5Lanes(Md5Lanes &lanes, const Md5LanePath &path) {
    lanes = Md5Lanes{};
    lanes.path = path;
}

int FreeMd5Lane(const Md5Lanes &lanes) {
    for (int lane = 0; lane < lanes.path.lanes; lane++)
        if (lanes.lane[lane] == LaneState::Free)
            return lane;
    return -1;
}

bool AnyMd5LaneInUse(const Md5Lanes &lanes) {
    for (int lane = 0; lane < lanes.path.lanes; lane++)
        if (lanes.lane[lane] != LaneState::Free)
            return true;
    return false;
}

void PutMd5Piece(Md5Lanes &l, int lane, const unsigned char *bytes, std::size_t n, bool last) {
    if (l.lane[lane] == LaneState::Free) {
        for (int w = 0; w < 4; w++)
            l.state[w][lane] = kInitial[w];
        l.length[lane] = 0;
        l.carried[lane] = 0;
    }
    l.length[lane] += n;
    l.parts[lane] = l.nextPart[lane] = 0;
    std::size_t &carried = l.carried[lane];
    // A block of what the last piece left and the head of this one.
    if (carried > 0) {
        const std::size_t taken = n < 64 - carried ? n : 64 - carried;
        std::memcpy(l.carry[lane] + carried, bytes, taken);
        carried += taken;
        bytes += taken;
        n -= taken;
        if (carried == 64) {
            std::memcpy(l.joint[lane], l.carry[lane], 64);
            AddPart(l, lane, l.joint[lane], 1);
            carried = 0;
        }
    }
    AddPart(l, lane, bytes, n / 64);
    std::memcpy(l.carry[lane] + carried, bytes + n / 64 * 64, n % 64);
    carried += n % 64;
    l.last[lane] = last;
    if (last)
        AddTail(l, lane);
    l.lane[lane] = LaneState::Busy;
}

void PutMd5Message(Md5Lanes &lanes, int lane, const unsigned char *message, std::size_t length) {
    PutMd5Piece(lanes, lane, message, length, true);
}

void DropMd5Lane(Md5Lanes &lanes, int lane) { lanes.lane[lane] = LaneState::Free; }

Md5LanesEvents RunMd5Lanes(Md5Lanes &l, unsigned char digests[kMostMd5Lanes][16]) {
    const int count = l.path.lanes;
    Md5LanesEvents events;
    // A lane that was given nothing to compress (a piece too short for a
    // block) is at the end of its parts already.
    int busy = 0;
    for (int lane = 0; lane < count; lane++) {
        if (l.lane[lane] == LaneState::Busy && l.nextPart[lane] == l.parts[lane])
            EndOfParts(l, lane, digests[lane], events);
        if (l.lane[lane] == LaneState::Hungry)
            events.hungry |= 1u << lane;
        busy += l.lane[lane] == LaneState::Busy;
    }
    if (busy > 0 && busy <= kMostLanesAlone && count > kMostLanesAlone) {
        RunEachAlone(l, digests, events);
        return events;
    }
    while (events.finished == 0 && events.hungry == 0) {
        int first = -1;
        std::size_t blocks = 0;
        for (int lane = 0; lane < count; lane++) {
            if (l.lane[lane] != LaneState::Busy)
                continue;
            const std::size_t left = l.partBlocks[lane][l.nextPart[lane]];
            if (first < 0 || left < blocks)
                blocks = left;
            if (first < 0)
                first = lane;
        }
        if (first < 0)
            return events;
        const unsigned char *blocksOf[kMostMd5Lanes];
        for (int lane = 0; lane < kMostMd5Lanes; lane++)
            blocksOf[lane] = lane < count && l.lane[lane] == LaneState::Busy ? l.part[lane][l.nextPart[lane]]
                                                                            : l.part[first][l.nextPart[first]];
        l.path.compress(l.state, blocksOf, blocks);
        for (int lane = 0; lane < count; lane++)
            if (l.lane[lane] == LaneState::Busy && MoveOn(l, lane, blocks))
                EndOfParts(l, lane, digests[lane], events);
    }
    return events;
}

} // namespace codeprint
