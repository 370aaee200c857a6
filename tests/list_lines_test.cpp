// SPDX-License-Identifier: MIT
// The lines of a list of commits, read as git reads .git-blame-ignore-revs.
#include "list_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using reformats::ListLineKind;

// Each line is read alone and both kind and name are checked. A hash is one word of 4 to 64 hex
// digits in either case: "abcd" passes, while "abc" and 65 digits are Invalid. Blanks around it, a
// trailing carriage return and anything from '#' on are cut first, even with no blank before the
// '#'.
TEST(ListLines, ReadAsGitReadsThem) {
    struct Case {
        std::string line;
        ListLineKind kind;
        std::string name;
    };
    // Lengths of a SHA-1 and a SHA-256 in hex; the second is also the longest hash accepted.
    const std::string full(40, 'a'), sha256(64, 'b');
    const std::vector<Case> cases = {
        {"", ListLineKind::Empty, ""},
        {"   \t\r", ListLineKind::Empty, ""},
        {"# a comment", ListLineKind::Empty, ""},
        {"  # an indented comment", ListLineKind::Empty, ""},
        {full, ListLineKind::Hash, full},
        {full + " # clang-format", ListLineKind::Hash, full},
        {"\t" + full + "\r", ListLineKind::Hash, full},
        {full + "#no blank", ListLineKind::Hash, full},
        {sha256, ListLineKind::Hash, sha256},
        {"DeadBeef", ListLineKind::Hash, "DeadBeef"},
        {"abcd", ListLineKind::Hash, "abcd"},
        {"abc", ListLineKind::Invalid, "abc"},
        {sha256 + "0", ListLineKind::Invalid, sha256 + "0"},
        {"HEAD", ListLineKind::Invalid, "HEAD"},
        {full + " " + full, ListLineKind::Invalid, full + " " + full},
        {"v1.0 # a tag", ListLineKind::Invalid, "v1.0"},
        {"g123456", ListLineKind::Invalid, "g123456"},
    };
    for (const Case &c : cases) {
        const reformats::ListLine read = reformats::ReadListLine(c.line);
        EXPECT_EQ(read.kind, c.kind) << c.line;
        // The name counts for refused lines too: "v1.0 # a tag" must give "v1.0".
        EXPECT_EQ(std::string(read.name), c.name) << c.line;
    }
}

} // namespace
