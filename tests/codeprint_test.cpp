// SPDX-License-Identifier: MIT
// codeprint, run as a program: the normalization through the fingerprint it
// prints, the fingerprints that stored data depends on, and its failures.
#include "md5.h"
#include "reference_normalizer.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::string_literals;

void Absorb(MD5_CTX &context, const std::string &text) {
    MD5Update(&context, reinterpret_cast<const unsigned char *>(text.data()),
              static_cast<std::uint32_t>(text.size()));
}

std::string FinalLine(MD5_CTX &context) {
    unsigned char digest[16];
    MD5Final(digest, &context);
    char line[34];
    for (int i = 0; i < 16; i++)
        std::snprintf(line + 2 * i, 3, "%02x", digest[i]);
    return std::string(line, 32) + "\n";
}

// The line that codeprint must print for a text that normalizes to `text`.
std::string Md5Line(const std::string &text) {
    MD5_CTX context;
    MD5Init(&context);
    Absorb(context, text);
    return FinalLine(context);
}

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
};

// Input bytes and the normalized text that the automaton must make of them.
const Normalization kNormalizations[] = {
    {"", ""},
    {" \t \n\r\n  ", " "},
    {"  int a;", " int a;"},
    {"int  a ;\n\n", "int a ; "},
    {"x\r\ny", "x y"},
    {"a\vb", "a\vb"},
    {"\xff\x80\0"s, "\xff\x80\0"s},
    {"a// c\nb", "a b"},
    {"a // c\nb", "a b"},
    {"a // c", "a "},
    {"// only\n", " "},
    {"/* only */", ""},
    {"/* only */\n", " "},
    {"a/* c */b", "ab"},
    {"a /* c */b", "a b"},
    {"a/* c */ b", "a b"},
    {"x/*y*/ /*z*/w", "x w"},
    {"a/* x **/ b */c", "ac"},
    {"a /* x **/ b */c", "a c"},
    {"a/**/b", "ab"},
    {"a/****/b", "ab"},
    {"a/***/b", "a"},
    {"a/*/b*/c", "ac"},
    {"a/b", "a/"},
    {"x = a/2;", "x = a/;"},
    {"a/=b;", "a/b;"},
    {"a / b", "a / b"},
    {"a/\tb", "a/ b"},
    {"a/", "a/"},
    {"/", "/"},
    {"a/\"s\"", "a/s\""},
    {"a/'c'", "a/c'"},
    {"\"a // b /* c */ \\\" d\"", "\"a // b /* c */ \\\" d\""},
    {"\"a\nb\"", "\"a\nb\""},
    {"'\\''x", "'\\''x"},
    {"\"abc", "\"abc"},
    {"a\\\nb", "a b"},
    {"a \\\nb", "a b"},
    {"a\\\r\nb", "a b"},
    {"a\\ b", "a\\b"},
    {"a\\nb", "a\\b"},
    {"\\\"s\"", "\\s\""},
    {"a\\", "a"},
    {"a/\\\nb", "a/\\\nb"},
    {"int main()\n{\n    return 0; // done\n}\n", "int main() { return 0; } "},
    // A line comment ends at a carriage return and ignores a backslash.
    {"a // c \\\nb", "a b"},
    {"a//c\rb", "a b"},
    // Inside a literal the other quote, slashes and stars are plain bytes.
    {"'\"/*'x", "'\"/*'x"},
    {"a /*/ b */ c", "a c"},
    {"a/**/", "a"},
    // Corner cases that random inputs found before they were pinned here.
    {"a /", "a /"},                        // a held slash after a space, at the end
    {"\"a\\\nb\"", "\"a\\\nb\""},        // an escaped line end inside a string
    {"'\\''/* c */x", "'\\''x"},           // escaped quote in a character literal, then a comment
    {"a /* c", "a "},                      // a block comment after a space, never closed
    {"\"ab\\", "\"ab\\"},                  // the input ends inside a string escape
};

TEST(Codeprint, NormalizesAsTheAutomatonSays) {
    for (const Normalization &n : kNormalizations) {
        const Outcome run = Codeprint(n.input);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, Md5Line(n.normalized)) << "input: " << testing::PrintToString(n.input);
    }
}

struct Fingerprint {
    std::string input;
    const char *line;
};

