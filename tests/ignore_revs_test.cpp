// SPDX-License-Identifier: MIT
// The lines of a list of commits, read as git blame reads an ignore-revs
// file: what each says in a SHA-1 and in a SHA-256 repository, as git 2.39
// was seen to take or refuse them (git blame dies on every kind here but
// Empty and FullName), whole and cut into two pieces at every place.
#include "git/ignore_revs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using git::ListLineKind;

struct Case {
    std::string line;
    ListLineKind sha1;   // its kind in a SHA-1 repository
    ListLineKind sha256; // in a SHA-256 one
    std::string text;
};

const std::string kSha1(40, 'a'), kSha256(64, 'b');
const std::string kNul(1, '\0');

const std::vector<Case> kCases = {
    {"", ListLineKind::Empty, ListLineKind::Empty, ""},
    {"   \t\r", ListLineKind::Empty, ListLineKind::Empty, ""},
    {"# a comment", ListLineKind::Empty, ListLineKind::Empty, ""},
    {"  # an indented comment", ListLineKind::Empty, ListLineKind::Empty, ""},
    {"#" + kNul + "x", ListLineKind::Empty, ListLineKind::Empty, ""},
    {kSha1, ListLineKind::FullName, ListLineKind::OtherHash, kSha1},
    {kSha1 + " # clang-format", ListLineKind::FullName, ListLineKind::OtherHash, kSha1},
    {"\t " + kSha1 + " \t\r", ListLineKind::FullName, ListLineKind::OtherHash, kSha1},
    {kSha1 + "#no blank", ListLineKind::FullName, ListLineKind::OtherHash, kSha1},
    {"DEADBEEF" + kSha1.substr(8), ListLineKind::FullName, ListLineKind::OtherHash, "DEADBEEF" + kSha1.substr(8)},
    {kSha256, ListLineKind::OtherHash, ListLineKind::FullName, kSha256},
    // git reads the name as a C string: what follows a NUL is not read.
    {kSha1 + kNul + "junk # x", ListLineKind::FullName, ListLineKind::OtherHash, kSha1 + kNul + "junk # x"},
    {kSha1 + kNul + "\r", ListLineKind::FullName, ListLineKind::OtherHash, kSha1 + kNul},
    {kSha1 + " " + kNul, ListLineKind::NotAName, ListLineKind::NotAName, kSha1 + " " + kNul},
    {kNul + kSha1, ListLineKind::NotAName, ListLineKind::NotAName, kNul + kSha1},
    {"  " + kNul + " # c", ListLineKind::NotAName, ListLineKind::NotAName, kNul + " # c"},
    {kSha1.substr(0, 20) + kNul + kSha1.substr(20), ListLineKind::Abbreviated, ListLineKind::Abbreviated,
     kSha1.substr(0, 20) + kNul + kSha1.substr(20)},
    // \v and \f are no blanks to git.
    {kSha1 + "\v", ListLineKind::NotAName, ListLineKind::NotAName, kSha1 + "\v"},
    {"\f" + kSha1, ListLineKind::NotAName, ListLineKind::NotAName, "\f" + kSha1},
    {kSha1 + "\rx", ListLineKind::NotAName, ListLineKind::NotAName, kSha1 + "\rx"},
    {"deadbeef", ListLineKind::Abbreviated, ListLineKind::Abbreviated, "deadbeef"},
    {"abc", ListLineKind::Abbreviated, ListLineKind::Abbreviated, "abc"},
    {kSha1 + "0", ListLineKind::NotAName, ListLineKind::Abbreviated, kSha1 + "0"},
    {kSha256 + "0", ListLineKind::NotAName, ListLineKind::NotAName, kSha256 + "0"},
    {"HEAD", ListLineKind::NotAName, ListLineKind::NotAName, "HEAD"},
    {"v1.0 # a tag", ListLineKind::NotAName, ListLineKind::NotAName, "v1.0"},
    {kSha1.substr(0, 20) + " " + kSha1.substr(20), ListLineKind::NotAName, ListLineKind::NotAName,
     kSha1.substr(0, 20) + " " + kSha1.substr(20)},
    {"g" + kSha1.substr(1), ListLineKind::NotAName, ListLineKind::NotAName, "g" + kSha1.substr(1)},
};

void ExpectRead(const git::ListLine &read, ListLineKind kind, const std::string &text, const std::string &how) {
    EXPECT_EQ(read.kind, kind) << how;
    EXPECT_EQ(read.text, kind == ListLineKind::Empty ? "" : text) << how;
    EXPECT_FALSE(read.cut) << how;
}

TEST(ListLines, ReadAsGitReadsThem) {
    for (const Case &c : kCases) {
        for (const std::size_t digits : {git::kSha1Digits, git::kSha256Digits}) {
            const ListLineKind kind = digits == git::kSha1Digits ? c.sha1 : c.sha256;
            const std::string how = "\"" + c.line + "\" with " + std::to_string(digits) + " digits";
            ExpectRead(git::ReadListLine(c.line, digits), kind, c.text, how);
            for (std::size_t cut = 0; cut <= c.line.size(); cut++) {
                git::ListLineReader reader;
                git::StartListLine(reader, digits);
                git::TakeListBytes(reader, std::string_view(c.line).substr(0, cut));
                git::TakeListBytes(reader, std::string_view(c.line).substr(cut));
                ExpectRead(git::EndListLine(reader), kind, c.text, how + ", cut at " + std::to_string(cut));
            }
        }
    }
}

// A line of any length is read, its entry kept only as far as it is shown.
TEST(ListLines, TakesLinesOfAnyLength) {
    const std::string blanks(1 << 20, ' ');
    const git::ListLine named = git::ReadListLine(blanks + kSha1 + blanks + "# " + blanks, git::kSha1Digits);
    EXPECT_EQ(named.kind, ListLineKind::FullName);
    EXPECT_EQ(named.text, kSha1);
    EXPECT_FALSE(named.cut);

    const std::string digits(1 << 20, 'f');
    const git::ListLine tooLong = git::ReadListLine(" " + digits + " ", git::kSha1Digits);
    EXPECT_EQ(tooLong.kind, ListLineKind::NotAName);
    EXPECT_EQ(tooLong.text, digits.substr(0, git::kShownBytes));
    EXPECT_TRUE(tooLong.cut);

    const std::string shown(git::kShownBytes, 'x');
    const git::ListLine whole = git::ReadListLine(shown + blanks, git::kSha1Digits);
    EXPECT_EQ(whole.text, shown);
    EXPECT_FALSE(whole.cut);
}

// A reader goes on to the next line as new.
TEST(ListLines, StartsEachLineAfresh) {
    git::ListLineReader reader;
    git::StartListLine(reader, git::kSha1Digits);
    git::TakeListBytes(reader, "HEAD # x");
    EXPECT_EQ(git::EndListLine(reader).kind, ListLineKind::NotAName);
    git::TakeListBytes(reader, kSha1);
    const git::ListLine next = git::EndListLine(reader);
    EXPECT_EQ(next.kind, ListLineKind::FullName);
    EXPECT_EQ(next.text, kSha1);
}

} // namespace
