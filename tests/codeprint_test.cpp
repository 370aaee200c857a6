// SPDX-License-Identifier: MIT
// codeprint, run as a program: the normalization through the fingerprint it
// prints, the fingerprints that stored data depends on, and its failures.
#include "expected_fingerprint.h"
#include "reference_normalizer.h"
#include "run_program.h"
#include "test_text.h"
#include "codeprint/walk_table.h"
#include "write_errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <signal.h>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace codeprint;

using namespace std::string_literals;

// What codeprint's messages call it: the name that it was run by.
const std::string kName = BaseName(CODEPRINT_PATH);

// The line that codeprint must print for a text that normalizes to `text`.
std::string Md5Line(const std::string &text) { return Md5Hex(text) + "\n"; }

Outcome Codeprint(const std::string &input, std::vector<std::string> args = {}) {
    Invocation how;
    how.argv = {CODEPRINT_PATH};
    how.argv.insert(how.argv.end(), args.begin(), args.end());
    how.input = input;
    return RunProgram(how);
}

struct Normalization {
    std::string input;
    std::string normalized;
    const char *stored = nullptr; // the fingerprint that users have stored, if pinned
};

// Input bytes and the normalized text that the automaton must make of them;
// for some, the fingerprint as users have stored it, which must never change.
const Normalization kNormalizations[] = {
    {"", "", "d41d8cd98f00b204e9800998ecf8427e"},
    {" \t \n\r\n  ", " "},
    {"\n\t  \r\n", " ", "7215ee9c7d9dc229d2921a40e899ec5f"},
    {"a b", "a b", "0cc9cd4dd26c5137b675a0d819cb9ab0"},
    {"a /* c */ b", "a b", "0cc9cd4dd26c5137b675a0d819cb9ab0"},
    {"ab", "ab", "187ef4436122d1cc2f40dc2b92f0eba0"},
    {"  int a;", " int a;"},
    {"int  a ;\n\n", "int a ; "},
    {"x\r\ny", "x y"},
    {"a\vb", "a\vb"},
    {"\xff\x80\0"s, "\xff\x80\0"s},
    {"a// c\nb", "a b"},
    {"a // c\nb", "a b", "0cc9cd4dd26c5137b675a0d819cb9ab0"},
    {"a // c", "a "},
    {"// only\n", " "},
    {"/* only */", ""},
    {"/* only */\n", " "},
    {"a/* c */b", "ab", "187ef4436122d1cc2f40dc2b92f0eba0"},
    {"a /* c */b", "a b"},
    {"a/* c */ b", "a b"},
    {"x/*y*/ /*z*/w", "x w"},
    {"a/* x **/ b */c", "ac"},
    {"a /* x **/ b */c", "a c"},
    {"a/**/b", "ab"},
    {"a/****/b", "ab"},
    {"a/***/b", "a"},
    {"a/*/b*/c", "ac"},
    {"a/b", "a/", "a8a6ed2d9486ef56f6bb32e0b8fb740e"},
    {"x = a/2;", "x = a/;"},
    {"a/=b;", "a/b;"},
    {"a / b", "a / b"},
    {"a/\tb", "a/ b"},
    {"a/", "a/", "a8a6ed2d9486ef56f6bb32e0b8fb740e"},
    {"/", "/"},
    {"a/\"s\"", "a/s\""},
    {"a/'c'", "a/c'"},
    {"\"a // b /* c */ \\\" d\"", "\"a // b /* c */ \\\" d\""},
    {"\"a\nb\"", "\"a\nb\""},
    {"'\\''x", "'\\''x"},
    {"\"abc", "\"abc"},
    {"a\\\nb", "a b", "0cc9cd4dd26c5137b675a0d819cb9ab0"},
    {"a \\\nb", "a b"},
    {"a\\\r\nb", "a b"},
    {"a\\ b", "a\\b"},
    {"a\\nb", "a\\b"},
    {"\\\"s\"", "\\s\""},
    {"a\\", "a"},
    {"a/\\\nb", "a/\\\nb"},
    {"int main()\n{\n    return 0; // done\n}\n", "int main() { return 0; } ", "d0a86fd72eb71cf3c93b8ea4e9937064"},
    // A line comment ends at a carriage return and ignores a backslash.
    {"a // c \\\nb", "a b"},
    {"a//c\rb", "a b"},
    // Inside a literal the other quote, slashes and stars are plain bytes.
    {"'\"/*'x", "'\"/*'x"},
    {"a /*/ b */ c", "a c"},
    {"a/**/", "a"},
    // Corner cases that random inputs found before they were pinned here.
    {"a /", "a /"},               // a held slash after a space, at the end
    {"\"a\\\nb\"", "\"a\\\nb\""}, // an escaped line end inside a string
    {"'\\''/* c */x", "'\\''x"},  // escaped quote in a character literal, then a comment
    {"a /* c", "a "},             // a block comment after a space, never closed
    {"\"ab\\", "\"ab\\"},         // the input ends inside a string escape
    // Runs of one byte that fill a whole 64-byte block: stars inside a block
    // comment, backslashes in a string (an even count ends on the closing
    // quote, an odd one escapes it), a banner of stars.
    {"/*" + std::string(62, 'x') + std::string(64, '*') + "*/x", "x"},
    {"\"" + std::string(63, 'a') + std::string(64, '\\') + "\" /* c */ y",
     "\"" + std::string(63, 'a') + std::string(64, '\\') + "\" y"},
    {"\"" + std::string(63, 'a') + std::string(65, '\\') + "\" /* c */ y",
     "\"" + std::string(63, 'a') + std::string(65, '\\') + "\" /* c */ y"},
    {"/" + std::string(200, '*') + "/\nint x;", " int x;"},
    {std::string(64, ' ') + std::string(64, '\n') + "a", " a"},
};

