// SPDX-License-Identifier: MIT
// The MD5 lanes, on every path that this processor runs, against the
// one-stream MD5: each lane's digest must be MD5Init, MD5Update and
// MD5Final's for its message, whatever the other lanes hold, whenever a
// lane is refilled and in whatever order the lanes finish.
#include "codeprint/dispatch.h"
#include "codeprint/md5.h"
#include "codeprint/md5_lanes.h"
#include "test_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace codeprint;

std::string OneStream(const std::string &message) {
    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const unsigned char *>(message.data()),
              static_cast<std::uint32_t>(message.size()));
    unsigned char digest[16];
    MD5Final(digest, &context);
    return Hex(digest);
}

// Digests the messages through the lanes of `path`, each put into the
// first lane free, in order, as a run of files would: a lane is refilled
// as soon as its message is done, while the others are part-way. With a
// `cut`, each message comes in pieces of 1 to `cut` bytes, each given as
// its lane wants it.
std::vector<std::string> ThroughLanes(const Md5LanePath &path, const std::vector<std::string> &messages,
                                      std::size_t cut = 0) {
    Md5Lanes lanes;
    StartMd5Lanes(lanes, path);
    std::vector<std::string> digests(messages.size());
    std::size_t inLane[kMostMd5Lanes] = {}, given[kMostMd5Lanes] = {};
    std::size_t next = 0;
    std::mt19937 random(71);
    unsigned char finished[kMostMd5Lanes][16];
    // The next piece of the message in `lane`.
    const auto give = [&](int lane) {
        const std::string &message = messages[inLane[lane]];
        const std::size_t left = message.size() - given[lane];
        const std::size_t n = cut == 0 ? left : std::min<std::size_t>(left, 1 + random() % cut);
        PutMd5Piece(lanes, lane, reinterpret_cast<const unsigned char *>(message.data()) + given[lane], n, n == left);
        given[lane] += n;
    };
    for (;;) {
        for (int lane; next < messages.size() && (lane = FreeMd5Lane(lanes)) >= 0; next++) {
            inLane[lane] = next;
            given[lane] = 0;
            give(lane);
        }
        const Md5LanesEvents events = RunMd5Lanes(lanes, finished);
        if (events.finished == 0 && events.hungry == 0)
            break;
        for (int lane = 0; lane < kMostMd5Lanes; lane++) {
            if (events.finished >> lane & 1)
                digests[inLane[lane]] = Hex(finished[lane]);
            if (events.hungry >> lane & 1)
                give(lane);
        }
    }
    EXPECT_EQ(next, messages.size());
    EXPECT_FALSE(AnyMd5LaneInUse(lanes));
    return digests;
}

void ExpectOneStreamDigests(const std::vector<std::string> &messages, const char *what, std::size_t cut = 0) {
    std::vector<std::string> expected;
    for (const std::string &message : messages)
        expected.push_back(OneStream(message));
    const Md5LanePaths paths = AvailableMd5LanePaths();
    ASSERT_GE(paths.count, 1);
    for (int p = 0; p < paths.count; p++) {
        const std::vector<std::string> digests = ThroughLanes(paths.path[p], messages, cut);
        for (std::size_t i = 0; i < messages.size(); i++)
            ASSERT_EQ(digests[i], expected[i])
                << paths.path[p].name << ", " << what << ", message " << i << " of " << messages[i].size() << " bytes";
    }
}

// Random messages of 0 to 10,000 bytes, many more than there are lanes.
TEST(Md5Lanes, RandomMessagesGiveOneStreamDigests) {
    std::mt19937 random(59);
    std::vector<std::string> messages;
    for (int i = 0; i < 10000; i++)
        messages.push_back(RandomText(random, random() % 10001, kSteeringAlphabet));
    ExpectOneStreamDigests(messages, "random");
}

// Messages that come in pieces, some shorter than a block, some longer,
// each given as its lane wants it, while the other lanes are part-way.
TEST(Md5Lanes, MessagesInPiecesGiveOneStreamDigests) {
    std::mt19937 random(73);
    std::vector<std::string> messages;
    for (int i = 0; i < 2000; i++)
        messages.push_back(RandomText(random, random() % 5000, kSteeringAlphabet));
    for (std::size_t cut : {1, 7, 63, 64, 65, 200, 1000})
        ExpectOneStreamDigests(messages, ("pieces of up to " + std::to_string(cut) + " bytes").c_str(), cut);
}

