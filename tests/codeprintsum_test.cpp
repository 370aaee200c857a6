// SPDX-License-Identifier: MIT
// codeprintsum, run as a program: codeprint's fingerprint of each file,
// whatever the number of threads, in md5sum's lines; the names from a file;
// the check of a list, with md5sum's words and statuses; its refusals and
// failures.
#include "codeprintsum_run.h"
#include "expected_fingerprint.h"
#include "folder.h"
#include "reference_normalizer.h"
#include "run_program.h"
#include "test_text.h"
#include "token_text_of.h"
#include "write_errors.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// Files of every size that matters: empty, around a block, a read and the
// size at which a digest thread may start, and many of random sizes, of
// text shaped like source.
std::map<std::string, std::string> VariedFiles(std::mt19937 &random, int count) {
    std::map<std::string, std::string> files;
    const size_t sizes[] = {0, 1, 63, 64, 65, 4096, 65535, 65536, 65537, 131071, 131072, 131073, 700000};
    int i = 0;
    for (size_t size : sizes)
        files["f" + std::to_string(i++) + ".c"] = RandomText(random, size, kSourceAlphabet);
    while (i < count)
        files["src/f" + std::to_string(i++) + ".c"] = RandomText(random, random() % 20000, kSourceAlphabet);
    return files;
}

// The fingerprint of each file, as codeprint prints it, for every number of
// jobs: the same bytes whatever the threads, in the order of the operands.
TEST(Codeprintsum, FingerprintsAreCodeprintsWhateverTheJobs) {
    std::mt19937 random(41);
    const Folder folder;
    const auto files = VariedFiles(random, 150);
    std::vector<std::string> names;
    std::string expected;
    for (const auto &[name, content] : files) {
        folder.Write(name, content);
        names.push_back(name);
        expected += ExpectedFingerprint(content) + "  " + name + "\n";
    }
    // Operands in another order than the map's, so that the output's order
    // is the operands'.
    std::reverse(names.begin(), names.end());
    std::string reversed;
    for (const std::string &name : names)
        reversed += ExpectedFingerprint(files.at(name)) + "  " + name + "\n";
    for (int jobs : {1, 2, 3, 8, 0}) {
        std::vector<std::string> args = names;
        const std::string what = jobs ? Jobs(jobs) : "default jobs";
        if (jobs)
            args.insert(args.begin(), Jobs(jobs));
        const Outcome run = Codeprintsum(folder, args);
        EXPECT_EQ(run.status, 0) << what;
        EXPECT_EQ(run.err, "") << what;
        EXPECT_EQ(run.out, reversed) << what;
    }
    ASSERT_FALSE(expected.empty());
    if (!ThreadsMayStart())
        GTEST_SKIP() << kOneThreadOnly;
}

// The samples and random inputs made mostly of the bytes that steer the
// automaton, each the fingerprint that codeprint prints.
TEST(Codeprintsum, RandomInputsAndSamplesMatchCodeprint) {
    std::mt19937 random(43);
    const Folder folder;
    std::vector<std::string> args = {Jobs(2)};
    std::string expected;
    for (int i = 0; i < 300; i++) {
        const std::string content = RandomText(random, random() % 3000, kSteeringAlphabet);
        const std::string name = "r" + std::to_string(i);
        folder.Write(name, content);
        args.push_back(name);
        expected += ExpectedFingerprint(content) + "  " + name + "\n";
    }
    for (const auto &entry : fs::directory_iterator(SAMPLES_DIR)) {
        args.push_back(entry.path().string());
        expected += ExpectedFingerprint(ReadFile(entry.path().string())) + "  " + entry.path().string() + "\n";
    }
    const Outcome run = Codeprintsum(folder, args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected);
}

// Lines as md5sum writes them: text or binary mode, tagged, NUL-ended; a
// name with a backslash, a line feed or a carriage return escaped, and its
// line marked by a backslash in front.
TEST(Codeprintsum, LinesAsMd5sumWritesThem) {
    const Folder folder;
    const std::string source = "int x; // y\n";
    const std::string hex = ExpectedFingerprint(source);
    for (const char *name : {"a b", "back\\slash", "line\nfeed", "carriage\rreturn", "*star"})
        folder.Write(name, source);
    const std::vector<std::string> names = {"a b", "back\\slash", "line\nfeed", "carriage\rreturn", "*star"};
    const struct {
        const char *what;
        std::vector<std::string> options;
        std::string out;
    } styles[] = {
        {"text mode",
         {},
         hex + "  a b\n\\" + hex + "  back\\\\slash\n\\" + hex + "  line\\nfeed\n\\" + hex + "  carriage\\rreturn\n" +
             hex + "  *star\n"},
        {"binary mode",
         {"-b"},
         hex + " *a b\n\\" + hex + " *back\\\\slash\n\\" + hex + " *line\\nfeed\n\\" + hex + " *carriage\\rreturn\n" +
             hex + " **star\n"},
        {"tagged",
         {"--tag"},
         "CODEPRINT (a b) = " + hex + "\n\\CODEPRINT (back\\\\slash) = " + hex + "\n\\CODEPRINT (line\\nfeed) = " +
             hex + "\n\\CODEPRINT (carriage\\rreturn) = " + hex + "\nCODEPRINT (*star) = " + hex + "\n"},
        {"NUL-ended",
         {"-z"},
         hex + "  a b\0"s + hex + "  back\\slash\0"s + hex + "  line\nfeed\0"s + hex + "  carriage\rreturn\0"s + hex +
             "  *star\0"s},
        // md5sum refuses only -t after --tag.
        {"tagged after text mode",
         {"-t", "--tag"},
         "CODEPRINT (a b) = " + hex + "\n\\CODEPRINT (back\\\\slash) = " + hex + "\n\\CODEPRINT (line\\nfeed) = " +
             hex + "\n\\CODEPRINT (carriage\\rreturn) = " + hex + "\nCODEPRINT (*star) = " + hex + "\n"},
        {"the most jobs",
         {Jobs(256)},
         hex + "  a b\n\\" + hex + "  back\\\\slash\n\\" + hex + "  line\\nfeed\n\\" + hex + "  carriage\\rreturn\n" +
             hex + "  *star\n"},
        {"NUL-ended and tagged",
         {"-z", "--tag"},
         "CODEPRINT (a b) = " + hex + "\0CODEPRINT (back\\slash) = "s + hex + "\0CODEPRINT (line\nfeed) = "s + hex +
             "\0CODEPRINT (carriage\rreturn) = "s + hex + "\0CODEPRINT (*star) = "s + hex + "\0"s},
    };
    for (const auto &style : styles) {
        std::vector<std::string> args = style.options;
        args.insert(args.end(), names.begin(), names.end());
        const Outcome run = Codeprintsum(folder, args);
        EXPECT_EQ(run.status, 0) << style.what;
        EXPECT_EQ(run.out, style.out) << style.what;
    }
}

