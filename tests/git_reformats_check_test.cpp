// SPDX-License-Identifier: MIT
// git reformats --check on lists with wrong entries: one a list, in a
// SHA-1 and in a SHA-256 repository, each list's output and status stated
// here, and a list of several batches with wrong entries in each. For
// every list, git itself says what it refuses: `git blame
// --ignore-revs-file` on the same repository must succeed exactly when
// --check says of no entry that git refuses it.
#include "folder.h"
#include "git_repository.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

const std::string kNul(1, '\0');

// "-jN", or "-j1" where the tests run on one processor and no thread may
// start (qemu-i386 hangs where a dynamically linked program starts one).
std::string Jobs(int n) { return "-j" + std::to_string(ProcessorsAvailable() >= 2 ? n : 1); }

// What --check says of an entry that git refuses, and of no other.
bool SaysGitRefuses(const std::string &out) {
    for (const char *refusal :
         {": not a full object name (git refuses abbreviations)\n", ": a SHA-256 name in a SHA-1 repository\n",
          ": a SHA-1 name in a SHA-256 repository\n", ": not an object name (git takes "})
        if (out.find(refusal) != std::string::npos)
            return true;
    return false;
}

// A file's history: its reformat, a commit that changes its code, and tags
// of both, of the tree, of a tag, and of a commit that is not here.
struct History {
    Folder folder;
    Repository repo;
    std::map<std::string, std::string> ids; // by the names used below
};

void MakeHistory(History &h, const std::string &options) {
    Repository &r = h.repo;
    r.path = h.folder.path() + "/repo";
    Init(r, options);
    Put(r, "x.c", "int f(){return 1;}\n");
    h.ids["root"] = Commit(r, "Start");
    Put(r, "x.c", "int f() { return 1; }\n");
    h.ids["format"] = Commit(r, "Reformat");
    Put(r, "x.c", "int f() { return 2; }\n");
    h.ids["edit"] = Commit(r, "Edit");
    const std::string tags = "-c advice.nestedTag=false tag -a -m tagged ";
    Git(r, tags + "format-tag " + h.ids["format"]);
    Git(r, tags + "edit-tag " + h.ids["edit"]);
    Git(r, tags + "tree-tag HEAD^{tree}");
    Git(r, tags + "tag-tag format-tag");
    for (const std::string name : {"format-tag", "edit-tag", "tree-tag", "tag-tag"})
        h.ids[name] = Trimmed(Git(r, "rev-parse " + name));
    h.ids["tree"] = Trimmed(Git(r, "rev-parse HEAD^{tree}"));
    h.ids["blob"] = Trimmed(Git(r, "rev-parse HEAD:x.c"));
    h.ids["missing"] = std::string(h.ids["root"].size(), '7');
    h.ids["lost-tag"] = Trimmed(Sh("printf 'object %s\\ntype commit\\ntag lost\\ntagger T <t@example.com> 0 +0000\\n\\n"
                                   "lost\\n' " +
                                   h.ids["missing"] + " | git -C " + Quote(r.path) + " hash-object -t tag -w --stdin"));
    // A commit that two files stop, and that passes over a symlink.
    Put(r, "x.c", "int f() { return 3; }\n");
    Put(r, "y.c", "int y;\n");
    std::filesystem::create_symlink("x.c", r.path + "/link.h");
    h.ids["several"] = Commit(r, "Edit, a file added, a symlink");
}

const History &Sha1History() {
    static History *h = [] {
        auto *history = new History;
        MakeHistory(*history, "");
        return history;
    }();
    return *h;
}

// git blame through the list: true where it took it, false where it died.
bool GitBlameTakes(const History &h, const std::string &list) {
    const int status = std::system(
        ("git -C " + Quote(h.repo.path) + " blame --ignore-revs-file=" + Quote(list) + " x.c >/dev/null 2>&1").c_str());
    EXPECT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 128)) << status;
    return status == 0;
}

std::string ListPath(const History &h) { return h.folder.path() + "/ignore-revs"; }

struct Checked {
    std::string list; // its path
    Outcome outcome;
};

