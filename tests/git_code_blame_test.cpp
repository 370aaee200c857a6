// SPDX-License-Identifier: MIT
// git-code-blame, run as a program on repositories that the tests build
// with git: what a reformat, a mixed commit and the formatters' own edits
// are blamed for, each stated here; then the paths that git blame takes
// (renames, a shallow boundary, the work tree, files that are not C or
// C++, a subfolder), with git blame's own output as the oracle; and the
// troubles, each with git's status and a message.
#include "folder.h"
#include "git_repository.h"
#include "line_history.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kName = BaseName(GIT_CODE_BLAME_PATH);

Outcome CodeBlame(const std::string &directory, const std::vector<std::string> &args,
                  const std::vector<std::string> &env = {}) {
    Invocation how;
    how.argv = {GIT_CODE_BLAME_PATH};
    how.argv.insert(how.argv.end(), args.begin(), args.end());
    how.directory = directory;
    how.extraEnv = env;
    return RunProgram(how);
}

// The commit that each line of `-l -s` output names: whole ids, or, for
// a boundary commit, its id after the caret, one digit short.
std::vector<std::string> CommitsOf(const std::string &output) {
    std::vector<std::string> commits;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::string id = line.substr(0, line.find(' '));
        if (!id.empty() && id[0] == '^')
            id.erase(0, 1);
        commits.push_back(id);
    }
    return commits;
}

// The subject of each line's commit, from `-l -s` output.
std::vector<std::string> SubjectsOf(const Repository &repo, const std::string &output) {
    std::vector<std::string> subjects;
    for (const std::string &id : CommitsOf(output))
        subjects.push_back(id.find_first_not_of('0') == std::string::npos
                               ? "(work tree)"
                               : Trimmed(Git(repo, "log -1 --format=%s " + id)));
    return subjects;
}

std::vector<std::string> BlamedSubjects(const Repository &repo, const std::string &file,
                                        const std::vector<std::string> &more = {}) {
    std::vector<std::string> args{"-l", "-s"};
    args.insert(args.end(), more.begin(), more.end());
    args.push_back(file);
    const Outcome o = CodeBlame(repo.path, args);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    return SubjectsOf(repo, o.out);
}

using Subjects = std::vector<std::string>;

// ---- What a line is blamed on ----------------------------------------------

// A reformat that splits and joins lines, re-indents and moves tokens
// appears nowhere; the edit after it shows on its line alone.
TEST(GitCodeBlame, LooksThroughAReformat) {
    const Folder folder;
    Repository r{folder.path()};
    Init(r);
    Put(r, "a.c", "int add(int x,int y){return x+y;}\n"
                  "int main(void){\n"
                  "if (add(1,2)==3) return 0;\n"
                  "return 1;\n"
                  "}\n");
    Commit(r, "write");
    Put(r, "a.c", "int add(int x, int y)\n"
                  "{\n"
                  "    return x + y;\n"
                  "}\n"
                  "int main(void)\n"
                  "{\n"
                  "    if (add(1, 2) == 3)\n"
                  "        return 0;\n"
                  "    return 1;\n"
                  "}\n");
    Commit(r, "reformat");
    Put(r, "a.c", "int add(int x, int y)\n"
                  "{\n"
                  "    return x + y;\n"
                  "}\n"
                  "int main(void)\n"
                  "{\n"
                  "    if (add(1, 2) == 3)\n"
                  "        return 0;\n"
                  "    return 2;\n"
                  "}\n");
    Commit(r, "edit");
    EXPECT_EQ(BlamedSubjects(r, "a.c"), (Subjects{"write", "write", "write", "write", "write", "write", "write",
                                                  "write", "edit", "write"}));
}

