// SPDX-License-Identifier: MIT
// codeprintsum's lines, in-process: how a fingerprint and a name are
// written, how a line of a list is read, and how a name is quoted in a
// message, each as md5sum writes, reads and quotes them.
#include "codeprintsum/checksum_line.h"
#include "codeprintsum/file_name_escapes.h"
#include "codeprintsum/quote.h"

#include <gtest/gtest.h>

#include <clocale>
#include <random>
#include <string>

namespace {

using namespace codeprintsum;
using namespace std::string_literals;

// The digest 00 11 22 ... ff, whose hexadecimal digits are 0011...eeff.
struct Digest {
    unsigned char bytes[16];
    Digest() {
        for (int i = 0; i < 16; i++)
            bytes[i] = static_cast<unsigned char>(i * 0x11);
    }
};
const std::string kHex = "00112233445566778899aabbccddeeff";

TEST(ChecksumLine, WrittenAsMd5sumWritesThem) {
    const Digest digest;
    const struct {
        const char *what;
        std::string name;
        LineStyle style;
        std::string line;
    } lines[] = {
        {"text mode", "a.c", {}, kHex + "  a.c\n"},
        {"binary mode", "a.c", {false, true, '\n'}, kHex + " *a.c\n"},
        {"tagged", "a.c", {true, false, '\n'}, "CODEPRINT (a.c) = " + kHex + "\n"},
        {"blanks and parentheses kept", " a (b).c ", {true, false, '\n'}, "CODEPRINT ( a (b).c ) = " + kHex + "\n"},
        {"a backslash escaped", "a\\b", {}, "\\" + kHex + "  a\\\\b\n"},
        {"a line feed escaped", "a\nb", {}, "\\" + kHex + "  a\\nb\n"},
        {"a carriage return escaped", "a\rb", {}, "\\" + kHex + "  a\\rb\n"},
        {"escaped, tagged", "a\nb\\", {true, false, '\n'}, "\\CODEPRINT (a\\nb\\\\) = " + kHex + "\n"},
        {"NUL-ended, nothing escaped", "a\nb\\", {false, false, '\0'}, kHex + "  a\nb\\\0"s},
        {"NUL-ended, tagged", "a\n", {true, false, '\0'}, "CODEPRINT (a\n) = " + kHex + "\0"s},
        {"standard input", "-", {}, kHex + "  -\n"},
    };
    for (const auto &l : lines)
        EXPECT_EQ(FormatChecksumLine(digest.bytes, l.name, l.style), l.line) << l.what;
}

TEST(ChecksumLine, ReadAsMd5sumReadsThem) {
    const std::string upper = "00112233445566778899AABBCCDDEEFF";
    const struct {
        const char *what;
        std::string line;
        bool proper;
        std::string name;
    } lines[] = {
        {"text mode", kHex + "  a.c", true, "a.c"},
        {"binary mode", kHex + " *a.c", true, "a.c"},
        {"leading blanks", " \t" + kHex + "  a.c", true, "a.c"},
        {"a name's own blanks", kHex + "   a b ", true, " a b "},
        {"a tab after the digits", kHex + "\t a.c", true, "a.c"},
        {"digits in upper case", upper + "  a.c", true, "a.c"},
        {"tagged", "CODEPRINT (a.c) = " + kHex, true, "a.c"},
        {"tagged, no blank before (", "CODEPRINT(a.c)=" + kHex, true, "a.c"},
        {"tagged, two blanks before (", "CODEPRINT  (a.c) = " + kHex, false, ""},
        {"tagged, the last ) ends the name", "CODEPRINT (a) (b)) = " + kHex, true, "a) (b)"},
        {"escaped", "\\" + kHex + "  a\\\\b\\nc\\rd", true, "a\\b\nc\rd"},
        {"escaped, tagged", "\\CODEPRINT (a\\nb) = " + kHex, true, "a\nb"},
        {"a backslash not escaped", kHex + "  a\\b", true, "a\\b"},
        {"too short", kHex + " ", false, ""},
        {"31 digits", kHex.substr(1) + "  a.c", false, ""},
        {"33 digits", kHex + "0  a.c", false, ""},
        {"not hexadecimal", "g" + kHex.substr(1) + "  a.c", false, ""},
        {"no blank after the digits", kHex + "xa.c", false, ""},
        {"tagged with MD5's tag", "MD5 (a.c) = " + kHex, false, ""},
        {"tag without (", "CODEPRINT a.c = " + kHex, false, ""},
        {"tagged, no )", "CODEPRINT (a.c = " + kHex, false, ""},
        {"tagged, no =", "CODEPRINT (a.c) " + kHex, false, ""},
        {"tagged, no name", "CODEPRINT () = " + kHex, false, ""},
        {"tagged, short digits", "CODEPRINT (a.c) = " + kHex.substr(2), false, ""},
        {"tagged, a blank after the digits", "CODEPRINT (a.c) = " + kHex + " ", false, ""},
        {"an escape of another byte", "\\" + kHex + "  a\\tb", false, ""},
        {"a backslash at the end of an escaped name", "\\" + kHex + "  a\\", false, ""},
        {"a NUL byte in the name", kHex + "  a\0b"s, false, ""},
        {"a NUL byte in an escaped name", "\\" + kHex + "  a\0b"s, false, ""},
        {"empty", "", false, ""},
    };
    for (const auto &l : lines) {
        ReversedForm reversed = ReversedForm::Unknown;
        ChecksumLine parsed;
        ASSERT_EQ(ParseChecksumLine(l.line, reversed, parsed), l.proper) << l.what;
        if (l.proper) {
            EXPECT_EQ(parsed.name, l.name) << l.what;
            EXPECT_EQ(parsed.hex.size(), kHexDigits) << l.what;
        }
    }
}

// "hex name", one blank, is BSD's reversed form; whichever form the first
// line that could be either shows, the run keeps, so that a name that
// starts with a blank or a star is never read in the wrong one.
TEST(ChecksumLine, TheFirstAmbiguousLineDecidesTheReversedForm) {
    ChecksumLine parsed;
    ReversedForm reversed = ReversedForm::Unknown;
    ASSERT_TRUE(ParseChecksumLine(kHex + " a.c", reversed, parsed));
    EXPECT_EQ(parsed.name, "a.c");
    EXPECT_EQ(reversed, ReversedForm::Yes);
    ASSERT_TRUE(ParseChecksumLine(kHex + "  b.c", reversed, parsed));
    EXPECT_EQ(parsed.name, " b.c");
    ASSERT_TRUE(ParseChecksumLine(kHex + " *c.c", reversed, parsed));
    EXPECT_EQ(parsed.name, "*c.c");

    reversed = ReversedForm::Unknown;
    ASSERT_TRUE(ParseChecksumLine(kHex + "  a.c", reversed, parsed));
    EXPECT_EQ(reversed, ReversedForm::No);
    EXPECT_FALSE(ParseChecksumLine(kHex + " b.c", reversed, parsed));
    // A name of one byte after one blank can only be the reversed form.
    reversed = ReversedForm::Unknown;
    ASSERT_TRUE(ParseChecksumLine(kHex + " *", reversed, parsed));
    EXPECT_EQ(parsed.name, "*");
}

TEST(ChecksumLine, DigitsMatchInEitherCase) {
    const Digest digest;
    EXPECT_TRUE(HexMatches(kHex, digest.bytes));
    EXPECT_TRUE(HexMatches("00112233445566778899AABBCCDDEEFF", digest.bytes));
    EXPECT_TRUE(HexMatches("00112233445566778899aAbBcCdDeEfF", digest.bytes));
    EXPECT_FALSE(HexMatches("00112233445566778899aabbccddeefe", digest.bytes));
    EXPECT_FALSE(HexMatches("10112233445566778899aabbccddeeff", digest.bytes));
    EXPECT_FALSE(HexMatches(kHex.substr(1), digest.bytes));
}

// Every name of bytes 1 to 255, written in either form, reads back as
// itself.
TEST(ChecksumLine, EveryNameReadsBackAsWritten) {
    const Digest digest;
    std::mt19937 random(37);
    for (int round = 0; round < 20000; round++) {
        std::string name(1 + random() % 40, ' ');
        for (char &c : name)
            c = static_cast<char>(1 + random() % (round % 2 ? 255 : 12) + (round % 2 ? 0 : '\\' - 6));
        for (bool tagged : {false, true}) {
            LineStyle style;
            style.tagged = tagged;
            std::string line = FormatChecksumLine(digest.bytes, name, style);
            line.pop_back();
            ReversedForm reversed = ReversedForm::No;
            ChecksumLine parsed;
            // A name with a leading blank or star reads back only outside
            // the reversed form; the run here says so.
            ASSERT_TRUE(ParseChecksumLine(line, reversed, parsed)) << testing::PrintToString(line);
            EXPECT_EQ(parsed.name, name) << testing::PrintToString(line);
            EXPECT_TRUE(HexMatches(parsed.hex, digest.bytes));
        }
    }
}

TEST(FileNameEscapes, OnlyBackslashLineFeedAndCarriageReturn) {
    std::string name;
    EXPECT_TRUE(UnescapeFileName("a\\\\b\\nc\\rd\te", name));
    EXPECT_EQ(name, "a\\b\nc\rd\te");
    EXPECT_FALSE(UnescapeFileName("a\\t", name));
    EXPECT_FALSE(UnescapeFileName("a\\", name));
    EXPECT_FALSE(UnescapeFileName("a\0"s, name));
    EXPECT_TRUE(NeedsEscape("a\rb"));
    EXPECT_FALSE(NeedsEscape("a\tb\x7f"));
}

// As coreutils quotes names in its messages (checked against md5sum 9.1):
// in a UTF-8 locale, a name's characters are printable as they are; in the
// C locale, every byte past ASCII is escaped.
TEST(Quote, NamesInMessagesAsCoreutilsQuotesThem) {
    const struct {
        std::string name, quoted;
    } names[] = {
        {"plain.c", "plain.c"},
        {"a%b+c,d-e.f/g@h]i_j{k}l", "a%b+c,d-e.f/g@h]i_j{k}l"},
        {"a#b~c", "a#b~c"},
        {"#b", "'#b'"},
        {"~b", "'~b'"},
        {"a b", "'a b'"},
        {"a:b", "'a:b'"},
        {"a=b", "'a=b'"},
        {"$x", "'$x'"},
        {"it's", "\"it's\""},
        {"it's!", "'it'\\''s!'"},
        {"a'b$", "'a'\\''b$'"},
        {"new\nline", "'new'$'\\n''line'"},
        {"tab\there", "'tab'$'\\t''here'"},
        {"a\rb", "'a'$'\\r''b'"},
        {"a\x01\x02"
         "b",
         "'a'$'\\001\\002''b'"},
        {"a\x7f"
         "b",
         "'a'$'\\177''b'"},
        {"x\n", "'x'$'\\n'"},
        {"\xff.c", "''$'\\377''.c'"},
        {"", "''"},
    };
    std::setlocale(LC_CTYPE, "C");
    for (const auto &n : names)
        EXPECT_EQ(QuoteForMessage(n.name), n.quoted) << testing::PrintToString(n.name);
    EXPECT_EQ(QuoteAlways("a"), "'a'");
    EXPECT_EQ(QuoteAlways("a b"), "'a b'");
    EXPECT_EQ(QuoteForMessage("\xc3\xbc.c"), "''$'\\303\\274''.c'");
    // The locale's files are the build machine's, which an emulated
    // processor of the other byte order cannot read.
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr)
        GTEST_SKIP() << "no UTF-8 locale to be had here";
    EXPECT_EQ(QuoteForMessage("\xc3\xbc.c"), "\xc3\xbc.c");
    EXPECT_EQ(QuoteForMessage("\xff.c"), "''$'\\377''.c'");
    std::setlocale(LC_CTYPE, "C");
}

} // namespace