// The program and the plain walk of the table, each on every row; the
// program's output is one line of 32 hexadecimal digits, and nothing else.
TEST(Codeprint, NormalizesAsTheAutomatonSays) {
    for (const Normalization &n : kNormalizations) {
        const auto *bytes = reinterpret_cast<const unsigned char *>(n.input.data());
        EXPECT_EQ(WalkTable(bytes, n.input.size()), n.normalized)
            << "walk of the table: " << testing::PrintToString(n.input);
        const Outcome run = Codeprint(n.input);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, Md5Line(n.normalized)) << "input: " << testing::PrintToString(n.input);
        if (n.stored) {
            EXPECT_EQ(run.out, n.stored + "\n"s) << "stored: " << testing::PrintToString(n.input);
        }
    }
}

// The program's boundaries: the 64-byte block, the 64 KiB read, the
// 128 KiB past which the digest moves to a second thread, and the ring of
// eight text buffers that the two threads share. Around each, inputs of
// source-like text end just before, at and just after it; and a comment
// opener, an escape in a string and a line continuation straddle it, their
// first byte the last one before it.
TEST(Codeprint, InputsAroundEachBoundary) {
    const size_t read = 64 * 1024;
    const std::string pairs[] = {"/* c */", "\"\\\"\"", "\\\n"};
    std::mt19937 random(3);
    for (size_t boundary : {size_t{64}, read, 2 * read, 8 * read, 9 * read}) {
        for (size_t n : {boundary - 1, boundary, boundary + 1}) {
            const std::string input = RandomText(random, n, kSourceAlphabet);
            EXPECT_EQ(Codeprint(input).out, Md5Line(ReferenceNormalize(input))) << n << " bytes";
        }
        for (const std::string &pair : pairs) {
            std::string input(boundary - 1, 'x');
            for (size_t i = 50; i < input.size(); i += 97)
                input[i] = ' ';
            input += pair + "y z";
            EXPECT_EQ(Codeprint(input).out, Md5Line(ReferenceNormalize(input)))
                << boundary << " " << testing::PrintToString(pair);
        }
    }
    const std::string large = RandomText(random, 3000000, kSourceAlphabet);
    EXPECT_EQ(Codeprint(large).out, Md5Line(ReferenceNormalize(large)));
}

TEST(Codeprint, ArgumentsChangeNothing) {
    const std::string source = "int f(void) { return 1; } /* x */\n";
    const Outcome plain = Codeprint(source);
    for (const std::vector<std::string> &args :
         std::vector<std::vector<std::string>>{{"--help"}, {"-"}, {"/etc/passwd", "x"}}) {
        const Outcome run = Codeprint(source, args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, plain.out);
        EXPECT_EQ(run.err, "");
    }
}