// A re-indent can give one statement the text that another's line had: the
// line diff then keeps that line for the wrong statement. The tokens around
// it say otherwise, in a pure reformat, in one with an edit after it, and
// in one with edits at both ends.
TEST(GitCodeBlame, KeepsNoLineThatAReformatGaveAnotherStatementsText) {
    const Folder folder;
    Repository r{folder.path()};
    Init(r);
    Put(r, "a.c", "void f(void) {\n"
                  "  g(1);\n"
                  "  if (x)\n"
                  "    g(1);\n"
                  "  h(2);\n"
                  "}\n");
    Commit(r, "write");
    Put(r, "a.c", "void f(void) {\n"
                  "    g(1);\n"
                  "    if (x)\n"
                  "        g(1);\n"
                  "    h(2);\n"
                  "}\n");
    Commit(r, "reformat");
    EXPECT_EQ(BlamedSubjects(r, "a.c"), (Subjects(6, "write")));
    Put(r, "a.c", "void f(void) {\n"
                  "  g(1);\n"
                  "  if (x)\n"
                  "    g(1);\n"
                  "  h(3);\n"
                  "}\n");
    Commit(r, "reformat and edit");
    EXPECT_EQ(BlamedSubjects(r, "a.c"), (Subjects{"write", "write", "write", "write", "reformat and edit", "write"}));
    Put(r, "a.c", "void f(int y) {\n"
                  "    g(1);\n"
                  "    if (x)\n"
                  "        g(1);\n"
                  "    h(4);\n"
                  "}\n");
    Commit(r, "edit both ends");
    EXPECT_EQ(BlamedSubjects(r, "a.c"),
              (Subjects{"edit both ends", "write", "write", "write", "edit both ends", "write"}));
}

// A commit that reformats and edits shows only where it changed tokens
// or the words of a comment; a comment re-wrapped, its markers changed,
// keeps its origin.
TEST(GitCodeBlame, ShowsAMixedCommitOnlyWhereItEdited) {
    const Folder folder;
    Repository r{folder.path()};
    Init(r);
    Put(r, "a.cc", "// Sums the two\n"
                   "// numbers given.\n"
                   "int add(int x,int y){return x+y;}\n"
                   "int twice(int x){return 2*x;}\n");
    Commit(r, "write");
    Put(r, "a.cc", "/* Sums the two numbers given. */\n"
                   "int add(int x, int y) { return x + y; }\n"
                   "int twice(int x) { return 3 * x; }\n");
    Commit(r, "mixed");
    Put(r, "a.cc", "/* Sums the two numbers asked for. */\n"
                   "int add(int x, int y) { return x + y; }\n"
                   "int twice(int x) { return 3 * x; }\n");
    Commit(r, "words");
    EXPECT_EQ(BlamedSubjects(r, "a.cc"), (Subjects{"words", "write", "mixed"}));
}

// Includes and using-declarations that a block reordered keep their
// origin; braces added around a statement claim no line but one of their
// own, unless --formatter-edits counts them.
TEST(GitCodeBlame, LetsTheFormattersEditsClaimNothing) {
    const Folder folder;
    Repository r{folder.path()};
    Init(r);
    Put(r, "a.cpp", "#include <vector>\n"
                    "#include <string>\n"
                    "using std::vector;\n"
                    "using std::string;\n"
                    "int f(int x) {\n"
                    "    if (x)\n"
                    "        return 1;\n"
                    "    return 0;\n"
                    "}\n");
    Commit(r, "write");
    Put(r, "a.cpp", "#include <string>\n"
                    "#include <vector>\n"
                    "using std::string;\n"
                    "using std::vector;\n"
                    "int f(int x) {\n"
                    "    if (x) {\n"
                    "        return 1;\n"
                    "    }\n"
                    "    return 0;\n"
                    "}\n");
    Commit(r, "tidy");
    EXPECT_EQ(BlamedSubjects(r, "a.cpp"),
              (Subjects{"write", "write", "write", "write", "write", "write", "write", "tidy", "write", "write"}));
    // Counted as edits, a reordered pair of lines is a line kept and a line
    // moved: which of the two the line diff keeps is its own choice.
    const Subjects counted = BlamedSubjects(r, "a.cpp", {"--formatter-edits"});
    ASSERT_EQ(counted.size(), 10u);
    for (const std::size_t pair : {0, 2})
        EXPECT_NE(counted[pair], counted[pair + 1]) << "lines " << pair + 1 << " and " << pair + 2;
    EXPECT_EQ(Subjects(counted.begin() + 4, counted.end()),
              (Subjects{"write", "tidy", "write", "tidy", "write", "write"}));
}

// A commit that blame is told to look past is looked past on top: the
// lines that it changed go to the commit before.
TEST(GitCodeBlame, LooksPastTheCommitsItIsToldTo) {
    const Folder folder;
    Repository r{folder.path()};
    Init(r);
    Put(r, "a.c", "int a = 1;\nint b = 2;\n");
    Commit(r, "write");
    Put(r, "a.c", "int a = 1;\nint b = 3;\n");
    const std::string bump = Commit(r, "bump");
    EXPECT_EQ(BlamedSubjects(r, "a.c"), (Subjects{"write", "bump"}));
    EXPECT_EQ(BlamedSubjects(r, "a.c", {"--ignore-rev", bump}), (Subjects{"write", "write"}));
    Put(r, "list", bump + "\n");
    EXPECT_EQ(BlamedSubjects(r, "a.c", {"--ignore-revs-file", "list"}), (Subjects{"write", "write"}));
    Git(r, "config blame.ignoreRevsFile list");
    EXPECT_EQ(BlamedSubjects(r, "a.c"), (Subjects{"write", "write"}));
    // An empty name empties the list, as git's does.
    EXPECT_EQ(BlamedSubjects(r, "a.c", {"--ignore-revs-file="}), (Subjects{"write", "bump"}));
}