// Fingerprints as stored by users of the tool; they must never change.
TEST(Codeprint, KnownFingerprints) {
    const Fingerprint known[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e\n"},
        {"\n\t  \r\n", "7215ee9c7d9dc229d2921a40e899ec5f\n"},
        {"a/b", "a8a6ed2d9486ef56f6bb32e0b8fb740e\n"},
        {"a/", "a8a6ed2d9486ef56f6bb32e0b8fb740e\n"},
        {"a b", "0cc9cd4dd26c5137b675a0d819cb9ab0\n"},
        {"a // c\nb", "0cc9cd4dd26c5137b675a0d819cb9ab0\n"},
        {"a /* c */ b", "0cc9cd4dd26c5137b675a0d819cb9ab0\n"},
        {"a\\\nb", "0cc9cd4dd26c5137b675a0d819cb9ab0\n"},
        {"ab", "187ef4436122d1cc2f40dc2b92f0eba0\n"},
        {"a/* c */b", "187ef4436122d1cc2f40dc2b92f0eba0\n"},
        {"int main()\n{\n    return 0; // done\n}\n", "d0a86fd72eb71cf3c93b8ea4e9937064\n"},
    };
    for (const Fingerprint &f : known)
        EXPECT_EQ(Codeprint(f.input).out, f.line) << testing::PrintToString(f.input);
}

// The program's boundaries: the 64-byte block, the 64 KiB read (past the
// first of which the digest moves to a second thread) and the ring of eight
// buffers that the two threads share. At each, a comment opener, an escape
// in a string and a line continuation straddle it: their first byte is the
// last one before the boundary.
TEST(Codeprint, PairsStraddlingEachBoundary) {
    const size_t read = 64 * 1024;
    const std::string pairs[] = {"/* c */", "\"\\\"\"", "\\\n"};
    for (size_t boundary : {size_t{64}, read, 2 * read, 8 * read, 9 * read}) {
        for (const std::string &pair : pairs) {
            std::string input(boundary - 1, 'x');
            for (size_t i = 50; i < input.size(); i += 97)
                input[i] = ' ';
            input += pair + "y z";
            EXPECT_EQ(Codeprint(input).out, Md5Line(ReferenceNormalize(input)))
                << boundary << " " << testing::PrintToString(pair);
        }
    }
}

// n bytes drawn from letters, blanks and the bytes that open comments,
// literals, escapes and line continuations.
std::string SourceLikeText(std::mt19937 &random, size_t n) {
    const char bytes[] = "ab /*\n\"'\\";
    std::string text(n, 'a');
    for (char &c : text)
        c = bytes[random() % (sizeof bytes - 1)];
    return text;
}

// Inputs that end just before, at and just after the first read's end, where
// the second thread starts, and the buffer ring's size.
TEST(Codeprint, LengthsAroundTheThreadThresholdAndTheRing) {
    std::mt19937 random(3);
    for (size_t n : {size_t{65535}, size_t{65536}, size_t{65537}, size_t{131072},
                     size_t{8 * 65536 - 1}, size_t{8 * 65536 + 1}, size_t{3000000}}) {
        const std::string input = SourceLikeText(random, n);
        EXPECT_EQ(Codeprint(input).out, Md5Line(ReferenceNormalize(input))) << n;
    }
}