// No file, or "-", is standard input, named "-".
TEST(Codeprintsum, StandardInputIsNamedDash) {
    const Folder folder;
    folder.Write("a.c", "a /* c */ b");
    const std::string input = "int main() { return 0; }\n";
    const std::string line = ExpectedFingerprint(input) + "  -\n";
    EXPECT_EQ(Codeprintsum(folder, {}, input).out, line);
    EXPECT_EQ(Codeprintsum(folder, {"-"}, input).out, line);
    // Read once, in its place among the files; a second time it is empty.
    EXPECT_EQ(Codeprintsum(folder, {Jobs(4), "a.c", "-", "a.c", "-"}, input).out,
              "0cc9cd4dd26c5137b675a0d819cb9ab0  a.c\n" + line + "0cc9cd4dd26c5137b675a0d819cb9ab0  a.c\n" +
                  "d41d8cd98f00b204e9800998ecf8427e  -\n");
}

// A file that cannot be opened or read gets a message on standard error,
// its name quoted as coreutils quotes it, and no line; the run goes on with
// the next file, and ends with status 1.
TEST(Codeprintsum, UnreadableFilesAreToldAndSkipped) {
    const Folder folder;
    folder.Write("a.c", "a b");
    folder.Write("dir/x.c", "x");
    Invocation how;
    how.argv = {CODEPRINTSUM_PATH, Jobs(2), "missing", "a.c", "dir", "no such file", "-", "a.c"};
    how.directory = folder.path();
    // Standard input fails part-way.
    how.input = std::string(100000, 'x');
    how.faults = {"KIT_READ_FAIL_AFTER=70000"};
    const Outcome run = RunProgram(how);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "0cc9cd4dd26c5137b675a0d819cb9ab0  a.c\n0cc9cd4dd26c5137b675a0d819cb9ab0  a.c\n");
    EXPECT_EQ(run.err, kName + ": missing: No such file or directory\n" + kName + ": dir: Is a directory\n" + kName +
                           ": 'no such file': No such file or directory\n" + kName + ": -: Input/output error\n");
}

// A large file with no other beside it is read again from its start and
// fingerprinted whole, alone or with only small files before it.
TEST(Codeprintsum, ALargeFileAlone) {
    std::mt19937 random(83);
    const Folder folder;
    const std::string large = RandomText(random, 100000, kSourceAlphabet);
    folder.Write("large.c", large);
    folder.Write("a.c", "a b");
    const std::string line = ExpectedFingerprint(large) + "  large.c\n";
    folder.Write("sums", line);
    for (const std::string &jobs : {Jobs(1), Jobs(2)}) {
        EXPECT_EQ(Codeprintsum(folder, {jobs, "large.c"}).out, line) << jobs;
        EXPECT_EQ(Codeprintsum(folder, {jobs, "a.c", "large.c"}).out, "0cc9cd4dd26c5137b675a0d819cb9ab0  a.c\n" + line)
            << jobs;
        EXPECT_EQ(Codeprintsum(folder, {jobs, "-c", "sums"}).out, "large.c: OK\n") << jobs;
    }
}

// The reason that a message gives is the failure's own, whatever quoting
// the name did meanwhile (which may set errno, in a UTF-8 locale, for a
// byte that is no character).
TEST(Codeprintsum, ReasonsAreTheFailuresOwn) {
    const Folder folder;
    folder.Write("d\xffir/x", "");
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--files0-from=d\xffir"}, "'d'$'\\377''ir': read error: Is a directory"},
        {{"-c", "d\xffir"}, "'d'$'\\377''ir': read error: Is a directory"},
        {{"--files0-from=n\xffo"}, "cannot open 'n'$'\\377''o' for reading: No such file or directory"},
        {{"-c", "n\xffo"}, "'n'$'\\377''o': No such file or directory"},
        {{"n\xffo"}, "'n'$'\\377''o': No such file or directory"},
        {{"d\xffir"}, "'d'$'\\377''ir': Is a directory"},
    };
    for (const auto &c : cases) {
        Invocation how = CodeprintsumIn(folder, c.args);
        how.extraEnv = {"LC_ALL=C.UTF-8"};
        const Outcome run = RunProgram(how);
        EXPECT_EQ(run.err, kName + ": " + c.err + "\n") << c.args.back();
        EXPECT_EQ(run.status, 1) << c.args.back();
    }
}