// A fingerprint that cannot be written is a failure.
TEST(Codeprint, WriteErrorIsAFailure) {
    Invocation how;
    how.argv = {CODEPRINT_PATH};
    how.input = "int x;";
    const std::string notTried = ExpectWriteErrorsReported(how, "codeprint");
    if (!notTried.empty())
        GTEST_SKIP() << "not tried: " << notTried;
}

// The whole program, reads and buffers included, on random inputs made
// mostly of the bytes that steer the automaton, against the rules written
// out without the table. (FuzzReplay checks the normalizers themselves on
// many more.)
TEST(Codeprint, RandomInputsMatchTheReferenceRules) {
    std::mt19937 random(7);
    for (int round = 0; round < 200; round++) {
        const std::string input = RandomText(random, random() % 3000, kSteeringAlphabet);
        EXPECT_EQ(Codeprint(input).out, Md5Line(ReferenceNormalize(input))) << round;
    }
}

// Runs codeprint as `how` says, with standard input on a pipe that `feed`
// writes into.
Outcome CodeprintFromPipe(const std::function<void(int fd)> &feed, Invocation how = {}) {
    how.argv = {CODEPRINT_PATH};
    return RunProgramFedByPipe(how, feed);
}

// A pipe that delivers the input in odd pieces, some of one byte, some
// larger than a read: however the reads cut it, the fingerprint is the same.
TEST(Codeprint, PipeDeliveringOddPieces) {
    std::mt19937 random(5);
    const std::string input = RandomText(random, 2500000, kSourceAlphabet);
    const Outcome run = CodeprintFromPipe([&](int fd) {
        const size_t pieces[] = {1, 7, 64, 63, 65, 4093, 65537, 333, 131072, 2};
        for (size_t sent = 0, k = 0; sent < input.size(); k++) {
            const size_t n = std::min(pieces[k % 10], input.size() - sent);
            if (!WriteAll(fd, input.data() + sent, n))
                return;
            sent += n;
            if (k % 3 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    EXPECT_EQ(run.out, Md5Line(ReferenceNormalize(input)));
    EXPECT_EQ(run.status, 0);
}

// Feeds `input` to a pipe `piece` bytes at a time, pausing after each.
std::function<void(int fd)> Trickle(const std::string &input, size_t piece, std::chrono::microseconds pause) {
    return [&input, piece, pause](int fd) {
        for (size_t sent = 0; sent < input.size(); sent += piece) {
            if (!WriteAll(fd, input.data() + sent, std::min(piece, input.size() - sent)))
                return;
            std::this_thread::sleep_for(pause);
        }
    };
}

// Whether this machine lets the tests give a program two processors; why
// not, when it does not.
std::string WhyNotTwoProcessors() {
    if (ProcessorsAvailable() >= 2)
        return "";
    return "the tests may run on one processor only, so codeprint never starts its second thread";
}

// When the digest moves to a second thread: only past 128 KiB of input,
// however a pipe cuts it; only where the program may run on two
// processors; and when no thread can start, all stays on one, with the same
// result. The threaded runs go once as built and once with the look-out
// before a wait cut short (the clock jumps), so that a thread that waits
// sleeps at once: a change whose wake-up is missing or goes to the wrong
// thread then hangs the run, and the alarm ends it.
TEST(Codeprint, SecondThreadOnlyWhereItPays) {
    const std::string why = WhyNotTwoProcessors();
    if (!why.empty())
        GTEST_SKIP() << why;
    const std::string started = "fault shim: thread started\n";
    using std::chrono::microseconds;
    const struct Case {
        const char *what;
        size_t bytes;
        size_t piece;       // written to a pipe this many bytes at a time; 0: from a file
        microseconds pause; // after each piece
        int processors;
        bool threadFails;
        bool sleepsAtOnce; // no look-out before a wait
        bool threadWanted; // whether a thread must start
    } cases[] = {
        {"14 bytes in two writes", 14, 7, microseconds(50), 2, false, false, false},
        {"just under 128 KiB in small writes", 128 * 1024 - 1, 1000, microseconds(50), 2, false, false, false},
        {"3 MB", 3000000, 0, {}, 2, false, false, true},
        {"3 MB, sleeping at once", 3000000, 0, {}, 2, false, true, true},
        {"3 MB in small writes", 3000000, 1000, microseconds(50), 2, false, false, true},
        {"3 MB in small writes, sleeping at once", 3000000, 1000, microseconds(50), 2, false, true, true},
        // Both threads wait for the input most of the time.
        {"300 KB trickling in", 300000, 1000, microseconds(500), 2, false, false, true},
        {"300 KB trickling in, sleeping at once", 300000, 1000, microseconds(500), 2, false, true, true},
        {"3 MB on one processor", 3000000, 0, {}, 1, false, false, false},
        {"3 MB with no thread to be had", 3000000, 0, {}, 2, true, false, false},
    };
    std::mt19937 random(17);
    for (const Case &c : cases) {
        const std::string input = RandomText(random, c.bytes, kSourceAlphabet);
        Invocation how;
        how.argv = {CODEPRINT_PATH};
        how.processors = c.processors;
        how.faults = {"KIT_TELL_THREAD_START=1"};
        if (c.threadFails)
            how.faults.push_back("KIT_FAIL_THREAD_START=1");
        if (c.sleepsAtOnce)
            how.faults.push_back("KIT_CLOCK_JUMPS=1");
        Outcome run;
        if (c.piece == 0) {
            how.input = input;
            run = RunProgram(how);
        } else {
            run = CodeprintFromPipe(Trickle(input, c.piece, c.pause), how);
        }
        EXPECT_EQ(run.status, 0) << c.what << (run.status > 128 ? ": ended by a signal" : "");
        EXPECT_EQ(run.out, Md5Line(ReferenceNormalize(input))) << c.what;
        EXPECT_EQ(run.err, c.threadWanted ? started : "") << c.what;
    }
}

// The two threads in orders that a plain run seldom gives, each forced by
// pauses that the fault shim puts after the unlocks of one thread, with the
// look-out before a wait cut short, so that a thread that waits sleeps at
// once. Each must still give the right fingerprint, in time:
//  - the reading thread pauses: by the time it goes on, the digest thread
//    has digested everything and gone to sleep, and the news that comes
//    then, the end of the text above all, must wake it;
//  - the digest thread starts waiting before any text comes, and pauses as
//    it lets go of the mutex to wait: meanwhile the reading thread hands
//    over a ringful and waits in turn, and those changes must count as news
//    for the digest thread, or both sleep for ever;
//  - the digest thread pauses after each unlock: a buffer that it marked
//    digested before its digest was taken would be filled anew meanwhile;
//  - the reading thread pauses before each lock and after each unlock, and
//    the digest thread, before each lock, a little less: then the digest
//    thread comes to wait with the latest news counted, and each change's
//    wake-up reaches it while the reading thread pauses after the unlock.
//    A change whose count were bumped only then would reach it as old
//    news, every other change; the end of the text among them, for one of
//    two inputs a piece apart, and nothing would wake it again.
TEST(Codeprint, ThreadsInOrdersThatPlainRunsSeldomGive) {
    const std::string why = WhyNotTwoProcessors();
    if (!why.empty())
        GTEST_SKIP() << why;
    const struct {
        const char *what;
        size_t bytes;
        std::vector<std::string> faults;
    } orders[] = {
        {"the reading thread pauses", 3000000, {"KIT_FIRST_THREAD_PAUSES=2000"}},
        // A pause long enough for a ringful to pass meanwhile; a smaller
        // input, so that the digest's later pauses add up to little.
        {"the digest thread waits first, and pauses",
         1000000,
         {"KIT_THREAD_START_PAUSES=2000", "KIT_SECOND_THREAD_PAUSES=20000"}},
        {"the digest thread pauses", 3000000, {"KIT_SECOND_THREAD_PAUSES=2000"}},
        {"the digest thread waits with the latest news",
         400000,
         {"KIT_FIRST_THREAD_PAUSES_BEFORE_LOCK=10000", "KIT_FIRST_THREAD_PAUSES=5000",
          "KIT_SECOND_THREAD_PAUSES_BEFORE_LOCK=2000"}},
        {"the digest thread waits with the latest news, a piece more",
         400000 + 65536,
         {"KIT_FIRST_THREAD_PAUSES_BEFORE_LOCK=10000", "KIT_FIRST_THREAD_PAUSES=5000",
          "KIT_SECOND_THREAD_PAUSES_BEFORE_LOCK=2000"}},
    };
    std::mt19937 random(19);
    for (const auto &order : orders) {
        const std::string input = RandomText(random, order.bytes, kSourceAlphabet);
        const std::string expected = Md5Line(ReferenceNormalize(input));
        for (int round = 0; round < 2; round++) {
            Invocation how;
            how.argv = {CODEPRINT_PATH};
            how.input = input;
            how.processors = 2;
            how.faults = order.faults;
            how.faults.push_back("KIT_CLOCK_JUMPS=1");
            how.secondsLimit = 5;
            const Outcome run = RunProgram(how);
            EXPECT_EQ(run.status, 0) << order.what << ", round " << round
                                     << (run.status > 128 ? ": ended by a signal" : "");
            EXPECT_EQ(run.out, expected) << order.what << ", round " << round;
        }
    }
}

// What fails part-way stops the run with a message and status 1, and no
// fingerprint of part of the input: a read, before or after the digest
// moved to its own thread, or one of the thread calls, which are all
// checked.
TEST(Codeprint, FailuresEndTheRunWithAMessage) {
    const std::string large(4000000, 'x');
    const struct {
        const char *what;
        std::string stdinPath; // standard input, instead of `large`
        std::vector<std::string> faults;
        int processors;
        std::string message;
        std::vector<std::string> env = {};
    } cases[] = {
        {"a folder for input", "/", {}, 0, "read error: Is a directory"},
        {"a read fails within the first piece", "", {"KIT_READ_FAIL_AFTER=1000"}, 0, "read error: Input/output error"},
        {"a read fails after a piece", "", {"KIT_READ_FAIL_AFTER=65536"}, 0, "read error: Input/output error"},
        {"a read fails with two threads", "", {"KIT_READ_FAIL_AFTER=1310737"}, 2, "read error: Input/output error"},
        // The digest thread waits first, and reads the clock as it does.
        {"the clock cannot be read",
         "",
         {"KIT_FAIL_CLOCK=1", "KIT_THREAD_START_PAUSES=5000"},
         2,
         "clock_gettime: Invalid argument"},
        // The thread that could not be joined is left behind on purpose,
        // which ThreadSanitizer would report.
        {"the digest thread cannot be joined",
         "",
         {"KIT_FAIL_JOIN=1"},
         2,
         "pthread_join: Invalid argument",
         {"TSAN_OPTIONS=report_thread_leaks=0"}},
        {"the 3rd lock fails",
         "",
         {"KIT_FAIL_LOCK_AT=3"},
         2,
         "pthread_mutex_lock: Invalid argument",
         {"TSAN_OPTIONS=report_thread_leaks=0"}},
        {"the 50th lock fails",
         "",
         {"KIT_FAIL_LOCK_AT=50"},
         2,
         "pthread_mutex_lock: Invalid argument",
         {"TSAN_OPTIONS=report_thread_leaks=0"}},
        // Both threads fail at once, the reading thread's lock first; the
        // second failure must not be told, though the first takes its time
        // to end the process.
        {"both threads fail at once",
         "",
         {"KIT_FAIL_LOCK_AT=20", "KIT_FAILURES_MEET=1", "KIT_EXIT_PAUSES=300000"},
         2,
         "pthread_mutex_lock: Invalid argument",
         {"TSAN_OPTIONS=report_thread_leaks=0"}},
    };
    for (const auto &c : cases) {
        if (c.processors == 2 && !WhyNotTwoProcessors().empty())
            continue;
        Invocation how;
        how.argv = {CODEPRINT_PATH};
        how.stdinPath = c.stdinPath;
        how.input = c.stdinPath.empty() ? large : "";
        how.faults = c.faults;
        how.processors = c.processors;
        how.extraEnv = c.env;
        const Outcome run = RunProgram(how);
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_EQ(run.out, "") << c.what;
        EXPECT_EQ(run.err, kName + ": " + c.message + "\n") << c.what;
    }
    const std::string why = WhyNotTwoProcessors();
    if (!why.empty())
        GTEST_SKIP() << "the cases with two threads did not run: " << why;
}

// A read that a signal interrupts is tried again: it is no read error.
TEST(Codeprint, InterruptedReadsAreTriedAgain) {
    std::mt19937 random(23);
    const std::string input = RandomText(random, 1000000, kSourceAlphabet);
    // The first read, and one after the digest has moved to its own thread.
    for (const char *setting : {"KIT_READ_EINTR_AT=1", "KIT_READ_EINTR_AT=5"}) {
        Invocation how;
        how.argv = {CODEPRINT_PATH};
        how.input = input;
        how.faults = {setting};
        const Outcome run = RunProgram(how);
        EXPECT_EQ(run.status, 0) << setting;
        EXPECT_EQ(run.out, Md5Line(ReferenceNormalize(input))) << setting;
        EXPECT_EQ(run.err, "") << setting;
    }
}

// With a digest slower than the reading, the reading thread fills the ring
// and sleeps until half of it is free: once for several buffers, not once
// for each. The input is cut into pieces of 64 KiB, one per buffer.
TEST(Codeprint, ReadingThreadSleepsOnceForHalfTheRing) {
    const std::string why = WhyNotTwoProcessors();
    if (!why.empty())
        GTEST_SKIP() << why;
    std::mt19937 random(29);
    const std::string input = RandomText(random, 5000000, kSourceAlphabet);
    const size_t pieces = input.size() / (64 * 1024);
    Invocation how;
    how.argv = {CODEPRINT_PATH};
    how.input = input;
    how.processors = 2;
    how.faults = {"KIT_SECOND_THREAD_PAUSES=1000", "KIT_COUNT_SLEEPS=1"};
    const Outcome run = RunProgram(how);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, Md5Line(ReferenceNormalize(input)));
    int sleeps = -1;
    ASSERT_EQ(std::sscanf(run.err.c_str(), "fault shim: the first thread slept %d times", &sleeps), 1) << run.err;
    // Once for every four pieces, give or take a wake-up that comes early;
    // once for each is twice as many as the bound.
    EXPECT_LE(sleeps, static_cast<int>(pieces / 2)) << "for " << pieces << " pieces";
}

// A thread that waits for the other looks out for its news for a fraction
// of a millisecond, then sleeps: while the input stalls, the program costs
// next to no processor time. A look-out that reckoned with the wall clock,
// which may be stepped, or with seconds in the wrong units, or for longer,
// would spin through the stalls. Processor time is measured, not wall time.
TEST(Codeprint, WaitsCostLittleProcessorTime) {
    const std::string why = WhyNotTwoProcessors();
    if (!why.empty())
        GTEST_SKIP() << why;
    std::mt19937 random(31);
    const std::string start = RandomText(random, 300000, kSourceAlphabet);
    const std::string rest = RandomText(random, 100000, kSourceAlphabet);
    using std::chrono::milliseconds;
    const struct {
        const char *what;
        std::function<void(int fd)> feed;
        std::vector<std::string> faults;
    } stalls[] = {
        // Each wait starts just before a whole second of the monotonic
        // clock, and the wall clock is set back at each reading.
        {"two stalls of 1.5 s, the clocks stepped",
         [&](int fd) {
             for (int stall = 0; stall < 2; stall++) {
                 if (!WriteAll(fd, (stall == 0 ? start : rest).data(), (stall == 0 ? start : rest).size()))
                     return;
                 std::this_thread::sleep_for(milliseconds(1500));
             }
             WriteAll(fd, rest.data(), rest.size());
         },
         {"KIT_CLOCK_STEPS=1"}},
        {"100 pieces of 1 KB, 20 ms apart",
         [&](int fd) {
             if (!WriteAll(fd, start.data(), start.size()))
                 return;
             for (size_t sent = 0; sent < rest.size(); sent += 1000) {
                 if (!WriteAll(fd, rest.data() + sent, std::min<size_t>(1000, rest.size() - sent)))
                     return;
                 std::this_thread::sleep_for(milliseconds(20));
             }
         },
         {}},
    };
    const double bound = SlowedDown() ? 1.0 : 0.5;
    for (const auto &stall : stalls) {
        Invocation how;
        how.processors = 2;
        how.faults = stall.faults;
        const Outcome run = CodeprintFromPipe(stall.feed, how);
        EXPECT_EQ(run.status, 0) << stall.what;
        EXPECT_LT(run.cpuSeconds, bound) << stall.what << ", over " << run.seconds << " s";
    }
}

} // namespace