TEST(Codeprint, OutputIsExactlyOneLine) {
    const Outcome run = Codeprint("int x;\n");
    EXPECT_EQ(run.out.size(), 33u);
    EXPECT_EQ(run.out.find_first_not_of("0123456789abcdef"), 32u);
    EXPECT_EQ(run.out.back(), '\n');
    EXPECT_EQ(run.err, "");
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

TEST(Codeprint, ReadErrorIsAFailure) {
    Invocation how;
    how.argv = {CODEPRINT_PATH};
    how.stdinPath = "/";  // reading a directory fails with EISDIR
    const Outcome run = RunProgram(how);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("codeprint: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("Is a directory"), std::string::npos) << run.err;
}

// A fingerprint that cannot be written is a failure: into a full device,
// whether the failure comes at the last flush or already at the line end of
// a line-buffered stream, and into a closed descriptor.
TEST(Codeprint, WriteErrorIsAFailure) {
    const struct {
        const char *what;
        bool closed;
        bool lineBuffered;
    } cases[] = {{"full device", false, false}, {"line-buffered full device", false, true},
                 {"closed descriptor", true, false}};
    for (const auto &c : cases) {
        if (c.lineBuffered && RunsUnderEmulator())
            continue;
        Invocation how;
        how.argv = {CODEPRINT_PATH};
        how.input = "int x;";
        how.closeStdout = c.closed;
        how.stdoutPath = c.closed ? "" : "/dev/full";
        how.lineBuffered = c.lineBuffered;
        const Outcome run = RunProgram(how);
        EXPECT_EQ(run.status, 1) << c.what;
        if (c.closed)
            EXPECT_EQ(run.err.rfind("codeprint: write error: ", 0), 0u) << c.what << ": " << run.err;
        else
            EXPECT_EQ(run.err, "codeprint: write error: No space left on device\n") << c.what;
    }
}

// Random bytes drawn mostly from the bytes that steer the automaton, so that
// every state is reached; the program must agree with the prose rules.
TEST(Codeprint, RandomInputsMatchTheReferenceWalk) {
    std::mt19937 random(7);
    const char steering[] = "\n\r \t/*\"'\\ax\0\xff";
    for (int round = 0; round < 200; round++) {
        std::string input(random() % 3000, '\0');
        for (char &c : input)
            c = steering[random() % (sizeof steering - 1)];
        EXPECT_EQ(Codeprint(input).out, Md5Line(ReferenceNormalize(input))) << round;
    }
}

// Writes all n bytes at `data` to fd; false when the reader went away.
bool WriteAll(int fd, const char *data, size_t n) {
    for (size_t done = 0; done < n;) {
        const ssize_t w = write(fd, data + done, n - done);
        if (w <= 0)
            return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

// Runs codeprint with standard input on a pipe, into which `feed` writes
// from a thread of its own; the pipe is closed after it.
Outcome CodeprintFromPipe(const std::function<void(int fd)> &feed) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe2 failed");
    std::thread writer([&] {
        feed(pipeFds[1]);
        close(pipeFds[1]);
    });
    Invocation how;
    how.argv = {CODEPRINT_PATH};
    how.stdinPath = "/dev/fd/" + std::to_string(pipeFds[0]);
    const Outcome run = RunProgram(how);
    writer.join();
    close(pipeFds[0]);
    return run;
}

// Past 2^29 bytes the digest's bit count wraps its low word; a driver that
// counted in 32 bits would go wrong there too.
TEST(Codeprint, InputLargerThan512MiB) {
    const size_t total = (size_t{1} << 29) + 4099;
    // Single blanks between letters are kept as they are, so the expected
    // normalized text is the input itself.
    std::string block(1 << 20, 'q');
    for (size_t i = 63; i < block.size(); i += 64)
        block[i] = ' ';
    MD5_CTX expected;
    MD5Init(&expected);
    const Outcome run = CodeprintFromPipe([&](int fd) {
        for (size_t sent = 0; sent < total;) {
            const std::string piece = block.substr(0, std::min(block.size(), total - sent));
            Absorb(expected, piece);
            if (!WriteAll(fd, piece.data(), piece.size()))
                return;
            sent += piece.size();
        }
    });
    EXPECT_EQ(run.out, FinalLine(expected));
}

// A pipe that delivers the input in odd pieces, some of one byte, some
// larger than a read: however the reads cut it, the fingerprint is the same.
TEST(Codeprint, PipeDeliveringOddPieces) {
    std::mt19937 random(5);
    const std::string input = SourceLikeText(random, 2500000);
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

// A read that fails part-way, before or after the digest moved to its own
// thread, stops the run: no fingerprint of part of the input.
TEST(Codeprint, ReadErrorPartWay) {
    for (long failAfter : {1000L, 65536L, 3L * 65536, 20L * 65536 + 17}) {
        Invocation how;
        how.argv = {CODEPRINT_PATH};
        how.input = std::string(4000000, 'x');
        how.faults = {"KIT_READ_FAIL_AFTER=" + std::to_string(failAfter)};
        const Outcome run = RunProgram(how);
        EXPECT_EQ(run.status, 1) << failAfter;
        EXPECT_EQ(run.out, "") << failAfter;
        EXPECT_EQ(run.err, "codeprint: read error: Input/output error\n") << failAfter;
    }
}

} // namespace