// A message given up frees its lane, which then digests the next as if
// nothing had been there.
TEST(Md5Lanes, AGivenUpMessageLeavesNothingBehind) {
    const Md5LanePath &path = ChosenMd5LanePath();
    Md5Lanes lanes;
    StartMd5Lanes(lanes, path);
    const std::string part(1000, 'p');
    PutMd5Piece(lanes, 0, reinterpret_cast<const unsigned char *>(part.data()), part.size() - 7, false);
    unsigned char digests[kMostMd5Lanes][16];
    const Md5LanesEvents events = RunMd5Lanes(lanes, digests);
    EXPECT_EQ(events.hungry, 1u);
    DropMd5Lane(lanes, 0);
    EXPECT_FALSE(AnyMd5LaneInUse(lanes));
    EXPECT_EQ(ThroughLanes(path, {"abc"})[0], "900150983cd24fb0d6963f7d28e17f72");
    PutMd5Message(lanes, FreeMd5Lane(lanes), reinterpret_cast<const unsigned char *>("abc"), 3);
    EXPECT_EQ(RunMd5Lanes(lanes, digests).finished, 1u);
    EXPECT_EQ(Hex(digests[0]), "900150983cd24fb0d6963f7d28e17f72");
}

// Lengths around the edges of MD5's padding (55, 56, 63, 64 bytes past a
// block) and of whole blocks, in every lane and beside every other.
TEST(Md5Lanes, LengthsAroundThePaddingAndBlocks) {
    std::vector<std::string> messages;
    std::mt19937 random(61);
    for (std::size_t blocks : {0, 1, 2, 7}) {
        for (std::size_t extra : {0, 1, 54, 55, 56, 57, 62, 63}) {
            messages.push_back(RandomText(random, 64 * blocks + extra, kSteeringAlphabet));
        }
    }
    // Each length once in every lane: the same list turned round by one.
    const std::size_t n = messages.size();
    for (std::size_t shift = 1; shift <= kMostMd5Lanes; shift++)
        for (std::size_t i = 0; i < n; i++)
            messages.push_back(messages[(i + shift) % n]);
    ExpectOneStreamDigests(messages, "around the padding");
}

// Lanes that finish in every order: long messages first, then short ones,
// and the other way round, and a single message alone in a lane.
TEST(Md5Lanes, LanesFinishInEveryOrder) {
    std::mt19937 random(67);
    std::vector<std::string> longFirst, shortFirst;
    for (int i = 0; i < kMostMd5Lanes; i++) {
        longFirst.push_back(RandomText(random, 64 * (kMostMd5Lanes + 1 - i) + 3 * i, kSteeringAlphabet));
        shortFirst.push_back(RandomText(random, 64 * i + 5 * i, kSteeringAlphabet));
    }
    ExpectOneStreamDigests(longFirst, "longest first");
    ExpectOneStreamDigests(shortFirst, "shortest first");
    ExpectOneStreamDigests({RandomText(random, 1000, kSteeringAlphabet)}, "one lane only");
    ExpectOneStreamDigests({""}, "an empty message alone");
    ExpectOneStreamDigests({"", "", "abc", "", std::string(64, 'x'), ""}, "empty messages among others");
}

// The digests that RFC 1321 prints, and a lane run with no message.
TEST(Md5Lanes, Rfc1321SuiteAndNothingToDo) {
    ExpectOneStreamDigests({"", "a", "abc", "message digest", "abcdefghijklmnopqrstuvwxyz",
                            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                            "12345678901234567890123456789012345678901234567890123456789012345678901234567890"},
                           "RFC 1321");
    EXPECT_EQ(ThroughLanes(ChosenMd5LanePath(), {"abc"})[0], "900150983cd24fb0d6963f7d28e17f72");
    Md5Lanes lanes;
    StartMd5Lanes(lanes);
    unsigned char digests[kMostMd5Lanes][16];
    const Md5LanesEvents events = RunMd5Lanes(lanes, digests);
    EXPECT_EQ(events.finished, 0u);
    EXPECT_EQ(events.hungry, 0u);
    EXPECT_FALSE(AnyMd5LaneInUse(lanes));
}

#if defined(__x86_64__)
// The chosen path has AVX2's sixteen lanes (two registers of eight)
// exactly where the dispatch chose AVX2 for normalizing, and SSE2's eight
// elsewhere: both ask the processor the same.
TEST(Md5Lanes, AVX2LanesWhereAvx2Is) {
    const std::string normalizer = ChosenNormalizePath().name;
    const Md5LanePath &lanes = ChosenMd5LanePath();
    EXPECT_EQ(lanes.lanes, normalizer == "AVX2" ? 16 : 8) << lanes.name;
    EXPECT_EQ(std::string(lanes.name), normalizer);
}
#endif

} // namespace