// ---- The paths that git blame takes, with its output as the oracle ------

struct Compared {
    std::string name;
    std::vector<std::string> args;
};

// git blame is this machine's (line_history.h), never run under the
// emulator of a cross build.
void ExpectAsGitBlame(const std::string &directory, const std::vector<Compared> &cases) {
    for (const Compared &c : cases) {
        const Outcome ours = CodeBlame(directory, c.args);
        const Blamed git = GitBlame(directory, c.args);
        EXPECT_EQ(ours.status, git.status) << c.name << "\n" << ours.err;
        EXPECT_EQ(ours.out, git.out) << c.name;
    }
}

// A file renamed, then edited under its new name: its old lines keep
// their commit and their old name (-f), as git blame follows the rename.
TEST(GitCodeBlame, FollowsRenamesAsGitBlameDoes) {
    const Folder folder;
    Repository r{folder.path()};
    Init(r);
    Put(r, "old.c", "int a;\nint b;\nint c;\n");
    Commit(r, "write");
    Git(r, "mv old.c new.c");
    Commit(r, "rename");
    Put(r, "new.c", "int a;\nint bb;\nint c;\n");
    Commit(r, "edit");
    Git(r, "mv new.c src.c");
    Put(r, "src.c", "int a;\nint bb;\nint c;\nint d;\n");
    Commit(r, "rename and add");
    ExpectAsGitBlame(r.path, {{"default", {"src.c"}},
                              {"-f", {"-f", "src.c"}},
                              {"--porcelain", {"--porcelain", "src.c"}},
                              {"--line-porcelain", {"--line-porcelain", "src.c"}},
                              {"--incremental", {"--incremental", "src.c"}},
                              {"old revision", {"HEAD~1", "--", "new.c"}}});
}

// Two branches that edit different lines, merged: each line keeps the
// commit of its branch.
TEST(GitCodeBlame, PassesThroughMergesAsGitBlameDoes) {
    const Folder folder;
    Repository r{folder.path()};
    Init(r);
    Put(r, "m.h", "int a;\nint b;\nint c;\nint d;\n");
    Commit(r, "write");
    Git(r, "checkout -q -b side");
    Put(r, "m.h", "int a;\nint b;\nint c;\nint dd;\n");
    Commit(r, "side edit");
    Git(r, "checkout -q main");
    Put(r, "m.h", "int aa;\nint b;\nint c;\nint d;\n");
    Commit(r, "main edit");
    Sh("cd " + Quote(r.path) + " && GIT_AUTHOR_DATE='1798770000 +0000' GIT_COMMITTER_DATE='1798770000 +0000' " +
       "git merge -q --no-ff -m merge side");
    // A merge that takes the other side's file as it stands differs from
    // its first parent alone.
    Git(r, "checkout -q side");
    Git(r, "merge -q --ff-only main");
    Put(r, "m.h", "int aa;\nint bb;\nint c;\nint dd;\n");
    Commit(r, "side again");
    Git(r, "checkout -q main");
    Put(r, "other.txt", "x\n");
    Commit(r, "elsewhere");
    Sh("cd " + Quote(r.path) + " && GIT_AUTHOR_DATE='1798780000 +0000' GIT_COMMITTER_DATE='1798780000 +0000' " +
       "git merge -q --no-ff -m 'merge again' side");
    ExpectAsGitBlame(r.path, {{"default", {"m.h"}},
                              {"--porcelain", {"--porcelain", "m.h"}},
                              {"--first-parent", {"--first-parent", "m.h"}}});
}

