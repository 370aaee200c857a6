// SPDX-License-Identifier: MIT
// The lanes' bookkeeping, the same for every path. Every busy lane is
// compressed together, as many blocks at a time as the lane with the
// fewest left in its current part has; a lane that is not busy meanwhile
// compresses a busy lane's blocks again, and its result is dropped: the
// path's instructions take every lane whatever. Where so few lanes are busy
// that the path would cost more than digesting each of them alone (the end
// of a run, one large file), each is compressed alone, one lane wide.
#include "codeprint/md5_lanes.h"

#include "codeprint/dispatch.h"
#include "codeprint/md5_lane_paths.h"

#include <cassert>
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

void AddPart(Md5Lane &lane, const unsigned char *blocks, std::size_t count) {
    if (count == 0)
        return;
    lane.part[lane.parts] = blocks;
    lane.partBlocks[lane.parts] = count;
    lane.parts++;
}

// The tail: what is carried, the byte 0x80, zeros up to 56 bytes past a
// multiple of 64, and the length in bits, little-endian.
void AddTail(Md5Lane &lane) {
    unsigned char *tail = lane.tail;
    const std::size_t rest = lane.carried;
    const std::size_t blocks = rest < 56 ? 1 : 2;
    std::memcpy(tail, lane.carry, rest);
    tail[rest] = 0x80;
    std::memset(tail + rest + 1, 0, 64 * blocks - 8 - rest - 1);
    EncodeLittleEndian(tail + 64 * blocks - 8, lane.length * 8, 8);
    lane.carried = 0;
    AddPart(lane, tail, blocks);
}

// A lane's current part moves on by `blocks` blocks. Returns whether the
// lane has compressed all that it was given.
bool MoveOn(Md5Lane &lane, std::size_t blocks) {
    const int p = lane.nextPart;
    lane.part[p] += 64 * blocks;
    lane.partBlocks[p] -= blocks;
    if (lane.partBlocks[p] == 0)
        lane.nextPart++;
    return lane.nextPart == lane.parts;
}

// A lane that has compressed all that it was given: finished, its digest
// written, or hungry for its next piece.
void EndOfParts(Md5Lanes &l, int lane, unsigned char digest[16], Md5LanesEvents &events) {
    if (!l.lane[lane].last) {
        l.lane[lane].use = LaneState::Hungry;
        events.hungry |= 1u << lane;
        return;
    }
    for (int w = 0; w < 4; w++)
        EncodeLittleEndian(digest + 4 * w, l.state[w][lane], 4);
    l.lane[lane].use = LaneState::Free;
    events.finished |= 1u << lane;
}

