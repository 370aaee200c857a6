// SPDX-License-Identifier: MIT
// The lines of a list of commits, read as git reads .git-blame-ignore-revs.
#include "git/ignore_revs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using git::ListLineKind;

TEST(ListLines, ReadAsGitReadsThem) {
    struct Case {
        std::string line;
        git::ListLineKind kind;
        std::string name;
    };
    const std::string full(40, 'a'), sha256(64, 'b');
    const std::vector<Case> cases = {
        {"", git::ListLineKind::Empty, ""},
        {"   \t\r", git::ListLineKind::Empty, ""},
        {"# a comment", git::ListLineKind::Empty, ""},
        {"  # an indented comment", git::ListLineKind::Empty, ""},
        {full, git::ListLineKind::Hash, full},
        {full + " # clang-format", git::ListLineKind::Hash, full},
        {"\t" + full + "\r", git::ListLineKind::Hash, full},
        {full + "#no blank", git::ListLineKind::Hash, full},
        {sha256, git::ListLineKind::Hash, sha256},
        {"DeadBeef", git::ListLineKind::Hash, "DeadBeef"},
        {"abcd", git::ListLineKind::Hash, "abcd"},
        {"abc", git::ListLineKind::Invalid, "abc"},
        {sha256 + "0", git::ListLineKind::Invalid, sha256 + "0"},
        {"HEAD", git::ListLineKind::Invalid, "HEAD"},
        {full + " " + full, git::ListLineKind::Invalid, full + " " + full},
        {"v1.0 # a tag", git::ListLineKind::Invalid, "v1.0"},
        {"g123456", git::ListLineKind::Invalid, "g123456"},
    };
    for (const Case &c : cases) {
        const git::ListLine read = git::ReadListLine(c.line);
        EXPECT_EQ(read.kind, c.kind) << c.line;
        EXPECT_EQ(std::string(read.name), c.name) << c.line;
    }
}

} // namespace
