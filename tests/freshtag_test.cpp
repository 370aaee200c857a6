// SPDX-License-Identifier: MIT
// freshtag, run as a program: the layout of its identifiers, their
// randomness, and its failures.
#include "run_program.h"
#include "write_errors.h"

#include <boost/version.hpp>
#include <gtest/gtest.h>

#include <sys/syscall.h>

#include <array>
#include <cmath>
#include <set>
#include <string>

namespace {

// What freshtag's messages call it: the name that it was run by.
const std::string kName = BaseName(FRESHTAG_PATH);

Outcome Freshtag(std::vector<std::string> args = {}) {
    Invocation how;
    how.argv = {FRESHTAG_PATH};
    how.argv.insert(how.argv.end(), args.begin(), args.end());
    return RunProgram(how);
}

// Why `line` is not a well-formed identifier line, or "" when it is.
std::string LayoutFault(const std::string &line) {
    if (line.size() != 37)
        return "length " + std::to_string(line.size());
    for (size_t i = 0; i < 36; i++) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = line[i];
        if (hyphen != (c == '-'))
            return "character " + std::to_string(i + 1);
        if (!hyphen && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return "not a lowercase hexadecimal digit at " + std::to_string(i + 1);
    }
    if (line[14] != '4')
        return "version is not 4";
    if (std::string("89ab").find(line[19]) == std::string::npos)
        return "variant is not RFC 4122's";
    if (line[36] != '\n')
        return "no line feed at the end";
    return "";
}

// The 128 bits of an identifier line, most significant first.
std::array<int, 128> Bits(const std::string &line) {
    std::array<int, 128> bits{};
    int n = 0;
    for (char c : line) {
        if (c == '-' || c == '\n')
            continue;
        const int value = c <= '9' ? c - '0' : c - 'a' + 10;
        for (int b = 3; b >= 0; b--)
            bits[n++] = (value >> b) & 1;
    }
    return bits;
}

TEST(Freshtag, ManyRunsAreWellFormedDistinctAndBalanced) {
    // Under an emulator each run costs the emulator's start, ten times a
    // native run's: a quarter of the runs there, which still catch a
    // repeated identifier and a stuck or skewed bit (the bound below
    // follows the number of runs), and the full depth natively.
    const int runs = RunsUnderEmulator() ? 250 : 1000;
    std::set<std::string> seen;
    std::array<int, 128> ones{};
    for (int i = 0; i < runs; i++) {
        const Outcome run = Freshtag();
        ASSERT_EQ(run.status, 0);
        ASSERT_EQ(LayoutFault(run.out), "") << run.out;
        ASSERT_EQ(run.err, "");
        EXPECT_TRUE(seen.insert(run.out).second) << "repeated: " << run.out;
        const std::array<int, 128> bits = Bits(run.out);
        for (int b = 0; b < 128; b++)
            ones[b] += bits[b];
    }
    // Version (bits 48-51) and variant (bits 64-65) are fixed; every other
    // bit must be one about half the time: within five standard deviations.
    const double spread = 5 * std::sqrt(runs * 0.25);
    for (int b = 0; b < 128; b++) {
        const bool fixed = (b >= 48 && b < 52) || b == 64 || b == 65;
        if (fixed)
            continue;
        EXPECT_NEAR(ones[b], runs / 2.0, spread) << "bit " << b;
    }
}

TEST(Freshtag, ArgumentsAndClosedInputChangeNothing) {
    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{{"--help"}, {"-n", "5"}}) {
        const Outcome run = Freshtag(args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(LayoutFault(run.out), "") << run.out;
    }
    Invocation closed;
    closed.argv = {FRESHTAG_PATH};
    closed.closeStdin = true;
    const Outcome run = RunProgram(closed);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(LayoutFault(run.out), "") << run.out;
}

// A caller that captures the identifier must never get an empty one with
// status 0.
TEST(Freshtag, FailedWriteIsAFailure) {
    Invocation how;
    how.argv = {FRESHTAG_PATH};
    const std::string notTried = ExpectWriteErrorsReported(how, "freshtag");
    if (!notTried.empty())
        GTEST_SKIP() << "not tried: " << notTried;
}

// freshtag's promise whatever fails: an identifier with status 0, or a
// reason and status 1 with nothing on standard output; never status 0
// without an identifier.
void ExpectIdentifierOrReason(const Outcome &run) {
    if (run.status == 0) {
        EXPECT_EQ(LayoutFault(run.out), "") << run.out;
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind(kName + ": ", 0), 0u) << run.err;
    }
}

// Whether the library fails when getrandom does, or when memory runs out,
// is its own affair: up to Boost 1.85 it raises an error in both cases;
// from 1.86 on it seeds through std::random_device, which may draw on other
// sources, and keeps the engine inside the generator, which may need no
// memory of its own. Either way the program gives an identifier with status
// 0, or a reason and status 1 with nothing on standard output, never the
// nil identifier or status 0 without one; with the older Boost, the reason.
TEST(Freshtag, WhatTheLibraryMayFailAt) {
    const struct {
        const char *what;
        long deniedSyscall;
        std::vector<std::string> faults; // instead, or under an emulator
        std::string reasonBefore186;
    } cases[] = {
        {"no getrandom", SYS_getrandom, {"KIT_FAIL_GETRANDOM=1"}, "getrandom: Input/output error"},
        {"no memory for the generator", -1, {"KIT_FAIL_NEW_OVER=1024"}, "std::bad_alloc"},
    };
    for (const auto &c : cases) {
        Invocation how;
        how.argv = {FRESHTAG_PATH};
        how.deniedSyscall = c.deniedSyscall;
        if (c.deniedSyscall < 0)
            how.faults = c.faults;
        // When seeding fails, the library's generator leaks its engine on
        // the way out of its constructor; the process ends right after, so
        // a sanitizer build is told not to count it.
        how.extraEnv = {"ASAN_OPTIONS=detect_leaks=0"};
        Outcome run = RunProgram(how);
        if (run.status == 126) {
            // Under an emulator no kernel filter can be set up for the
            // program; its call into the C library fails instead.
            how.deniedSyscall = -1;
            how.faults = c.faults;
            run = RunProgram(how);
        }
        SCOPED_TRACE(c.what);
        ExpectIdentifierOrReason(run);
#if BOOST_VERSION < 108600
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, kName + ": " + c.reasonBefore186 + "\n");
#endif
    }
}

} // namespace