// A shallow clone's oldest commit is a boundary, marked as git marks it,
// and so is the oldest commit that --since lets in.
TEST(GitCodeBlame, MarksAShallowBoundaryAsGitBlameDoes) {
    const Folder folder;
    Repository r{folder.path() + "/full"};
    Init(r);
    Put(r, "a.c", "int a;\n");
    Commit(r, "one");
    Put(r, "a.c", "int a;\nint b;\n");
    Commit(r, "two");
    Put(r, "a.c", "int a;\nint b;\nint c;\n");
    Commit(r, "three");
    const std::string clone = folder.path() + "/shallow";
    Sh("git clone -q --depth 2 file://" + Quote(r.path) + " " + Quote(clone));
    ExpectAsGitBlame(clone, {{"default", {"a.c"}}, {"--root", {"--root", "a.c"}}, {"-b", {"-b", "a.c"}}});
    // --since makes a boundary of the oldest commit that it lets in.
    ExpectAsGitBlame(r.path, {{"--since", {"--since=2027-01-01 00:01:30 +0000", "a.c"}},
                              {"--since, porcelain", {"--porcelain", "--since", "2027-01-01 00:01:30 +0000", "a.c"}}});
}

// Without a revision the work tree's file is blamed: its uncommitted
// lines are the work tree's, all zeros, "Not Committed Yet".
TEST(GitCodeBlame, BlamesTheWorkTreesFile) {
    const Folder folder;
    Repository r{folder.path()};
    Init(r);
    Put(r, "a.c", "int a;\nint b;\n");
    Commit(r, "write");
    Put(r, "a.c", "int a;\nint b;\nint c;\n");
    const Outcome o = CodeBlame(r.path, {"-l", "-s", "a.c"});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::vector<std::string> commits = CommitsOf(o.out);
    ASSERT_EQ(commits.size(), 3u);
    EXPECT_EQ(commits[2], std::string(40, '0'));
    EXPECT_NE(o.out.find(") int c;\n"), std::string::npos) << o.out;
    const Outcome porcelain = CodeBlame(r.path, {"--porcelain", "a.c"});
    EXPECT_NE(porcelain.out.find("\nauthor Not Committed Yet\n"), std::string::npos) << porcelain.out;
    EXPECT_NE(porcelain.out.find("\nsummary Version of a.c from a.c\n"), std::string::npos) << porcelain.out;
    // --contents blames other bytes as the work tree's.
    Put(r, "other", "int a;\nint z;\n");
    const std::vector<std::string> contents = CommitsOf(CodeBlame(r.path, {"-l", "-s", "--contents", "other", "a.c"}).out);
    ASSERT_EQ(contents.size(), 2u);
    EXPECT_EQ(contents[1], std::string(40, '0'));
    EXPECT_NE(contents[0], std::string(40, '0'));
    // A rename in the index is followed, as git blame follows it.
    Git(r, "mv a.c b.c");
    ExpectAsGitBlame(r.path, {{"staged rename", {"-s", "-f", "b.c"}}});
}

// What is not C or C++, or is binary, git blame blames; a file is named
// from the folder the command runs in, or by its absolute path.
TEST(GitCodeBlame, HandsOtherFilesToGitBlameAndTakesPathsAsGitDoes) {
    const Folder folder;
    Repository r{folder.path()};
    Init(r);
    Put(r, "notes.txt", "one\ntwo\n");
    Put(r, "data.c", std::string("int\0a;\n", 7));
    Put(r, "src/deep/a.c", "int a;\nint b;\n");
    Commit(r, "write");
    Put(r, "notes.txt", "one\nthree\n");
    Put(r, "src/deep/a.c", "int a;\nint bb;\n");
    Commit(r, "edit");
    ExpectAsGitBlame(r.path, {{"text", {"notes.txt"}},
                              {"text, porcelain", {"--porcelain", "HEAD", "--", "notes.txt"}},
                              {"binary", {"data.c"}},
                              {"absolute path", {r.path + "/src/deep/a.c"}}});
    ExpectAsGitBlame(r.path + "/src", {{"relative", {"deep/../deep/./a.c"}}, {"from a subfolder", {"deep/a.c"}}});
}

// The same history in a SHA-256 repository: whole names are 64 digits.
TEST(GitCodeBlame, ReadsSha256Repositories) {
    const Folder folder;
    Repository r{folder.path()};
    Init(r, "--object-format=sha256");
    Put(r, "a.c", "int a;\nint b;\n");
    Commit(r, "write");
    Put(r, "a.c", "int a;\nint c;\n");
    Commit(r, "edit");
    ExpectAsGitBlame(r.path, {{"default", {"a.c"}}, {"-l", {"-l", "a.c"}}, {"--porcelain", {"--porcelain", "a.c"}}});
}

// ---- Troubles ------------------------------------------------------------

struct Trouble {
    std::string name;
    std::vector<std::string> args;
    int status;
    std::string said;  // what standard error must hold
};