// Checks a list with git reformats, and with git blame: it must take the
// list exactly when --check says of no entry that git refuses it.
Checked Check(const History &h, const std::string &content, const std::vector<std::string> &options = {}) {
    Checked checked;
    checked.list = ListPath(h);
    Put(Repository{h.folder.path()}, "ignore-revs", content);
    Invocation how;
    how.argv = {GIT_REFORMATS_PATH, "--check=" + checked.list};
    how.argv.insert(how.argv.end(), options.begin(), options.end());
    how.directory = h.repo.path;
    checked.outcome = RunProgram(how);
    EXPECT_EQ(GitBlameTakes(h, checked.list), !SaysGitRefuses(checked.outcome.out))
        << ::testing::PrintToString(content.substr(0, 200));
    return checked;
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// A list of a reformat, then one entry, and what --check says of that.
struct Case {
    std::string entry; // the list's second line, with its line end if any
    std::string said;  // what follows "<list>:2: ", or nothing where all is well
};

void CheckEach(const History &h, const std::vector<Case> &cases) {
    for (const Case &c : cases) {
        const Checked checked = Check(h, h.ids.at("format") + " # Reformat\n" + c.entry);
        const Outcome &o = checked.outcome;
        const std::string entry = ::testing::PrintToString(c.entry.substr(0, 200));
        EXPECT_EQ(o.status, c.said.empty() ? 0 : 1) << entry << ": " << o.err;
        EXPECT_EQ(o.err, "") << entry;
        EXPECT_EQ(o.out, c.said.empty() ? "" : checked.list + ":2: " + c.said + "\n") << entry;
    }
}

const std::string kAbbreviation = ": not a full object name (git refuses abbreviations)";

// What git refuses, what it takes and passes over (no commit), and what it
// takes as a commit, by git's rules for the name, the blanks, the comment
// and the NUL that ends a C string.
TEST(GitReformatsCheck, SaysWhatGitRefusesOrPassesOver) {
    const History &h = Sha1History();
    const std::string &format = h.ids.at("format"), &edit = h.ids.at("edit");
    const std::string notAName = ": not an object name (git takes 40 hex digits)";
    const std::string codeChanged = ": x.c: code changed, first at line 1 (line 1 after)";
    const std::string blanks(100000, ' '), digits(100000, 'f');
    CheckEach(h,
              {
                  {format.substr(0, 12) + "\n", format.substr(0, 12) + kAbbreviation},
                  {format.substr(0, 4) + "\n", format.substr(0, 4) + kAbbreviation},
                  {Upper(format) + "\n", ""},
                  {format + format.substr(0, 24) + "\n",
                   format + format.substr(0, 24) + ": a SHA-256 name in a SHA-1 repository"},
                  {format + "0\n", format + "0" + notAName},
                  {"HEAD\n", "HEAD" + notAName},
                  {"format-tag\n", "format-tag" + notAName},
                  {format.substr(0, 20) + " " + format.substr(20) + "\n",
                   format.substr(0, 20) + " " + format.substr(20) + notAName},
                  // What git takes, and passes over as no commit.
                  {h.ids.at("missing") + "\n", h.ids.at("missing") + ": not in this repository"},
                  {h.ids.at("tree") + "\n", h.ids.at("tree") + ": not a commit but a tree"},
                  {h.ids.at("blob") + "\n", h.ids.at("blob") + ": not a commit but a blob"},
                  {h.ids.at("tree-tag") + "\n", h.ids.at("tree-tag") + ": not a commit but a tag of a tree"},
                  {h.ids.at("lost-tag") + "\n", h.ids.at("lost-tag") + ": a tag of an object not in this repository"},
                  // Commits, and the tags that git peels to them.
                  {edit + "\n", edit + codeChanged},
                  {h.ids.at("root") + "\n", h.ids.at("root") + ": the root commit"},
                  {h.ids.at("format-tag") + " # the tag\n", ""},
                  {h.ids.at("tag-tag") + "\n", ""},
                  {h.ids.at("edit-tag") + "\n", h.ids.at("edit-tag") + codeChanged},
                  // Every file that stops it, and no other.
                  {h.ids.at("several") + "\n",
                   h.ids.at("several") + ": y.c: added; x.c: code changed, first at line 1 (line 1 after)"},
                  // Blanks: space, tab and CR, and no other.
                  {"\t " + format + " \t\r\n", ""},
                  {format + "\r\n", ""},
                  {format + "\v\n", "\"" + format + "\\v\"" + notAName},
                  {"\f" + format + "\n", "\"\\f" + format + "\"" + notAName},
                  {format + "\rx\n", "\"" + format + "\\rx\"" + notAName},
                  // A comment, with or without a blank before it.
                  {format + "#no blank\n", ""},
                  {"#" + kNul + "x\n", ""},
                  // git reads no further than a NUL, nor looks for a # past it.
                  {format + kNul + "junk # x\n", ""},
                  {edit + kNul + "\n", "\"" + edit + "\\000\"" + codeChanged},
                  {format + " " + kNul + "\n", "\"" + format + " \\000\"" + notAName},
                  {"  " + kNul + " # " + format + "\n", "\"\\000 # " + format + "\"" + notAName},
                  // The last line without its line end; lines of any length.
                  {edit, edit + codeChanged},
                  {blanks + format + blanks + "# " + digits + "\n", ""},
                  {blanks + digits + blanks + "\n", digits.substr(0, 80) + "..." + notAName},
              });
}

TEST(GitReformatsCheck, TakesAListOfNothing) {
    const History &h = Sha1History();
    for (const std::string content : {"", "\n", "# nothing yet\n\n  \t\r\n", "# no line end"}) {
        const Outcome o = Check(h, content).outcome;
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, "");
    }
}

