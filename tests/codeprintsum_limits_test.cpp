// SPDX-License-Identifier: MIT
// codeprintsum right wherever it runs: whatever the limit on descriptors
// and the number of jobs, with standard input closed, on file systems whose
// reads come short or are interrupted, with one stream under two names,
// with long names behind a file that stalls, when thread starts fail, and
// with lines that are ready while the next one waits.
#include "codeprintsum_run.h"
#include "expected_fingerprint.h"
#include "folder.h"
#include "reference_normalizer.h"
#include "run_program.h"
#include "test_text.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::string_literals;

// The line that codeprintsum prints for a file of this content.
std::string Line(const std::string &content, const std::string &name) {
    return ExpectedFingerprint(content) + "  " + name + "\n";
}

// Writes `text` to a FIFO once a reader has it open, waiting up to ten
// seconds for one.
void WriteWhenRead(const std::string &fifo, const std::string &text) {
    int fd = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && errno == ENXIO &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (fd < 0)
        return;
    fcntl(fd, F_SETFL, 0);
    WriteAll(fd, text.data(), text.size());
    close(fd);
}

// A feed for standard input that waits first, so that the run meets a
// stalled stream before anything else.
std::function<void(int)> AfterAPause(const std::string &input) {
    return [input](int fd) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        WriteAll(fd, input.data(), input.size());
    };
}

// Every file gets its line, in its place, whatever the jobs and however
// few descriptors the process may open: fewer threads run, and large files
// are read whole rather than wait in a lane.
TEST(CodeprintsumLimits, EveryFileWhateverTheDescriptors) {
    std::mt19937 random(101);
    const Folder folder;
    const std::string large = RandomText(random, 150000, kSourceAlphabet);
    folder.Write("large.c", large);
    std::vector<std::string> names;
    std::string expected;
    for (int i = 0; i < 120; i++) {
        std::string name = "l" + std::to_string(i) + ".c", content = large;
        if (i % 3 == 2) {
            name = "s" + std::to_string(i) + ".c";
            content = RandomText(random, random() % 5000, kSourceAlphabet);
            folder.Write(name, content);
        } else {
            ASSERT_EQ(symlink("large.c", (folder.path() + "/" + name).c_str()), 0);
        }
        names.push_back(name);
        expected += Line(content, name);
    }
    const struct { int jobs, limit; } runs[] = {{64, 32}, {256, 64}, {8, 16}, {3, 12}};
    for (const auto &r : runs) {
        const std::string what = "-j" + std::to_string(r.jobs) + ", at most " + std::to_string(r.limit) + " open";
        std::vector<std::string> args = {Jobs(r.jobs)};
        args.insert(args.end(), names.begin(), names.end());
        Invocation how = CodeprintsumIn(folder, args);
        how.fileLimit = r.limit;
        const Outcome run = RunProgram(how);
        EXPECT_EQ(run.err, "") << what;
        EXPECT_EQ(run.status, 0) << what;
        EXPECT_EQ(run.out, expected) << what;
    }
}

// The descriptors kept back hold the list that is checked and those that
// a library may open on its own: with the lanes holding every other, and
// a library that takes three once the list is open, every listed file is
// read. Were the list not kept back, a listed file could not be opened.
TEST(CodeprintsumLimits, WhatIsKeptBackHoldsTheListAndALibrarysOwn) {
    std::mt19937 random(102);
    const Folder folder;
    const std::string large = RandomText(random, 150000, kSourceAlphabet);
    folder.Write("large.c", large);
    std::string list;
    for (int i = 0; i < 40; i++) {
        const std::string name = "l" + std::to_string(i) + ".c";
        ASSERT_EQ(symlink("large.c", (folder.path() + "/" + name).c_str()), 0);
        list += Line(large, name);
    }
    folder.Write("sums", list);
    // One thread, whose files wait in its lanes, each holding a descriptor.
    Invocation how = CodeprintsumIn(folder, {"-j1", "-c", "--quiet", "sums"});
    how.fileLimit = 12;
    how.faults = {"KIT_LIBRARY_OPENS_AT=sums", "KIT_LIBRARY_DESCRIPTORS=3"};
    const Outcome run = RunProgram(how);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 0);
}