TEST(GitCodeBlame, RefusesWhatItCannotBlame) {
    const Folder folder;
    Repository r{folder.path() + "/repo"};
    Init(r);
    Put(r, "a.c", "int a;\nint b;\n");
    Commit(r, "write");
    const std::vector<Trouble> troubles{
        {"no such path", {"nope.c"}, 128, kName + ": no such path 'nope.c' in HEAD\n"},
        {"no such path in a revision", {"HEAD", "--", "nope.c"}, 128, kName + ": no such path 'nope.c' in HEAD\n"},
        {"bad revision", {"nothing", "--", "a.c"}, 128, kName + ": bad revision 'nothing'\n"},
        {"outside", {"/etc/passwd"}, 128, "is outside repository"},
        {"lines past the end", {"-L", "5,6", "a.c"}, 128, kName + ": file a.c has only 2 lines\n"},
        {"no match", {"-L", "/zzz/", "a.c"}, 128, "-L parameter 'zzz' starting at line 1: No match"},
        {"line 0", {"-L", "0,1", "a.c"}, 128, "-L invalid line number: 0"},
        {"bad range", {"-L", "x", "a.c"}, 129, "usage: git code-blame"},
        {"unknown option", {"--bogus", "a.c"}, 129, "unknown option"},
        {"-h", {"-h"}, 129, ""},
        {"no file", {}, 129, "usage: git code-blame"},
        {"missing list", {"--ignore-revs-file", "nothing", "a.c"}, 128, "could not open object name list: nothing"},
        {"bad list", {"--ignore-revs-file", "a.c", "a.c"}, 128, "invalid object name: int a;"},
        {"bad ignored revision", {"--ignore-rev", "nothing", "a.c"}, 128, "cannot find revision nothing to ignore"},
        {"bad date", {"--date=bogus", "a.c"}, 128, "unknown date format bogus"},
    };
    for (const Trouble &t : troubles) {
        const Outcome o = CodeBlame(r.path, t.args);
        EXPECT_EQ(o.status, t.status) << t.name << "\n" << o.err;
        EXPECT_NE(o.err.find(t.said), std::string::npos) << t.name << "\n" << o.err;
        if (t.status == 128) {
            EXPECT_EQ(o.out, "") << t.name;
        }
    }
    const Outcome notRepository = CodeBlame(folder.path(), {"a.c"});
    EXPECT_EQ(notRepository.status, 128);
    EXPECT_NE(notRepository.err.find("not a git repository"), std::string::npos) << notRepository.err;
    const Outcome badBoolean = CodeBlame(r.path, {"a.c"}, {"GIT_CONFIG_PARAMETERS='blame.showEmail'='maybe'"});
    EXPECT_EQ(badBoolean.status, 128);
    EXPECT_NE(badBoolean.err.find("bad boolean config value 'maybe' for 'blame.showemail'"), std::string::npos)
        << badBoolean.err;
}

// A version whose object is corrupt or missing is trouble, said, with
// nothing on standard output.
TEST(GitCodeBlame, RefusesACorruptOrAMissingObject) {
    for (const bool corrupt : {true, false}) {
        const Folder folder;
        Repository r{folder.path()};
        Init(r);
        Put(r, "a.c", "int a;\n");
        Commit(r, "write");
        Put(r, "a.c", "int a;\nint b;\n");
        Commit(r, "edit");
        const std::string blob = Trimmed(Git(r, "rev-parse HEAD~1:a.c"));
        const std::string object = r.path + "/.git/objects/" + blob.substr(0, 2) + "/" + blob.substr(2);
        fs::remove(object);
        if (corrupt)
            Put(r, ".git/objects/" + blob.substr(0, 2) + "/" + blob.substr(2), "not zlib at all");
        const Outcome o = CodeBlame(r.path, {"a.c"});
        EXPECT_EQ(o.status, 128) << o.err;
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find(kName + ": object " + blob + " is missing or corrupt\n"), std::string::npos) << o.err;
    }
}

// The configuration that git blame reads: blame.showEmail and blame.date.
TEST(GitCodeBlame, ReadsGitBlamesSettings) {
    const Folder folder;
    Repository r{folder.path()};
    Init(r);
    Put(r, "a.c", "int a;\n");
    Commit(r, "write");
    Git(r, "config blame.showEmail true");
    Git(r, "config blame.date short");
    ExpectAsGitBlame(r.path, {{"settings", {"a.c"}}, {"settings and -t", {"-t", "a.c"}}});
}

} // namespace