// A file whose read fails part-way, while other files share the lanes
// with it: its message, and no line; every other file's line, right and in
// its place.
TEST(Codeprintsum, AFileThatFailsPartWayAmongOthers) {
    std::mt19937 random(79);
    const Folder folder;
    std::vector<std::string> names;
    std::string expected;
    for (int i = 0; i < 60; i++) {
        const std::string name = i == 30 ? "large.c" : "f" + std::to_string(i) + ".c";
        const std::string content = RandomText(random, i == 30 ? 400000 : random() % 9000, kSourceAlphabet);
        folder.Write(name, content);
        names.push_back(name);
        if (i != 30)
            expected += ExpectedFingerprint(content) + "  " + name + "\n";
    }
    for (int jobs : {1, 2}) {
        Invocation how;
        how.argv = {CODEPRINTSUM_PATH, Jobs(jobs)};
        how.argv.insert(how.argv.end(), names.begin(), names.end());
        how.directory = folder.path();
        how.faults = {"KIT_READ_FAIL_FILE=large.c", "KIT_READ_FAIL_AFTER=150000"};
        const Outcome run = RunProgram(how);
        EXPECT_EQ(run.status, 1) << Jobs(jobs);
        EXPECT_EQ(run.out, expected) << Jobs(jobs);
        EXPECT_EQ(run.err, kName + ": large.c: Input/output error\n") << Jobs(jobs);
    }
}

// A name that opens standard input, however it is spelled, is refused
// like - where standard input holds the names or the list, whether it is
// a pipe or a file: read, it would take the names or lines after it. The
// others go on.
TEST(Codeprintsum, StandardInputNamedInItsOwnList) {
    const Folder folder;
    folder.Write("a.c", "a b");
    const std::string ab = "0cc9cd4dd26c5137b675a0d819cb9ab0";
    std::string names, lines;
    for (int i = 0; i < 2000; i++)
        names += "a.c\0"s + (i == 1000 ? "/dev/stdin\0/proc/self/fd/0\0"s : ""s);
    for (int i = 0; i < 2000; i++)
        lines += ab + "  a.c\n";
    folder.Write("names", names);
    const std::string refused = ": when reading file names from standard input, no file name of ";
    const std::string expectedErr = kName + refused + "'/dev/stdin' allowed: it is standard input\n" + kName + refused +
                                    "'/proc/self/fd/0' allowed: it is standard input\n";
    const Outcome fromPipe = Codeprintsum(folder, {"--files0-from=-"}, names);
    EXPECT_EQ(fromPipe.status, 1);
    EXPECT_EQ(fromPipe.out, lines);
    EXPECT_EQ(fromPipe.err, expectedErr);
    Invocation fromFile = CodeprintsumIn(folder, {"--files0-from=-"});
    fromFile.stdinPath = folder.path() + "/names";
    const Outcome run = RunProgram(fromFile);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, lines);
    EXPECT_EQ(run.err, expectedErr);
    // Named as an operand, standard input is read as one.
    EXPECT_EQ(Codeprintsum(folder, {"/dev/stdin"}, "a b").out, ab + "  /dev/stdin\n");

    const Outcome checked = Codeprintsum(folder, {"-c"}, ab + "  a.c\n" + ab + "  /dev/stdin\n" + ab + "  a.c\n");
    EXPECT_EQ(checked.status, 1);
    EXPECT_EQ(checked.out, "a.c: OK\n/dev/stdin: FAILED open or read\na.c: OK\n");
    EXPECT_EQ(checked.err, kName + ": /dev/stdin: is standard input, which holds the list\n" + kName +
                               ": WARNING: 1 listed file could not be read\n");
}