// With standard input closed, no file that the run opens stands in for
// it: "-" cannot be read, and says so, wherever it stands.
TEST(CodeprintsumLimits, NoFileStandsInForAClosedStandardInput) {
    std::mt19937 random(103);
    const Folder folder;
    const std::string big = RandomText(random, 300000, kSourceAlphabet);
    folder.Write("big.c", big);
    folder.Write("plain", "int x;");
    const std::string plain = Line("int x;", "plain");
    const struct {
        const char *what;
        std::vector<std::string> args;
        std::string out, err;
    } cases[] = {
        {"among files",
         {Jobs(3), "big.c", "plain", "plain", "-", "plain"},
         Line(big, "big.c") + plain + plain + plain,
         "-: Bad file descriptor\n"},
        {"alone", {}, "", "-: Bad file descriptor\n"},
        {"names on standard input", {"--files0-from=-"}, "", "-: read error: Bad file descriptor\n"},
        {"a list on standard input", {"-c"}, "", "'standard input': read error: Bad file descriptor\n"},
        {"its normalized text", {"--normalized", "plain", "-"}, "int x;", "-: Bad file descriptor\n"},
    };
    for (const auto &c : cases) {
        Invocation how = CodeprintsumIn(folder, c.args);
        how.closeStdin = true;
        const Outcome run = RunProgram(how);
        EXPECT_EQ(run.out, c.out) << c.what;
        EXPECT_EQ(run.err, kName + ": " + c.err) << c.what;
        EXPECT_EQ(run.status, 1) << c.what;
    }
}

// A file ends where a read gives nothing: reads that give less than asked
// for, anywhere in a file, and reads that a signal interrupts, in every
// mode; where the file system's sizes may be wrong (FUSE says a page), the
// size is not taken for the end.
TEST(CodeprintsumLimits, AFileEndsWhereAReadGivesNothing) {
    std::mt19937 random(107);
    const Folder folder;
    std::vector<std::string> names;
    std::string lines, checked, normalized, names0;
    for (std::size_t size : {0, 999, 1000, 1001, 4096, 5000, 70000, 300000}) {
        const std::string name = "f" + std::to_string(size) + ".c";
        const std::string content = RandomText(random, size, kSourceAlphabet);
        folder.Write(name, content);
        names.push_back(name);
        lines += Line(content, name);
        checked += name + ": OK\n";
        normalized += ReferenceNormalize(content);
        names0 += name + '\0';
    }
    folder.Write("sums", lines);
    folder.Write("names", names0);
    const struct {
        const char *what;
        std::vector<std::string> faults;
    } faults[] = {
        {"reads cut short", {"KIT_READ_SHORT=1000"}},
        {"reads of a page where sizes may be wrong",
         {"KIT_READ_SHORT=4096", "KIT_STAT_SIZE=4096", "KIT_STATFS_TYPE=0x65735546"}},
        {"reads interrupted", {"KIT_READ_EINTR_EVERY=2"}},
    };
    const struct {
        const char *what;
        std::vector<std::string> args;
        std::string out;
    } modes[] = {
        {"one job", {"-j1"}, lines},
        {"two jobs", {Jobs(2)}, lines},
        {"names from a file", {"--files0-from=names"}, lines},
        {"a check", {"-c", "sums"}, checked},
        {"the normalized text", {"--normalized"}, normalized},
    };
    for (const auto &fault : faults)
        for (const auto &mode : modes) {
            std::vector<std::string> args = mode.args;
            if (mode.args[0] != "-c" && mode.args[0] != "--files0-from=names")
                args.insert(args.end(), names.begin(), names.end());
            Invocation how = CodeprintsumIn(folder, args);
            how.faults = fault.faults;
            const Outcome run = RunProgram(how);
            const std::string what = std::string(fault.what) + ", " + mode.what;
            EXPECT_EQ(run.err, "") << what;
            EXPECT_EQ(run.status, 0) << what;
            EXPECT_EQ(run.out, mode.out) << what;
        }
}

