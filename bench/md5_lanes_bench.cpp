// SPDX-License-Identifier: MIT
// md5-lanes-bench: the MD5 lanes against the one-stream MD5, on the files
// whose NUL-separated names it reads on standard input, all held in
// memory: first that every lane path gives every file the one-stream
// digest, then the throughput of each, in GB/s on the processor that runs
// it, over the files under 64 KiB as they come (each lane refilled with the
// next file as its own is done: the files that codeprintsum puts into
// lanes) and over messages of 64 KiB each, where no lane waits for another.
#include "codeprint/dispatch.h"
#include "codeprint/md5.h"
#include "codeprint/md5_lanes.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace codeprint;
using Clock = std::chrono::steady_clock;

struct Digest {
    unsigned char bytes[16];
    bool operator==(const Digest &other) const { return std::memcmp(bytes, other.bytes, 16) == 0; }
};

std::vector<Digest> OneStream(const std::vector<std::string> &messages) {
    std::vector<Digest> digests(messages.size());
    for (std::size_t i = 0; i < messages.size(); i++) {
        MD5_CTX context;
        MD5Init(&context);
        MD5Update(&context, reinterpret_cast<const unsigned char *>(messages[i].data()),
                  static_cast<std::uint32_t>(messages[i].size()));
        MD5Final(digests[i].bytes, &context);
    }
    return digests;
}

std::vector<Digest> ThroughLanes(const Md5LanePath &path, const std::vector<std::string> &messages) {
    std::vector<Digest> digests(messages.size());
    Md5Lanes lanes;
    StartMd5Lanes(lanes, path);
    std::size_t inLane[kMostMd5Lanes] = {};
    std::size_t next = 0;
    unsigned char finished[kMostMd5Lanes][16];
    for (;;) {
        for (int lane; next < messages.size() && (lane = FreeMd5Lane(lanes)) >= 0; next++) {
            PutMd5Message(lanes, lane, reinterpret_cast<const unsigned char *>(messages[next].data()),
                          messages[next].size());
            inLane[lane] = next;
        }
        const unsigned done = RunMd5Lanes(lanes, finished).finished;
        if (done == 0)
            return digests;
        for (int lane = 0; lane < kMostMd5Lanes; lane++)
            if (done >> lane & 1)
                std::memcpy(digests[inLane[lane]].bytes, finished[lane], 16);
    }
}

// The best of `rounds` runs, in GB/s.
template <typename Run> double Throughput(std::size_t bytes, int rounds, Run run) {
    double best = 0;
    for (int round = 0; round < rounds; round++) {
        const auto start = Clock::now();
        run();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        best = std::max(best, static_cast<double>(bytes) / seconds / 1e9);
    }
    return best;
}

} // namespace

int main(int argc, char *argv[]) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    std::vector<std::string> files;
    std::size_t bytes = 0;
    for (std::string name; std::getline(std::cin, name, '\0');) {
        std::ifstream file(name, std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        bytes += files.back().size();
    }
    if (files.empty()) {
        std::fprintf(stderr, "md5-lanes-bench: no file names on standard input\n");
        return 1;
    }
    std::vector<std::string> small;
    std::size_t smallBytes = 0;
    for (const std::string &file : files)
        if (file.size() < 64 * 1024) {
            small.push_back(file);
            smallBytes += file.size();
        }
    const std::vector<std::string> even(1024, std::string(64 * 1024, 'x'));
    const std::size_t evenBytes = even.size() * even.front().size();

    const std::vector<Digest> expected = OneStream(files);
    const Md5LanePaths paths = AvailableMd5LanePaths();
    for (int p = 0; p < paths.count; p++)
        if (ThroughLanes(paths.path[p], files) != expected) {
            std::fprintf(stderr, "md5-lanes-bench: the %s lanes differ from the one-stream MD5\n", paths.path[p].name);
            return 1;
        }
    std::printf("every one of %zu files (%zu bytes) has the one-stream digest on every lane path\n", files.size(),
                bytes);

    const double oneFiles = Throughput(smallBytes, rounds, [&] { OneStream(small); });
    const double oneEven = Throughput(evenBytes, rounds, [&] { OneStream(even); });
    std::printf("%zu files under 64 KiB, %zu bytes; %zu messages of 64 KiB\n", small.size(), smallBytes, even.size());
    std::printf("%-22s %12s %14s %16s\n", "", "the files", "64 KiB each", "to one stream");
    std::printf("%-22s %9.2f GB/s %11.2f GB/s %16s\n", "one stream", oneFiles, oneEven, "1.00");
    for (int p = 0; p < paths.count; p++) {
        const Md5LanePath &path = paths.path[p];
        const double lanesFiles = Throughput(smallBytes, rounds, [&] { ThroughLanes(path, small); });
        const double lanesEven = Throughput(evenBytes, rounds, [&] { ThroughLanes(path, even); });
        const std::string name = std::string(path.name) + ", " + std::to_string(path.lanes) + " lanes";
        std::printf("%-22s %9.2f GB/s %11.2f GB/s %9.2f, %.2f\n", name.c_str(), lanesFiles, lanesEven,
                    lanesFiles / oneFiles, lanesEven / oneEven);
    }
    return 0;
}