TEST(GitReformatsCheck, ReadsSha256Lists) {
    History h;
    MakeHistory(h, "--object-format=sha256");
    const std::string &format = h.ids.at("format"), &edit = h.ids.at("edit");
    ASSERT_EQ(format.size(), 64u);
    const std::string notAName = ": not an object name (git takes 64 hex digits)";
    CheckEach(h, {
                     {Upper(format) + "\n", ""},
                     {h.ids.at("format-tag") + "\n", ""},
                     {format.substr(0, 40) + "\n", format.substr(0, 40) + ": a SHA-1 name in a SHA-256 repository"},
                     {format.substr(0, 12) + "\n", format.substr(0, 12) + kAbbreviation},
                     {format.substr(0, 41) + "\n", format.substr(0, 41) + kAbbreviation},
                     {format + "0\n", format + "0" + notAName},
                     {"HEAD\n", "HEAD" + notAName},
                     {h.ids.at("missing") + "\n", h.ids.at("missing") + ": not in this repository"},
                     {h.ids.at("tree") + "\n", h.ids.at("tree") + ": not a commit but a tree"},
                     {edit + "\n", edit + ": x.c: code changed, first at line 1 (line 1 after)"},
                 });
}

// Entries are read, resolved and judged a batch at a time: a list of
// three batches and more, with a wrong entry of each kind in several of
// them, among comments; what is said comes in the list's order, whatever
// the number of threads. Without its abbreviations, git takes the list.
TEST(GitReformatsCheck, ChecksAListOfSeveralBatches) {
    const History &h = Sha1History();
    for (const bool abbreviations : {true, false}) {
        std::string content, said;
        const std::string list = ListPath(h);
        std::size_t line = 0;
        auto add = [&](const std::string &entry, const std::string &why) {
            content += entry + "\n";
            line++;
            if (!why.empty())
                said += list + ":" + std::to_string(line) + ": " + entry + why + "\n";
        };
        for (int entry = 0; entry < 2600; entry++) {
            if (entry % 10 == 0)
                add("# the next ten", "");
            if (entry == 3 || entry == 1500)
                add(h.ids.at("edit"), ": x.c: code changed, first at line 1 (line 1 after)");
            else if ((entry == 1023 || entry == 2500) && abbreviations)
                add(h.ids.at("format").substr(0, 9), kAbbreviation);
            else if (entry == 1024 || entry == 2047)
                add(h.ids.at("tree"), ": not a commit but a tree");
            else if (entry == 2048)
                add(h.ids.at("missing"), ": not in this repository");
            else
                add(h.ids.at("format") + " # Reformat", "");
        }
        add(h.ids.at("root"), ": the root commit");
        for (const int jobs : {1, 4}) {
            const Checked checked = Check(h, content, {Jobs(jobs)});
            EXPECT_EQ(checked.outcome.status, 1) << checked.outcome.err;
            EXPECT_EQ(checked.outcome.err, "");
            EXPECT_EQ(checked.outcome.out, said);
        }
    }
}

} // namespace