// One stream under two names is read by one thread at a time, in the
// order of the input, as with one job: the first name reads it to its
// end, the second finds it ended. Standard input as "-" and /dev/stdin
// from a pipe that stalls, and a FIFO named twice.
TEST(CodeprintsumLimits, StreamsAreReadOneAtATimeInOrder) {
    std::mt19937 random(109);
    const Folder folder;
    folder.Write("a.c", "a b");
    const std::string ab = Line("a b", "a.c");
    const std::string input = RandomText(random, 2000000, kSourceAlphabet);
    const std::string fromPipe = ExpectedFingerprint(input), ended = ExpectedFingerprint("");
    folder.Write("list", fromPipe + "  -\n" + ended + "  /dev/stdin\n" + ended + "  -\n");
    struct Case {
        const char *what;
        std::vector<std::string> args;
        std::string out;
    };
    std::vector<Case> cases = {
        {"- twice", {Jobs(4), "-", "a.c", "-"}, Line(input, "-") + ab + Line("", "-")},
    };
    // Where /dev/stdin is to be had (not in every build root).
    struct stat devStdin;
    if (stat("/dev/stdin", &devStdin) == 0) {
        cases.push_back({"- and /dev/stdin", {Jobs(4), "-", "/dev/stdin"}, Line(input, "-") + Line("", "/dev/stdin")});
        cases.push_back({"/dev/stdin first",
                         {Jobs(4), "a.c", "/dev/stdin", "a.c", "-"},
                         ab + Line(input, "/dev/stdin") + ab + Line("", "-")});
        cases.push_back({"a list naming both", {"-c", Jobs(4), "list"}, "-: OK\n/dev/stdin: OK\n-: OK\n"});
    }
    for (const Case &c : cases) {
        const Outcome run = RunProgramFedByPipe(CodeprintsumIn(folder, c.args), [&](int fd) {
            // In pieces, so that a second reader would find some of it.
            for (std::size_t at = 0; at < input.size(); at += 65536) {
                WriteAll(fd, input.data() + at, std::min<std::size_t>(65536, input.size() - at));
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
        });
        EXPECT_EQ(run.err, "") << c.what;
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(run.out, c.out) << c.what;
    }

    // A FIFO named twice: the first name reads all that the writer wrote,
    // and the second waits for a writer of its own, as with one job (the
    // run is stopped there).
    const std::string fifo = folder.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string written = RandomText(random, 300000, kSourceAlphabet);
    std::thread writer(WriteWhenRead, fifo, written);
    Invocation how = CodeprintsumIn(folder, {Jobs(4), "fifo", "a.c", "fifo"});
    how.secondsLimit = 1;
    const Outcome run = RunProgram(how);
    writer.join();
    EXPECT_EQ(run.status, 128 + SIGALRM);
    EXPECT_EQ(run.out, Line(written, "fifo") + ab);
    if (!ThreadsMayStart())
        GTEST_SKIP() << kOneThreadOnly;
}

// The lines ready are written while the next one waits, here for a FIFO
// that no one writes: a run that is stopped then has given them. Nothing
// in this depends on what the output is, so a terminal gets them as the
// pipe here does.
TEST(CodeprintsumLimits, ReadyLinesAreOutWhileTheNextWaits) {
    const Folder folder;
    folder.Write("empty.c", "");
    folder.Write("sp ace.c", "a b");
    ASSERT_EQ(mkfifo((folder.path() + "/fifo").c_str(), 0600), 0);
    for (int jobs : {1, 2}) {
        Invocation how = CodeprintsumIn(folder, {Jobs(jobs), "empty.c", "sp ace.c", "fifo"});
        how.secondsLimit = 1;
        const Outcome run = RunProgram(how);
        EXPECT_EQ(run.status, 128 + SIGALRM) << Jobs(jobs);
        EXPECT_EQ(run.out, Line("", "empty.c") + Line("a b", "sp ace.c")) << Jobs(jobs);
    }
}

// The ring fills while its first job stalls: the thread that adds jobs
// waits for room, and every line comes right and in order. A ring of 2048
// slots at two jobs, and 3000 names.
TEST(CodeprintsumLimits, AFullRingWaitsForRoom) {
    const Folder folder;
    std::vector<std::string> args = {Jobs(2), "-"};
    const std::string input = "int stalled;";
    std::string expected = Line(input, "-");
    for (int i = 0; i < 3000; i++) {
        const std::string name = "e" + std::to_string(i);
        const std::string content = i % 500 == 0 ? "int x;" : "";
        folder.Write(name, content);
        args.push_back(name);
        expected += Line(content, name);
    }
    const Outcome run = RunProgramFedByPipe(CodeprintsumIn(folder, args), AfterAPause(input));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected);
}

