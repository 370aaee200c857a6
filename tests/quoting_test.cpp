// SPDX-License-Identifier: MIT
// Paths quoted as git quotes them, byte by byte, with git ls-files for the
// oracle under both settings of core.quotePath; subjects made fit for one
// line of a terminal.
#include "git/quoting.h"
#include "folder.h"
#include "git_repository.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Fields(const std::string &text, char end) {
    std::vector<std::string> fields;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t at = text.find(end, from);
        fields.push_back(text.substr(from, at - from));
        from = at == std::string::npos ? text.size() : at + 1;
    }
    return fields;
}

// Every byte that a name may hold (all but NUL and '/'), between two
// letters, and names of several escapes, of UTF-8, and of none.
TEST(QuotePath, QuotesEveryByteAsGitDoes) {
    const Folder folder;
    Repository r{folder.path() + "/names"};
    Init(r);
    for (int byte = 1; byte < 256; byte++)
        if (byte != '/')
            Put(r, "a" + std::string(1, static_cast<char>(byte)) + "z", "");
    for (const std::string name : {"\t\"\\\x7f\xff", "\xc3\xa9t\xc3\xa9.c", "plain.c", "a b.c"})
        Put(r, name, "");
    Git(r, "add -A");
    const std::vector<std::string> names = Fields(Git(r, "ls-files -z"), '\0');
    for (const bool quoteHighBytes : {true, false}) {
        const std::vector<std::string> shown =
            Fields(Git(r, std::string("-c core.quotePath=") + (quoteHighBytes ? "true" : "false") + " ls-files"), '\n');
        ASSERT_EQ(shown.size(), names.size());
        for (std::size_t i = 0; i < names.size(); i++)
            EXPECT_EQ(git::QuotePath(names[i], quoteHighBytes), shown[i])
                << testing::PrintToString(names[i]) << (quoteHighBytes ? " quoted" : " as it is");
    }
}

TEST(PrintableSubject, MakesControlCharactersAndDelQuestionMarks) {
    struct Case {
        std::string subject, printable;
    };
    const std::vector<Case> cases = {
        {"Reformat", "Reformat"},
        {"tab\there, and a line\nend\r", "tab?here, and a line?end?"},
        {"\x1b[31mred\x07", "?[31mred?"},
        {std::string("\x00\x01\x1f", 3), "???"},
        {"DEL\x7f!", "DEL?!"},
        {" ~", " ~"},
        {"caf\xe9, \xc3\xa9t\xc3\xa9 \xff", "caf\xe9, \xc3\xa9t\xc3\xa9 \xff"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(git::PrintableSubject(c.subject), c.printable) << testing::PrintToString(c.subject);
}

} // namespace