// The NUL-separated names of a file, or of standard input, one run for a
// tree of any size and any names; what names no file is refused in its
// place, and the run goes on.
TEST(Codeprintsum, NamesFromAFile) {
    const Folder folder;
    folder.Write("a.c", "a b");
    folder.Write("line\nfeed.c", "a b");
    const std::string ab = "0cc9cd4dd26c5137b675a0d819cb9ab0";
    folder.Write("names", "a.c\0line\nfeed.c\0\0a.c"s);
    const Outcome fromFile = Codeprintsum(folder, {"--files0-from=names"});
    EXPECT_EQ(fromFile.status, 1);
    EXPECT_EQ(fromFile.out, ab + "  a.c\n\\" + ab + "  line\\nfeed.c\n" + ab + "  a.c\n");
    EXPECT_EQ(fromFile.err, kName + ": names:3: invalid zero-length file name\n");

    const Outcome fromStdin = Codeprintsum(folder, {"--files0-from=-"}, "a.c\0-\0a.c\0"s);
    EXPECT_EQ(fromStdin.status, 1);
    EXPECT_EQ(fromStdin.out, ab + "  a.c\n" + ab + "  a.c\n");
    EXPECT_EQ(fromStdin.err, kName + ": when reading file names from standard input, no file name of '-' allowed\n");

    const Outcome none = Codeprintsum(folder, {"--files0-from=nothing here"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, kName + ": cannot open 'nothing here' for reading: No such file or directory\n");

    const Outcome empty = Codeprintsum(folder, {"--files0-from=-"}, "");
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "");

    // A names file may name standard input.
    folder.Write("with dash", "a.c\0-\0"s);
    const Outcome dash = Codeprintsum(folder, {"--files0-from=with dash"}, "a /* c */ b");
    EXPECT_EQ(dash.status, 0);
    EXPECT_EQ(dash.out, ab + "  a.c\n" + ab + "  -\n");

    // Names whose read fails part-way fail the run after the names read;
    // a read that a signal interrupts is read again.
    Invocation failing = CodeprintsumIn(folder, {"--files0-from=-"});
    failing.input = "a.c\0a.c\0"s;
    failing.faults = {"KIT_READ_FAIL_AFTER=1"};
    const Outcome failed = RunProgram(failing);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, ab + "  a.c\n" + ab + "  a.c\n");
    EXPECT_EQ(failed.err, kName + ": -: read error: Input/output error\n");
    failing.faults = {"KIT_READ_EINTR_AT=1"};
    const Outcome interrupted = RunProgram(failing);
    EXPECT_EQ(interrupted.status, 0);
    EXPECT_EQ(interrupted.out, ab + "  a.c\n" + ab + "  a.c\n");
    EXPECT_EQ(interrupted.err, "");
}

struct CheckCase {
    const char *what;
    std::string list;
    std::vector<std::string> options;
    std::string out;
    std::string err; // each line after "<program>: "
    int status;
};

// Prefixes each line of `lines` with the program's name, as its messages
// start.
std::string Messages(const std::string &lines) {
    std::string err;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);)
        err += kName + ": " + line + "\n";
    return err;
}

