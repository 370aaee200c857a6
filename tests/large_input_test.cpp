// SPDX-License-Identifier: MIT
// codeprint and codeprintsum at scale, a test program of its own so that
// its label (large) goes with it: more than half a gigabyte through a pipe
// to each, and a million names in one run of codeprintsum, each in bounded
// memory. Under an emulator or a sanitizer they take long and prove nothing
// that the other tests do not.
#include "folder.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The most memory that a run may hold: a small fraction of what a million
// names, or half a gigabyte, take.
constexpr long kMostKiB = 16 * 1024;

// Runs `argv` on 2^29 + 4099 bytes through a pipe: past 2^29 bytes the
// digest's bit count carries into its high word, and the whole program,
// its pieces handed from thread to thread, must still give MD5's digest of
// all of it, as md5sum and Python's hashlib compute it. Single blanks
// between letters are kept as they are, so the normalized text is the
// input itself.
Outcome RunOnMoreThan512MiB(const std::vector<std::string> &argv) {
    const size_t total = (size_t{1} << 29) + 4099;
    std::string block(1 << 20, 'q');
    for (size_t i = 63; i < block.size(); i += 64)
        block[i] = ' ';
    Invocation how;
    how.argv = argv;
    how.secondsLimit = 30;
    return RunProgramFedByPipe(how, [&](int fd) {
        for (size_t sent = 0; sent < total;) {
            const size_t n = std::min(block.size(), total - sent);
            if (!WriteAll(fd, block.data(), n))
                return;
            sent += n;
        }
    });
}

const char *const kDigestOfMoreThan512MiB = "fada4626810d431efa04100419cec705";

TEST(Codeprint, InputLargerThan512MiB) {
    const Outcome run = RunOnMoreThan512MiB({CODEPRINT_PATH});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kDigestOfMoreThan512MiB + std::string("\n"));
    EXPECT_LT(run.peakKiB, kMostKiB);
}

TEST(Codeprintsum, InputLargerThan512MiB) {
    const Outcome run = RunOnMoreThan512MiB({CODEPRINTSUM_PATH});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kDigestOfMoreThan512MiB + std::string("  -\n"));
    EXPECT_LT(run.peakKiB, kMostKiB);
}

// A million names on standard input, read as they come: a line for each,
// in order, and memory that does not grow with them.
TEST(Codeprintsum, AMillionNamesInOneRun) {
    const Folder folder;
    folder.Write("a.c", "int x; /* y */\n");
    const int names = 1000 * 1000;
    Invocation how;
    how.argv = {CODEPRINTSUM_PATH, "--files0-from=-"};
    how.directory = folder.path();
    how.secondsLimit = 60;
    for (int i = 0; i < names; i++)
        how.input += i % 2 ? std::string("a.c", 4) : std::string("./a.c", 6);
    const Outcome run = RunProgram(how);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), names);
    const std::string lastTwo = "630ccf45a78b51a45f8799415dce078f  ./a.c\n630ccf45a78b51a45f8799415dce078f  a.c\n";
    EXPECT_EQ(run.out.substr(run.out.size() - lastTwo.size()), lastTwo);
    EXPECT_LT(run.peakKiB, kMostKiB);
}

} // namespace