// Memory stays small whatever the names and the jobs: long names behind a
// first entry that stalls are held up to a budget in bytes, a thread's
// buffers are touched only as its files need them, and a name too long
// for any file is passed over, not held. Measured against the same run
// with short names, so that what a sanitizer or an emulator adds of its
// own cancels out (a sanitizer also keeps what is freed: there the bounds
// are left out).
TEST(CodeprintsumLimits, MemoryStaysSmallWhateverTheNamesAndJobs) {
    const Folder folder;
    folder.Write("a.c", "a b");
    // Names that cannot be found, which --ignore-missing passes over. Made
    // and let go of before any run: the child that is to run the program
    // is counted with what this process holds when it is forked.
    const std::string empty = ExpectedFingerprint("");
    {
        std::string longNames = empty + "  -\n", shortNames = empty + "  -\n", component;
        for (int i = 0; i < 400; i++)
            component += "directory/";
        for (int i = 0; i < 20000; i++) {
            longNames += empty + "  none" + std::to_string(i) + "/" + component + "\n";
            shortNames += empty + "  none" + std::to_string(i) + "\n";
        }
        folder.Write("long", longNames);
        folder.Write("short", shortNames);
    }
    const auto peak = [&](const std::vector<std::string> &args) {
        const Outcome run = RunProgramFedByPipe(CodeprintsumIn(folder, args), AfterAPause(""));
        EXPECT_EQ(run.status, 0) << args.back();
        EXPECT_EQ(run.out, "") << args.back();
        return run.peakKiB;
    };
    for (int jobs : {2, 16}) {
        const long grew = peak({"-c", Jobs(jobs), "--status", "--ignore-missing", "long"}) -
                          peak({"-c", Jobs(jobs), "--status", "--ignore-missing", "short"});
        if (!Sanitized()) {
            EXPECT_LT(grew, 16 * 1024) << "KiB more for long names at " << Jobs(jobs);
        }
    }

    // Threads that have no large file to read touch little of their
    // buffers, which are three mebibytes a thread: less than one a thread
    // in all, an emulator's own for each thread (a third of one under
    // qemu-user) included.
    const Outcome one = Codeprintsum(folder, {"-j1", "a.c"});
    const Outcome many = Codeprintsum(folder, {Jobs(256), "a.c"});
    EXPECT_EQ(many.out, one.out);
    if (!Sanitized()) {
        EXPECT_LT(many.peakKiB - one.peakKiB, 256 * 1024) << "KiB more at " << Jobs(256);
    }

    // A name of 40 MB, and a line as long, passed over.
    {
        const std::string huge(40 * 1000 * 1000, 'n');
        folder.Write("names", huge + "\0a.c\0"s);
        folder.Write("sums", empty + "  " + huge + "\n" + Line("a b", "a.c"));
    }
    const Outcome names = Codeprintsum(folder, {"--files0-from=names"});
    EXPECT_EQ(names.out, Line("a b", "a.c"));
    EXPECT_EQ(names.err, kName + ": names:1: File name too long\n");
    const Outcome sums = Codeprintsum(folder, {"-c", "sums"});
    EXPECT_EQ(sums.out, "a.c: OK\n");
    EXPECT_EQ(sums.err, kName + ": WARNING: 1 line is improperly formatted\n");
    if (!Sanitized()) {
        EXPECT_LT(names.peakKiB - one.peakKiB, 16 * 1024) << "KiB more for a long name";
        EXPECT_LT(sums.peakKiB - one.peakKiB, 16 * 1024) << "KiB more for a long line";
    }
}

// A thread that cannot start leaves its jobs to the others, or to the
// thread that reads the names: every line, never a hang.
TEST(CodeprintsumLimits, ThreadsThatCannotStartLeaveNoJobUndone) {
    std::mt19937 random(113);
    const Folder folder;
    const std::string large = RandomText(random, 400000, kSourceAlphabet);
    folder.Write("a.c", "a b");
    folder.Write("large.c", large);
    Invocation how = CodeprintsumIn(folder, {Jobs(2), "a.c", "large.c", "a.c"});
    how.faults = {"KIT_FAIL_THREAD_START=1"};
    const Outcome run = RunProgram(how);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, Line("a b", "a.c") + Line(large, "large.c") + Line("a b", "a.c"));
}

// By default a run fingerprints on as many threads as the processors that
// it may use.
TEST(CodeprintsumLimits, DefaultJobsAreTheProcessors) {
    if (!ThreadsMayStart())
        GTEST_SKIP() << kOneThreadOnly;
    const Folder folder;
    folder.Write("a.c", "a b");
    for (int processors : {1, 2}) {
        Invocation how = CodeprintsumIn(folder, {"a.c", "a.c"});
        how.processors = processors;
        how.faults = {"KIT_TELL_THREAD_START=1"};
        const Outcome run = RunProgram(how);
        EXPECT_EQ(run.out, Line("a b", "a.c") + Line("a b", "a.c"));
        const std::string told = "fault shim: thread started\n";
        std::string expected;
        for (int i = 0; processors > 1 && i < processors; i++)
            expected += told;
        EXPECT_EQ(run.err, expected) << processors << " processors";
    }
}

} // namespace