// Compresses each busy lane's parts alone, one lane wide, to their end.
void RunEachAlone(Md5Lanes &l, unsigned char digests[kMostMd5Lanes][16], Md5LanesEvents &events) {
    for (int lane = 0; lane < l.path.lanes; lane++) {
        Md5Lane &alone = l.lane[lane];
        if (alone.use != LaneState::Busy)
            continue;
        std::uint32_t state[4][kMostMd5Lanes];
        for (int w = 0; w < 4; w++)
            state[w][0] = l.state[w][lane];
        for (int p = alone.nextPart; p < alone.parts; p++) {
            const unsigned char *blocks[kMostMd5Lanes] = {alone.part[p]};
            CompressMd5OneLane(state, blocks, alone.partBlocks[p]);
        }
        for (int w = 0; w < 4; w++)
            l.state[w][lane] = state[w][0];
        alone.nextPart = alone.parts;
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
        if (lanes.lane[lane].use == LaneState::Free)
            return lane;
    return -1;
}

bool AnyMd5LaneInUse(const Md5Lanes &lanes) {
    for (int lane = 0; lane < lanes.path.lanes; lane++)
        if (lanes.lane[lane].use != LaneState::Free)
            return true;
    return false;
}

void PutMd5Piece(Md5Lanes &l, int index, const unsigned char *bytes, std::size_t n, bool last) {
    Md5Lane &lane = l.lane[index];
    if (lane.use == LaneState::Free) {
        for (int w = 0; w < 4; w++)
            l.state[w][index] = kInitial[w];
        lane.length = 0;
        lane.carried = 0;
    }
    lane.length += n;
    lane.parts = lane.nextPart = 0;
    // A block of what the last piece left and the head of this one.
    if (lane.carried > 0) {
        const std::size_t taken = n < 64 - lane.carried ? n : 64 - lane.carried;
        std::memcpy(lane.carry + lane.carried, bytes, taken);
        lane.carried += taken;
        bytes += taken;
        n -= taken;
        if (lane.carried == 64) {
            std::memcpy(lane.joint, lane.carry, 64);
            AddPart(lane, lane.joint, 1);
            lane.carried = 0;
        }
    }
    AddPart(lane, bytes, n / 64);
    std::memcpy(lane.carry + lane.carried, bytes + n / 64 * 64, n % 64);
    lane.carried += n % 64;
    lane.last = last;
    if (last)
        AddTail(lane);
    lane.use = LaneState::Busy;
}

void PutMd5Message(Md5Lanes &lanes, int lane, const unsigned char *message, std::size_t length) {
    PutMd5Piece(lanes, lane, message, length, true);
}

void DropMd5Lane(Md5Lanes &lanes, int lane) { lanes.lane[lane].use = LaneState::Free; }

// Runs until the first lane finishes or wants its next piece, and returns
// then, so that the caller refills that lane before the others run on
// without it. Only busy lanes are compressed, and a lane is busy only while
// its parts are unread: a piece's bytes, read where they lie, may be
// overwritten by the caller, and a lane given a new message, exactly when
// the lane is reported hungry or finished, which the assertion at the end
// holds the bookkeeping to.
Md5LanesEvents RunMd5Lanes(Md5Lanes &l, unsigned char digests[kMostMd5Lanes][16]) {
    const int count = l.path.lanes;
    Md5LanesEvents events;
    // A lane that was given nothing to compress (a piece too short for a
    // block) is at the end of its parts already.
    int busy = 0;
    for (int lane = 0; lane < count; lane++) {
        Md5Lane &record = l.lane[lane];
        if (record.use == LaneState::Busy && record.nextPart == record.parts)
            EndOfParts(l, lane, digests[lane], events);
        if (record.use == LaneState::Hungry)
            events.hungry |= 1u << lane;
        busy += record.use == LaneState::Busy;
    }
    if (busy > 0 && busy <= kMostLanesAlone && count > kMostLanesAlone) {
        RunEachAlone(l, digests, events);
        return events;
    }
    while (events.finished == 0 && events.hungry == 0) {
        int first = -1;
        std::size_t blocks = 0;
        for (int lane = 0; lane < count; lane++) {
            const Md5Lane &record = l.lane[lane];
            if (record.use != LaneState::Busy)
                continue;
            const std::size_t left = record.partBlocks[record.nextPart];
            if (first < 0 || left < blocks)
                blocks = left;
            if (first < 0)
                first = lane;
        }
        if (first < 0)
            return events;
        // As many blocks as the busy lane with the fewest left in its part:
        // no lane's part runs out in the middle of a call.
        const unsigned char *blocksOf[kMostMd5Lanes];
        for (int lane = 0; lane < kMostMd5Lanes; lane++) {
            const Md5Lane &record = l.lane[lane < count && l.lane[lane].use == LaneState::Busy ? lane : first];
            blocksOf[lane] = record.part[record.nextPart];
        }
        l.path.compress(l.state, blocksOf, blocks);
        for (int lane = 0; lane < count; lane++)
            if (l.lane[lane].use == LaneState::Busy && MoveOn(l.lane[lane], blocks))
                EndOfParts(l, lane, digests[lane], events);
    }
    for (int lane = 0; lane < count; lane++)
        assert(!((events.finished | events.hungry) >> lane & 1) || l.lane[lane].use != LaneState::Busy);
    return events;
}

} // namespace codeprint