// --check, as md5sum checks: its words on standard output and standard
// error, its counts and plural forms, its order, and its statuses, with
// every option that changes them.
TEST(Codeprintsum, ChecksListsAsMd5sumChecksThem) {
    const Folder folder;
    folder.Write("a.c", "a b");
    folder.Write("b.c", "a/* c */b");
    folder.Write("line\nfeed.c", "a b");
    folder.Write("dir/x", "");
    const std::string a = "0cc9cd4dd26c5137b675a0d819cb9ab0";
    const std::string b = "187ef4436122d1cc2f40dc2b92f0eba0";
    const std::string wrong = "00000000000000000000000000000000";
    const std::string good = a + "  a.c\n" + b + "  b.c\n";
    const CheckCase cases[] = {
        {"all verify", good, {}, "a.c: OK\nb.c: OK\n", "", 0},
        {"tagged, binary and escaped lines",
         "CODEPRINT (a.c) = " + a + "\n" + b + " *b.c\n\\" + a + "  line\\nfeed.c\n",
         {},
         "a.c: OK\nb.c: OK\n\\line\\nfeed.c: OK\n",
         "",
         0},
        {"digits in upper case", "0CC9CD4DD26C5137B675A0D819CB9AB0  a.c\n", {}, "a.c: OK\n", "", 0},
        {"comments, empty lines and line ends with carriage returns",
         "# made by codeprintsum\n\n" + a + "  a.c\r\n\r\n" + b + "  b.c\r\n",
         {},
         "a.c: OK\nb.c: OK\n",
         "",
         0},
        {"the last line without its line end", a + "  a.c", {}, "a.c: OK\n", "", 0},
        {"one mismatch",
         wrong + "  a.c\n" + b + "  b.c\n",
         {},
         "a.c: FAILED\nb.c: OK\n",
         "WARNING: 1 computed checksum did NOT match\n",
         1},
        {"two mismatches",
         wrong + "  a.c\n" + wrong + "  b.c\n",
         {},
         "a.c: FAILED\nb.c: FAILED\n",
         "WARNING: 2 computed checksums did NOT match\n",
         1},
        {"unreadable files",
         a + "  gone.c\n" + a + "  dir\n" + good,
         {},
         "gone.c: FAILED open or read\ndir: FAILED open or read\na.c: OK\nb.c: OK\n",
         "gone.c: No such file or directory\ndir: Is a directory\nWARNING: 2 listed files could not be read\n",
         1},
        {"improperly formatted lines",
         "garbage\n" + good + "MD5 (a.c) = " + a + "\n",
         {},
         "a.c: OK\nb.c: OK\n",
         "WARNING: 2 lines are improperly formatted\n",
         0},
        {"every kind at once",
         "junk\n" + wrong + "  a.c\n" + a + "  gone.c\n" + b + "  b.c\n",
         {},
         "a.c: FAILED\ngone.c: FAILED open or read\nb.c: OK\n",
         "gone.c: No such file or directory\nWARNING: 1 line is improperly formatted\n"
         "WARNING: 1 listed file could not be read\nWARNING: 1 computed checksum did NOT match\n",
         1},
        {"--quiet",
         wrong + "  a.c\n" + b + "  b.c\n",
         {"--quiet"},
         "a.c: FAILED\n",
         "WARNING: 1 computed checksum did NOT match\n",
         1},
        {"--status",
         "junk\n" + wrong + "  a.c\n" + a + "  gone.c\n",
         {"--status"},
         "",
         "gone.c: No such file or directory\n",
         1},
        {"--status when all verify", good, {"--status"}, "", "", 0},
        {"--strict",
         "junk\n" + good,
         {"--strict"},
         "a.c: OK\nb.c: OK\n",
         "WARNING: 1 line is improperly formatted\n",
         1},
        {"--warn",
         "junk\n" + good + "x\n",
         {"--warn"},
         "a.c: OK\nb.c: OK\n",
         "list: 1: improperly formatted CODEPRINT checksum line\nlist: 4: improperly formatted CODEPRINT "
         "checksum line\nWARNING: 2 lines are improperly formatted\n",
         0},
        {"the last of --quiet, --status and --warn wins",
         wrong + "  a.c\n",
         {"--warn", "--status", "--quiet"},
         "a.c: FAILED\n",
         "WARNING: 1 computed checksum did NOT match\n",
         1},
        {"--ignore-missing", a + "  gone.c\n" + good, {"--ignore-missing"}, "a.c: OK\nb.c: OK\n", "", 0},
        {"--ignore-missing, nothing verified",
         a + "  gone.c\n",
         {"--ignore-missing"},
         "",
         "list: no file was verified\n",
         1},
        {"--ignore-missing, a mismatch verifies nothing",
         wrong + "  a.c\n" + a + "  gone.c\n",
         {"--ignore-missing"},
         "a.c: FAILED\n",
         "WARNING: 1 computed checksum did NOT match\nlist: no file was verified\n",
         1},
        {"--ignore-missing ignores only missing files",
         a + "  dir\n" + good,
         {"--ignore-missing"},
         "dir: FAILED open or read\na.c: OK\nb.c: OK\n",
         "dir: Is a directory\nWARNING: 1 listed file could not be read\n",
         1},
        {"no proper line", "junk\nmore junk\n", {}, "", "list: no properly formatted checksum lines found\n", 1},
        {"an empty list", "", {}, "", "list: no properly formatted checksum lines found\n", 1},
        {"binary bytes, bad escapes, wrong lengths",
         "\x01\x02\xff\n\\" + a + "  a\\tb\n" + a.substr(1) + "  a.c\n" + a + "0  a.c\n" + a + "  a\0.c\n"s + good,
         {},
         "a.c: OK\nb.c: OK\n",
         "WARNING: 5 lines are improperly formatted\n",
         0},
        {"a line too long to name a file",
         std::string(100000, 'a') + "\n" + good,
         {},
         "a.c: OK\nb.c: OK\n",
         "WARNING: 1 line is improperly formatted\n",
         0},
        {"BSD's reversed form", a + " a.c\n" + b + " b.c\n", {}, "a.c: OK\nb.c: OK\n", "", 0},
    };
    for (const CheckCase &c : cases) {
        folder.Write("list", c.list);
        std::vector<std::string> args = {"-c"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("list");
        const Outcome run = Codeprintsum(folder, args);
        EXPECT_EQ(run.out, c.out) << c.what;
        EXPECT_EQ(run.err, Messages(c.err)) << c.what;
        EXPECT_EQ(run.status, c.status) << c.what;
    }
}

// Several lists, each checked and summed up in turn; a list on standard
// input is called so; one that cannot be read fails without a summary.
TEST(Codeprintsum, ChecksEachListInTurn) {
    const Folder folder;
    folder.Write("a.c", "a b");
    const std::string a = "0cc9cd4dd26c5137b675a0d819cb9ab0";
    folder.Write("one", a + "  a.c\n");
    folder.Write("two", "00000000000000000000000000000000  a.c\n");
    const Outcome run = Codeprintsum(folder, {"-c", "one", "missing", "two", "-"}, "junk\n");
    EXPECT_EQ(run.out, "a.c: OK\na.c: FAILED\n");
    EXPECT_EQ(run.err, Messages("missing: No such file or directory\nWARNING: 1 computed checksum did NOT match\n"
                                "'standard input': no properly formatted checksum lines found\n"));
    EXPECT_EQ(run.status, 1);
    // A list on standard input cannot name standard input; a list in a
    // file can.
    const Outcome dash = Codeprintsum(folder, {"-c"}, a + "  -\n" + a + "  a.c\n");
    EXPECT_EQ(dash.out, "a.c: OK\n");
    EXPECT_EQ(dash.err, Messages("WARNING: 1 line is improperly formatted\n"));
    folder.Write("dashes", a + "  -\n");
    const Outcome fromFile = Codeprintsum(folder, {"-c", "dashes"}, "a b");
    EXPECT_EQ(fromFile.out, "-: OK\n");
    EXPECT_EQ(fromFile.err, "");
    EXPECT_EQ(fromFile.status, 0);
    // The reversed form that one list settles holds for the next, as in
    // md5sum: "hex  a.c" is then the name " a.c".
    folder.Write("reversed", a + " a.c\n");
    folder.Write("plain", a + "  a.c\n");
    const Outcome forms = Codeprintsum(folder, {"-c", "reversed", "plain"});
    EXPECT_EQ(forms.out, "a.c: OK\n a.c: FAILED open or read\n");
    EXPECT_EQ(forms.err, Messages("' a.c': No such file or directory\nWARNING: 1 listed file could not be read\n"));
    EXPECT_EQ(forms.status, 1);
}

// A list whose read fails part-way fails the run, after the lines read.
TEST(Codeprintsum, AListThatCannotBeReadOnFails) {
    const Folder folder;
    folder.Write("a.c", "a b");
    Invocation how = CodeprintsumIn(folder, {"-c"});
    how.input = "0cc9cd4dd26c5137b675a0d819cb9ab0  a.c\n";
    how.faults = {"KIT_READ_FAIL_AFTER=1"};
    const Outcome run = RunProgram(how);
    EXPECT_EQ(run.out, "a.c: OK\n");
    EXPECT_EQ(run.err, Messages("'standard input': read error: Input/output error\n"));
    EXPECT_EQ(run.status, 1);
}

// What a user does: a list of a tree, then the tree reformatted (layout,
// comments), which verifies, and then one token changed, which is the one
// file that fails, with md5sum's words and status.
TEST(Codeprintsum, AReformattedTreeVerifiesAndAChangedTokenFails) {
    const Folder folder;
    const std::string ring = ReadFile(SAMPLES_DIR "/ring_buffer.c");
    folder.Write("src/ring_buffer.c", ring);
    folder.Write("src/seq.c", "int next(int x)\n{\n    return x + 1; /* the next one */\n}\n");
    folder.Write("include/seq.h", "int next(int x);\n");
    const std::vector<std::string> tree = {"include/seq.h", "src/ring_buffer.c", "src/seq.c"};
    std::vector<std::string> make = tree;
    const Outcome made = Codeprintsum(folder, make);
    ASSERT_EQ(made.status, 0);
    folder.Write("sums", made.out);

    folder.Write("src/ring_buffer.c", ReadFile(SAMPLES_DIR "/ring_buffer_reformatted.c"));
    folder.Write("src/seq.c", "int next(int x) {\n\treturn x + 1;  // one more\n}\n");
    const Outcome reformatted = Codeprintsum(folder, {"-c", "sums"});
    EXPECT_EQ(reformatted.out, "include/seq.h: OK\nsrc/ring_buffer.c: OK\nsrc/seq.c: OK\n");
    EXPECT_EQ(reformatted.err, "");
    EXPECT_EQ(reformatted.status, 0);

    folder.Write("src/seq.c", "int next(int x) {\n\treturn x + 2;  // one more\n}\n");
    const Outcome changed = Codeprintsum(folder, {"-c", "sums"});
    EXPECT_EQ(changed.out, "include/seq.h: OK\nsrc/ring_buffer.c: OK\nsrc/seq.c: FAILED\n");
    EXPECT_EQ(changed.err, Messages("WARNING: 1 computed checksum did NOT match\n"));
    EXPECT_EQ(changed.status, 1);
    const Outcome quiet = Codeprintsum(folder, {"-c", "--quiet", "sums"});
    EXPECT_EQ(quiet.out, "src/seq.c: FAILED\n");
}

// --normalized prints the bytes whose MD5 is the fingerprint.
TEST(Codeprintsum, NormalizedTextIsWhatIsDigested) {
    std::mt19937 random(47);
    const Folder folder;
    const std::string one = RandomText(random, 300000, kSourceAlphabet);
    const std::string two = "int main()\n{\n    return 0; // done\n}\n";
    folder.Write("one.c", one);
    folder.Write("two.c", two);
    const Outcome run = Codeprintsum(folder, {"--normalized", "one.c"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, ReferenceNormalize(one));
    EXPECT_EQ(Md5Hex(run.out), ExpectedFingerprint(one));
    const Outcome both = Codeprintsum(folder, {"--normalized", "two.c", "missing", "-"}, "a /* c */ b");
    EXPECT_EQ(both.status, 1);
    EXPECT_EQ(both.out, "int main() { return 0; } a b");
    EXPECT_EQ(both.err, Messages("missing: No such file or directory\n"));
}

// --tokens in every mode: the MD5 of the tokens, a token a line, for any
// layout; its own tag, which -c reads without being told; untagged lists
// checked with --tokens; and a list of one kind checked as the other fails
// rather than passes.
TEST(Codeprintsum, TokensInEveryMode) {
    const Folder folder;
    folder.Write("a.c", "int main(void){return x>>1;} /* done */\n");
    folder.Write("b.c", "int\nmain (void)\n{\n  return x > > 1;\n}\n");
    folder.Write("c.c", "int main(void){return x>=1;}\n");
    const std::string text = "int\nmain\n(\nvoid\n)\n{\nreturn\nx\n>\n>\n1\n;\n}\n";
    const std::string same = Md5Hex(text);
    const std::string other = Md5Hex("int\nmain\n(\nvoid\n)\n{\nreturn\nx\n>=\n1\n;\n}\n");
    const std::string lines = same + "  a.c\n" + same + "  b.c\n" + other + "  c.c\n";

    EXPECT_EQ(Codeprintsum(folder, {"--tokens", "--normalized", "a.c"}).out, text);
    EXPECT_EQ(Codeprintsum(folder, {"--tokens", "-"}, "int main(void){return x>>1;}").out, same + "  -\n");
    for (const std::string &jobs : {"-j1"s, Jobs(2), Jobs(3)}) {
        const Outcome run = Codeprintsum(folder, {"--tokens", jobs, "a.c", "b.c", "c.c"});
        EXPECT_EQ(run.out, lines) << jobs;
        EXPECT_EQ(run.status, 0);
    }
    folder.Write("names", "a.c"s + '\0' + "b.c" + '\0' + "c.c" + '\0');
    EXPECT_EQ(Codeprintsum(folder, {"--tokens", "--files0-from=names"}).out, lines);
    EXPECT_EQ(Codeprintsum(folder, {"--tokens", "-z", "a.c"}).out, same + "  a.c"s + '\0');
    const Outcome tagged = Codeprintsum(folder, {"--tokens", "--tag", "a.c", "c.c"});
    EXPECT_EQ(tagged.out, "CODEPRINT-TOKENS (a.c) = " + same + "\nCODEPRINT-TOKENS (c.c) = " + other + "\n");

    // Tagged lists say their kind: checked with or without --tokens, and
    // beside lines of the other kind.
    const Outcome codeprintTagged = Codeprintsum(folder, {"--tag", "a.c"});
    folder.Write("tagged", tagged.out + codeprintTagged.out);
    for (const std::vector<std::string> &check :
         {std::vector<std::string>{"-c", "tagged"}, std::vector<std::string>{"-c", "--tokens", "tagged"}}) {
        const Outcome run = Codeprintsum(folder, check);
        EXPECT_EQ(run.out, "a.c: OK\nc.c: OK\na.c: OK\n") << check.size();
        EXPECT_EQ(run.status, 0);
    }
    // Untagged: --tokens says the kind; checked as the other, they fail.
    folder.Write("untagged", lines);
    const Outcome asTokens = Codeprintsum(folder, {"-c", "--tokens", "untagged"});
    EXPECT_EQ(asTokens.out, "a.c: OK\nb.c: OK\nc.c: OK\n");
    EXPECT_EQ(asTokens.status, 0);
    const Outcome asCodeprint = Codeprintsum(folder, {"-c", "untagged"});
    EXPECT_EQ(asCodeprint.out, "a.c: FAILED\nb.c: FAILED\nc.c: FAILED\n");
    EXPECT_EQ(asCodeprint.err, Messages("WARNING: 3 computed checksums did NOT match\n"));
    EXPECT_EQ(asCodeprint.status, 1);
    folder.Write("codeprint", Codeprintsum(folder, {"a.c"}).out);
    EXPECT_EQ(Codeprintsum(folder, {"-c", "--tokens", "codeprint"}).out, "a.c: FAILED\n");

    folder.Write("bad", "not a line\n" + same + "  a.c\n");
    const Outcome warned = Codeprintsum(folder, {"-c", "--tokens", "-w", "bad"});
    EXPECT_EQ(warned.err, Messages("bad: 1: improperly formatted CODEPRINT-TOKENS checksum line\n") +
                              Messages("WARNING: 1 line is improperly formatted\n"));
}

// The token fingerprint of files of every size, read whole, in lanes, in
// pieces, with a digest thread, is the MD5 of the lexer's text for the
// whole file in one piece (the lexer's own text is checked against clang's
// in token_formatters_test).
TEST(Codeprintsum, TokensWhateverTheSizesAndJobs) {
    std::mt19937 random(1218);
    const Folder folder;
    const std::map<std::string, std::string> files = VariedFiles(random, 40);
    std::vector<std::string> args = {"--tokens"};
    std::string expected;
    for (const auto &[name, content] : files) {
        folder.Write(name, content);
        args.push_back(name);
        expected += Md5Hex(TokenText(content, content.size() + 1)) + "  " + name + "\n";
    }
    for (const std::string &jobs : {"-j1"s, Jobs(2), Jobs(5)}) {
        std::vector<std::string> run = args;
        run.push_back(jobs);
        const Outcome outcome = Codeprintsum(folder, run);
        EXPECT_EQ(outcome.out, expected) << jobs;
        EXPECT_EQ(outcome.status, 0);
    }
}

// Usage errors: what does not apply is refused, as md5sum refuses it, with
// a pointer to --help and status 1, and nothing is fingerprinted.
TEST(Codeprintsum, UsageErrors) {
    const Folder folder;
    folder.Write("a.c", "a b");
    const std::string tryHelp = "Try '" + kName + " --help' for more information.\n";
    const struct {
        std::vector<std::string> args;
        std::string message;
    } errors[] = {
        {{"-y"}, "invalid option -- 'y'"},
        {{"--frobnicate"}, "unrecognized option '--frobnicate'"},
        {{"--tag=1"}, "option '--tag' doesn't allow an argument"},
        {{"-j"}, "option requires an argument -- 'j'"},
        {{"--jobs=0"}, "invalid number of jobs: '0' (1 to 256)"},
        {{"-j257"}, "invalid number of jobs: '257' (1 to 256)"},
        {{"-j", "two"}, "invalid number of jobs: 'two' (1 to 256)"},
        {{"--status"}, "the --status option is meaningful only when verifying checksums"},
        {{"--quiet"}, "the --quiet option is meaningful only when verifying checksums"},
        {{"-w"}, "the --warn option is meaningful only when verifying checksums"},
        {{"--strict"}, "the --strict option is meaningful only when verifying checksums"},
        {{"--ignore-missing"}, "the --ignore-missing option is meaningful only when verifying checksums"},
        {{"-c", "--tag"}, "the --tag option is meaningless when verifying checksums"},
        {{"-c", "-b"}, "the --binary and --text options are meaningless when verifying checksums"},
        {{"-c", "-t"}, "the --binary and --text options are meaningless when verifying checksums"},
        {{"-c", "-z"}, "the --zero option is not supported when verifying checksums"},
        {{"--tag", "-t"}, "--tag does not support --text mode"},
        {{"-c", "--files0-from=x"}, "the --files0-from option is meaningless when verifying checksums"},
        {{"-c", "--normalized"}, "the --normalized option is meaningless when verifying checksums"},
        {{"--normalized", "--tag"}, "the --tag, --binary, --text and --zero options are meaningless with --normalized"},
        {{"--normalized", "-z"}, "the --tag, --binary, --text and --zero options are meaningless with --normalized"},
        {{"--normalized", "-b"}, "the --tag, --binary, --text and --zero options are meaningless with --normalized"},
        {{"--normalized", "-t"}, "the --tag, --binary, --text and --zero options are meaningless with --normalized"},
        {{"-x", "c", "a.c"}, "the -x option is meaningful only with --tokens, or when verifying checksums"},
        {{"--tokens", "-x", "java"}, "invalid language: 'java' (c or c++)"},
        {{"--files0-from=-"}, "extra operand 'a.c'\nfile operands cannot be combined with --files0-from"},
    };
    for (const auto &e : errors) {
        // An operand first: the options after it count all the same.
        std::vector<std::string> args = {"a.c"};
        args.insert(args.end(), e.args.begin(), e.args.end());
        const Outcome run = Codeprintsum(folder, args);
        EXPECT_EQ(run.status, 1) << e.message;
        EXPECT_EQ(run.out, "") << e.message;
        const std::string first = e.message.substr(0, e.message.find('\n'));
        const std::string rest = e.message.size() > first.size() ? e.message.substr(first.size() + 1) + "\n" : "";
        EXPECT_EQ(run.err, kName + ": " + first + "\n" + rest + tryHelp) << e.message;
    }
}

TEST(Codeprintsum, HelpAndVersion) {
    const Folder folder;
    const Outcome help = Codeprintsum(folder, {"--help", "--bogus"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: " + kName + " [OPTION]... [FILE]...\n", 0), 0u) << help.out;
    for (const char *option : {"--check", "--files0-from=F", "--jobs=N", "--normalized", "--tag", "--tokens", "--zero",
                               "--ignore-missing", "--quiet", "--status", "--strict", "--warn"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    const Outcome version = Codeprintsum(folder, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind(kName + " (codeprint kit) ", 0), 0u) << version.out;
}

// Output that cannot be written is a failure, told with its reason: the
// lines, the help and the version alike.
TEST(Codeprintsum, WriteErrorIsAFailure) {
    std::string notTried;
    for (const char *what : {"-", "--help", "--version"}) {
        Invocation how;
        how.argv = {CODEPRINTSUM_PATH, what};
        how.input = "int x;";
        // A write that fails on a worker ends the run there, with the
        // other threads still running, as it must.
        how.extraEnv = {"TSAN_OPTIONS=report_thread_leaks=0"};
        notTried = ExpectWriteErrorsReported(how, "codeprintsum");
    }
    if (!notTried.empty())
        GTEST_SKIP() << "not tried: " << notTried;
}

// A thread call that fails ends the run with a message, never a hang or a
// line that is not the fingerprint.
TEST(Codeprintsum, AFailedThreadCallEndsTheRun) {
    const Folder folder;
    std::vector<std::string> names;
    for (int i = 0; i < 50; i++) {
        folder.Write("f" + std::to_string(i), "a b");
        names.push_back("f" + std::to_string(i));
    }
    if (!ThreadsMayStart())
        GTEST_SKIP() << kOneThreadOnly;
    Invocation how;
    how.argv = {CODEPRINTSUM_PATH, "-j2"};
    how.argv.insert(how.argv.end(), names.begin(), names.end());
    how.directory = folder.path();
    how.faults = {"KIT_FAIL_LOCK_AT=10"};
    how.extraEnv = {"TSAN_OPTIONS=report_thread_leaks=0"};
    const Outcome run = RunProgram(how);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, kName + ": pthread_mutex_lock: Invalid argument\n");
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.substr(0, 34), "0cc9cd4dd26c5137b675a0d819cb9ab0  ") << line;
}

// Several runs that write to one pipe at once, as under xargs -P, never mix
// within a line: each write holds whole lines.
TEST(Codeprintsum, RunsSharingAPipeNeverMixWithinALine) {
    const Folder folder;
    std::vector<std::string> names;
    for (int i = 0; i < 400; i++) {
        // Long names, so that a write cut at a buffer's size would cut a
        // line.
        const std::string name = "f" + std::to_string(i) + std::string(150 + i % 77, 'n');
        folder.Write(name, "a b");
        names.push_back(name);
    }
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    std::vector<pid_t> runs;
    for (int run = 0; run < 4; run++) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        std::vector<std::string> argv = {CODEPRINTSUM_PATH};
        for (const std::string &name : names)
            argv.push_back(folder.path() + "/" + name);
        const Launch launch = PrepareLaunch(argv, {});
        const std::vector<char *> args = CStrings(launch.argv);
        const std::vector<char *> env = CStrings(launch.env);
        pid_t pid;
        ASSERT_EQ(posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        runs.push_back(pid);
    }
    close(fds[1]);
    std::string all;
    char chunk[65536];
    for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;)
        all.append(chunk, static_cast<size_t>(n));
    close(fds[0]);
    for (pid_t pid : runs) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::map<std::string, int> seen;
    std::istringstream lines(all);
    for (std::string line; std::getline(lines, line);)
        seen[line]++;
    EXPECT_EQ(seen.size(), names.size());
    for (const std::string &name : names)
        EXPECT_EQ((seen["0cc9cd4dd26c5137b675a0d819cb9ab0  " + folder.path() + "/" + name]), 4) << name;
}

} // namespace
