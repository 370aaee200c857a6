// SPDX-License-Identifier: MIT
// git-reformats, run as a program on repositories that the tests build with
// git: a commit of each kind, each with the verdict that it must get,
// stated here; the same history read bare, from a worktree, shallow, in
// SHA-256, with a corrupt or a missing object; and --check against a list
// with wrong entries.
#include "folder.h"
#include "git_repository.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The program's messages begin with its own base name, so every expected error line is built from
// this constant and not from a name written out by hand.
const std::string kName = BaseName(GIT_REFORMATS_PATH);

// "-jN", or "-j1" where the tests run on one processor and no thread may
// start (qemu-i386 hangs where a dynamically linked program starts one).
std::string Jobs(int n) { return "-j" + std::to_string(ProcessorsAvailable() >= 2 ? n : 1); }

// Runs the program in `directory` with `args` after its path, and gives it `input` on standard
// input. That is what --check=- reads; the tests that pass no input leave it empty. The caller
// gets the exit status and the two output streams apart, so a test can demand that one is empty
// while it compares the other.
Outcome Reformats(const std::string &directory, const std::vector<std::string> &args, const std::string &input = "") {
    Invocation how;
    how.argv = {GIT_REFORMATS_PATH};
    how.argv.insert(how.argv.end(), args.begin(), args.end());
    how.directory = directory;
    how.input = input;
    return RunProgram(how);
}

// a.c in the layouts that the history gives it: the same tokens, but for
// the include order, the braces and the edit that the commits make.
const std::string kFirst = "#include <stdio.h>\n"
                           "#include <stdlib.h>\n"
                           "int add(int x,int y){return x+y;}\n"
                           "int main(void){\n"
                           "if (add(1,2)==3) return 0;\n"
                           "return 1;\n"
                           "}\n";
// The same tokens as kFirst in the same order, with the includes left in place and no brace added
// around `return 0;`. Only blanks and line ends differ, which is what makes the step from kFirst a
// reformat without any --allow.
const std::string kFormatted = "#include <stdio.h>\n"
                               "#include <stdlib.h>\n"
                               "\n"
                               "int add(int x, int y) { return x + y; }\n"
                               "int main(void) {\n"
                               "    if (add(1, 2) == 3)\n"
                               "        return 0;\n"
                               "    return 1;\n"
                               "}\n";
// Differs from kFormatted in its first two lines alone, which change places. Keep it so: the step
// must have the include order as its one edit, or --allow=includes would no longer be enough to
// let it through.
const std::string kSorted = "#include <stdlib.h>\n"
                            "#include <stdio.h>\n"
                            "\n"
                            "int add(int x, int y) { return x + y; }\n"
                            "int main(void) {\n"
                            "    if (add(1, 2) == 3)\n"
                            "        return 0;\n"
                            "    return 1;\n"
                            "}\n";
// Adds one pair of braces around `return 0;` to kSorted and nothing else, so that --allow=braces
// alone covers the step.
const std::string kBraced = "#include <stdlib.h>\n"
                            "#include <stdio.h>\n"
                            "\n"
                            "int add(int x, int y) { return x + y; }\n"
                            "int main(void) {\n"
                            "    if (add(1, 2) == 3) {\n"
                            "        return 0;\n"
                            "    }\n"
                            "    return 1;\n"
                            "}\n";
// The 3 on line 6 above is a 4 on line 10 here.
std::string Edited(const std::string &indent) {
    // The indent is the only part that varies, so any two results hold the same tokens. The
    // history goes from four blanks to two, back again and at last to a tab, and each step is a
    // reformat of a.c. The step from kBraced to this text also changes a 3 to a 4, which no
    // --allow covers.
    return "#include <stdlib.h>\n"
           "#include <stdio.h>\n"
           "\n"
           "int add(int x, int y)\n"
           "{\n" +
           indent + "return x + y;\n" +
           "}\n"
           "int main(void)\n"
           "{\n" +
           indent + "if (add(1, 2) == 4) {\n" + indent + indent + "return 0;\n" + indent + "}\n" + indent +
           "return 1;\n" + "}\n";
}

// The two using-declarations stand with vector before string. kUtilSorted swaps just these two
// lines, so that the step between them is an edit of the usings kind and of no other.
const std::string kUtil = "#include <string>\n"
                          "#include <vector>\n"
                          "using std::vector;\n"
                          "using std::string;\n"
                          "int count(const vector<string> &v) { return (int)v.size(); }\n"
                          "int twice(int n) { return 2 * n; }\n"
                          "int thrice(int n) { return 3 * n; }\n";
// The declarations are already in this order when util.cpp is renamed later, so the rename commit
// needs no --allow=usings to be a reformat.
const std::string kUtilSorted = "#include <string>\n"
                                "#include <vector>\n"
                                "using std::string;\n"
                                "using std::vector;\n"
                                "int count(const vector<string> &v) { return (int)v.size(); }\n"
                                "int twice(int n) { return 2 * n; }\n"
                                "int thrice(int n) { return 3 * n; }\n";
// Only the blanks before the first `return` vary. The text stays so close to kUtilSorted that git,
// which pairs a deleted and an added file by their likeness, takes util.cc for util.cpp renamed.
// With one blank the result is kUtilSorted itself; the rename uses two, so that the commit changes
// bytes as well as the name.
std::string UtilLaidOut(const std::string &gap) {
    return "#include <string>\n"
           "#include <vector>\n"
           "using std::string;\n"
           "using std::vector;\n"
           "int count(const vector<string> &v) {" +
           gap + "return (int)v.size(); }\n" +
           "int twice(int n) { return 2 * n; }\n"
           "int thrice(int n) { return 3 * n; }\n";
}

// The byte 0xe9 alone is not valid UTF-8, so git shows the name in quotes with the byte in octal:
// 0xe9 is 233, or 3*64 + 5*8 + 1, hence \351 in the expected text. The escape ends at the dot,
// which is no hex digit.
const std::string kLatin1Name = "caf\xe9.c";

// The history: a commit of each kind, and which are reformats.
struct History {
    // The repository lies in this folder, as /repo, so the folder has to last as long as the
    // history is used.
    Folder folder;
    Repository repo;
    // Full object names by short keys such as "format" or "merge". The tests look them up with
    // at(), which throws for a key that the history never set, so a mistyped key fails loudly and
    // does not compare against an empty id.
    std::map<std::string, std::string> ids; // by the names used below
};

// Builds the repository on the first call and hands the same one to every later caller. The tests
// share it, so none may change it; those that damage objects work on CopyOf's copy. The order of
// commits matters: kReformats lists the reformats from newest to oldest, and the shallow clone
// test counts on "boundary" and "last" being the last two. A new commit belongs before them.
const History &TheHistory() {
    static History *h = [] {
        auto *history = new History;
        Repository &r = history->repo;
        std::map<std::string, std::string> &id = history->ids;
        r.path = history->folder.path() + "/repo";
        Init(r);
        Put(r, "a.c", kFirst);
        Put(r, "util.cpp", kUtil);
        Put(r, "b.h", "int add(int, int);\n");
        // The length is given because the text starts with a NUL, at which a plain C string would
        // end. The 11 bytes are the three control bytes, a blank, "binary" and the line feed. The
        // NUL is what makes git take the file for binary.
        Put(r, "data.bin", std::string("\0\1\2 binary\n", 11));
        Put(r, kLatin1Name, "int x = 1;\n");
        Put(r, "README.md", "A history.\n");
        Put(r, ".clang-format", "BasedOnStyle: LLVM\n");
        id["root"] = Commit(r, "Start");
        Put(r, "a.c", kFormatted);
        id["format"] = Commit(r, "Run clang-format");
        Put(r, "a.c", kSorted);
        id["includes"] = Commit(r, "Sort includes");
        Put(r, "util.cpp", kUtilSorted);
        id["usings"] = Commit(r, "Sort using-declarations");
        Put(r, "a.c", kBraced);
        id["braces"] = Commit(r, "Add braces");
        Put(r, "a.c", Edited("    "));
        id["edit"] = Commit(r, "Reformat, and an edit");
        // The move and the new layout go into one commit, so the program must pair the two names
        // before it can compare tokens. Without that pairing it would see one file deleted and
        // another added, and neither is a reformat.
        Git(r, "mv util.cpp util.cc");
        Put(r, "util.cc", UtilLaidOut("  "));
        id["rename"] = Commit(r, "Rename util.cpp, reformatted");
        Put(r, "a.c", Edited("  "));
        // An added C file has no earlier side to compare with, so it stops the commit although a.c
        // keeps its tokens. The next commit does the same with a deleted header.
        Put(r, "new.c", "int n;\n");
        id["added"] = Commit(r, "Reformat, and a new file");
        Put(r, "a.c", Edited("    "));
        Git(r, "rm -q b.h");
        id["deleted"] = Commit(r, "Reformat, and b.h deleted");
        Put(r, "a.c", Edited("  "));
        Put(r, "data.bin", std::string("\0\1\3 binary\n", 11));
        // The link has a header's name, but git stores a link's target and no source text in it.
        // The commit must remain a reformat with the link passed over, not be stopped as by the
        // added new.c.
        fs::create_symlink("a.c", r.path + "/link.h");
        Git(r, "add -A");
        // Mode 160000 is git's mode for a submodule. The entry is written straight into the index,
        // with the root commit's id as its target, and there is no vendor folder in the working
        // tree. An `add -A` after this line would stage its removal, so the add comes before it.
        Git(r, "update-index --add --cacheinfo 160000," + id["root"] + ",vendor");
        id["passed"] = Commit(r, "Reformat, with a binary file, a symlink and a submodule", false);
        // The branch leaves main at "passed". It changes util.cc while main changes README.md, so
        // both sides have a commit of their own and the merge meets no conflict.
        Git(r, "checkout -q -b side");
        Put(r, "util.cc", UtilLaidOut(" "));
        id["side"] = Commit(r, "Reformat util.cc on a branch");
        Git(r, "checkout -q main");
        Put(r, "README.md", "A history, told.\n");
        id["docs"] = Commit(r, "Docs");
        // The merge is run through the shell with both dates set from NextDate, in step with the
        // other commits' dates. A date from the clock would make the merge's id, and the ids of
        // all that follow it, differ from run to run.
        const std::string date = NextDate(r);
        Sh("GIT_AUTHOR_DATE=" + Quote(date) + " GIT_COMMITTER_DATE=" + Quote(date) + " git -C " + Quote(r.path) +
           " merge -q --no-ff -m Merge side");
        // The merge was not made by Commit, which returns the id of what it makes, so the id is
        // read back from HEAD.
        id["merge"] = Trimmed(Git(r, "rev-parse HEAD"));
        Put(r, kLatin1Name, "int x = 2;\n");
        id["latin1"] = Commit(r, "Change the file of a Latin-1 name");
        // Settings and layout change together here, and that is still a reformat. The commit after
        // it changes the settings alone: it touches no C or C++ file, so it is neither listed nor
        // explained.
        Put(r, ".clang-format", "BasedOnStyle: LLVM\nIndentWidth: 4\n");
        Put(r, "a.c", Edited("    "));
        id["settings"] = Commit(r, "Reformat with new settings");
        Put(r, ".clang-format", "BasedOnStyle: LLVM\nIndentWidth: 2\n");
        id["settingsAlone"] = Commit(r, "Change the settings alone");
        Put(r, "a.c", Edited("  "));
        // This must stay the last commit but one. A clone of depth 2 then holds it and "last", and
        // its parent is the first commit that the clone lacks.
        id["boundary"] = Commit(r, "Reformat, at the shallow clone's boundary");
        Put(r, "a.c", Edited("\t"));
        id["last"] = Commit(r, "Reformat with tabs");
        return history;
    }();
    return *h;
}

// The reformats of the history, newest first: what git-reformats prints.
std::string ReformatLines(const History &h, const std::vector<std::pair<std::string, std::string>> &commits) {
    // Builds the text that a plain run prints: one line for each pair, the full id, " # " and the
    // subject, in the order given. The subjects come from the caller, so a wrong subject in the
    // output cannot pass. The same text is also a valid list for --check, as
    // ChecksAListOfReformats uses it.
    std::string lines;
    for (const auto &[name, subject] : commits)
        lines += h.ids.at(name) + " # " + subject + "\n";
    return lines;
}

// From newest to oldest, as git walks the history. The commit "side" is reached through the merge,
// and the merge itself is not listed. The tests on ranges and on the shallow clone take entries by
// index, [0] for "last" and [1] for "boundary", so a new entry in front of them would change what
// those tests expect.
const std::vector<std::pair<std::string, std::string>> kReformats = {
    {"last", "Reformat with tabs"},
    {"boundary", "Reformat, at the shallow clone's boundary"},
    {"settings", "Reformat with new settings"},
    {"side", "Reformat util.cc on a branch"},
    {"passed", "Reformat, with a binary file, a symlink and a submodule"},
    {"rename", "Rename util.cpp, reformatted"},
    {"format", "Run clang-format"},
};

// With no arguments the walk starts at HEAD, as git log's does, which takes in the branch that was
// merged. Standard error must be empty too: passing over binaries, links and submodules is no
// cause for a message.
TEST(GitReformats, ListsTheReformatsOfTheHistory) {
    const History &h = TheHistory();
    const Outcome o = Reformats(h.repo.path, {});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, ReformatLines(h, kReformats));
}

// Each commit's verdict and what --explain says of its files, commit by
// commit (C^! is the commit alone).
TEST(GitReformats, ExplainsEachKindOfCommit) {
    const History &h = TheHistory();
    struct Case {
        std::string commit, expected;
    };
    // Each expected text starts right after the commit's id, which is known only when the history
    // has been built. An empty text means that --explain prints nothing at all for the commit, not
    // even its id, and the status is still 0.
    const std::vector<Case> cases = {
        {"root", " not a reformat # Start\n\tthe root commit\n"},
        {"format", " reformat # Run clang-format\n\t1 C or C++ file: tokens kept\n"},
        {"includes", " not a reformat # Sort includes\n\ta.c: includes reordered\n"},
        {"usings", " not a reformat # Sort using-declarations\n\tutil.cpp: using-declarations reordered\n"},
        {"braces", " not a reformat # Add braces\n\ta.c: braces or semicolons only\n"},
        {"edit", " not a reformat # Reformat, and an edit\n\ta.c: code changed, first at line 6 (line 10 after)\n"},
        {"rename", " reformat # Rename util.cpp, reformatted\n\t1 C or C++ file: tokens kept\n"},
        {"added", " not a reformat # Reformat, and a new file\n\t1 C or C++ file: tokens kept\n\tnew.c: added\n"},
        {"deleted", " not a reformat # Reformat, and b.h deleted\n\t1 C or C++ file: tokens kept\n\tb.h: deleted\n"},
        {"passed", " reformat # Reformat, with a binary file, a symlink and a submodule\n"
                   "\t1 C or C++ file: tokens kept\n\tlink.h: symlink, passed over\n"
                   "\tvendor: submodule, passed over\n\tdata.bin: binary, passed over\n"},
        {"latin1", " not a reformat # Change the file of a Latin-1 name\n\t\"caf\\351.c\": code changed, first at line "
                   "1 (line 1 after)\n"},
        {"settings", " reformat # Reformat with new settings\n\t1 C or C++ file: tokens kept\n"},
        // Merges, and commits that change no C or C++ file, are not explained.
        {"merge", ""},
        {"docs", ""},
        {"settingsAlone", ""},
    };
    for (const Case &c : cases) {
        const Outcome o = Reformats(h.repo.path, {"--explain", h.ids.at(c.commit) + "^!"});
        EXPECT_EQ(o.status, 0) << c.commit << ": " << o.err;
        EXPECT_EQ(o.out, c.expected.empty() ? "" : h.ids.at(c.commit) + c.expected) << c.commit;
    }
}

TEST(GitReformats, NamesTheRenameItJudged) {
    const History &h = TheHistory();
    // Allowing an edit that the commit does not make leaves no trace: the using-declarations were
    // sorted two C commits earlier, so no "(allowed)" line may appear. The second run shows the
    // other case, where the allowed edit is what the commit consists of and is named after the
    // count of kept files.
    const Outcome o = Reformats(h.repo.path, {"--explain", "--allow=usings", h.ids.at("rename") + "^!"});
    EXPECT_EQ(o.out, h.ids.at("rename") + " reformat # Rename util.cpp, reformatted\n\t1 C or C++ file: tokens kept\n");
    const Outcome usings = Reformats(h.repo.path, {"--explain", "--allow=usings", h.ids.at("usings") + "^!"});
    EXPECT_EQ(usings.out, h.ids.at("usings") + " reformat # Sort using-declarations\n\t1 C or C++ file: tokens kept\n"
                                               "\tutil.cpp: using-declarations reordered (allowed)\n");
}

// --allow lets each kind of edit through, and no other.
TEST(GitReformats, AllowsTheEditsNamed) {
    const History &h = TheHistory();
    // The range leaves out its left end, so the root is not judged and "format", "includes",
    // "usings", "braces" and "edit" are. The first of them needs no permission and is in every
    // answer. The last changes a number and so is in none, even with three kinds allowed at once.
    const std::string range = h.ids.at("root") + ".." + h.ids.at("edit");
    struct Case {
        std::string allow;
        std::vector<std::string> reformats; // newest first
    };
    // An empty `allow` stands for a run without the option. Each kind is tried alone first, which
    // shows that it lets its own commit through and leaves the other two out; the last case joins
    // the three in another order than that of the commits.
    const std::vector<Case> cases = {
        {"", {"format"}},
        {"--allow=includes", {"includes", "format"}},
        {"--allow=usings", {"usings", "format"}},
        {"--allow=braces", {"braces", "format"}},
        {"--allow=braces,includes,usings", {"braces", "usings", "includes", "format"}},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args{range};
        if (!c.allow.empty())
            args.insert(args.begin(), c.allow);
        const Outcome o = Reformats(h.repo.path, args);
        std::string expected;
        // The subject is asked of git here, so the case table needs the short keys only.
        for (const std::string &name : c.reformats)
            expected += h.ids.at(name) + " # " + Trimmed(Git(h.repo, "log -1 --format=%s " + h.ids.at(name))) + "\n";
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, expected) << c.allow;
    }
}

// Ranges as git log takes them, and paths that limit the changes judged: a
// commit that adds a file elsewhere reformats a.c.
TEST(GitReformats, TakesRangesAndPaths) {
    const History &h = TheHistory();
    // Left of the range stands "settings", which is excluded. Of the three commits that follow it,
    // "settingsAlone" changes no source, so two lines remain.
    const Outcome range = Reformats(h.repo.path, {h.ids.at("settings") + "..HEAD"});
    EXPECT_EQ(range.out, ReformatLines(h, {kReformats[0], kReformats[1]}));
    const Outcome excluded = Reformats(h.repo.path, {"HEAD", "^" + h.ids.at("boundary")});
    EXPECT_EQ(excluded.out, ReformatLines(h, {kReformats[0]}));
    // The path narrows the judgement as well as the walk. The commits "added" and "deleted" are
    // refused as a whole for new.c and b.h, but with a.c alone in view each is a reformat. The
    // commit "rename" lies in the range too and is not listed, since it does not change a.c.
    const Outcome paths = Reformats(h.repo.path, {h.ids.at("edit") + ".." + h.ids.at("passed"), "--", "a.c"});
    EXPECT_EQ(paths.status, 0) << paths.err;
    EXPECT_EQ(paths.out, h.ids.at("passed") + " # Reformat, with a binary file, a symlink and a submodule\n" +
                             h.ids.at("deleted") + " # Reformat, and b.h deleted\n" + h.ids.at("added") +
                             " # Reformat, and a new file\n");
}

TEST(GitReformats, PrintsTheSameWhateverTheJobs) {
    const History &h = TheHistory();
    const std::string expected = ReformatLines(h, kReformats);
    // Seven jobs do not divide the work evenly and 64 are more than the history has commits, so
    // threads with nothing to do are tried as well. The output must stay in the walk's order
    // whichever thread ends first. On a single processor Jobs turns each of these into -j1.
    for (const std::string &jobs : {Jobs(1), Jobs(2), Jobs(7), Jobs(64)}) {
        const Outcome o = Reformats(h.repo.path, {jobs});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, expected) << jobs;
    }
    // The explained lines hold more than one line for a commit, so the comparison also shows that
    // the lines of two commits are not mixed.
    const Outcome one = Reformats(h.repo.path, {Jobs(1), "--explain"});
    const Outcome many = Reformats(h.repo.path, {Jobs(5), "--explain"});
    EXPECT_EQ(one.out, many.out);
}

// A long history, made at once with fast-import: every third commit edits
// the code, the others lay it out anew. Its commits are read in batches,
// and judged on many threads, in order.
TEST(GitReformats, ReadsALongHistoryInOrder) {
    const Folder folder;
    Repository r{folder.path() + "/long"};
    Init(r);
    std::string stream;
    int value = 0;
    std::string expected;
    const int commits = 2600;
    for (int i = 1; i <= commits; i++) {
        // The value grows before the text is made, so commits 3, 6, 9 and so on are the edits. The
        // text for commit 2 returns 0, that for commit 3 returns 1, and commits 4 and 5 keep the
        // 1.
        if (i % 3 == 0)
            value++;
        // Odd commits are written tight and even ones with blanks, so each commit differs from its
        // parent in bytes even where the value stays. Commit 4 lays out anew what 3 wrote, and 5
        // lays it out again; 6 changes layout and value together.
        const std::string code = i % 2 ? "int f(){return " + std::to_string(value) + ";}\n"
                                       : "int f() { return " + std::to_string(value) + "; }\n";
        const std::string subject = "c" + std::to_string(i);
        // A commit as fast-import reads it: each `data` line gives the exact number of bytes that
        // follow, hence the sizes taken from the strings themselves. The first commit has no
        // `from` and is the root. Each later one names the mark before it, which makes a single
        // line of history, with dates one second apart. No author is given, so git uses the
        // committer.
        stream += "commit refs/heads/main\nmark :" + std::to_string(i) + "\ncommitter C <c@example.com> " +
                  std::to_string(1798761600 + i) + " +0000\ndata " + std::to_string(subject.size()) + "\n" + subject +
                  "\n" + (i > 1 ? "from :" + std::to_string(i - 1) + "\n" : "") + "M 100644 inline f.cc\ndata " +
                  std::to_string(code.size()) + "\n" + code + "\n";
        // The ids are not known yet, so the mark stands in the id's place, as in "mark:5 # c5".
        // Each line is put in front of the others, which gives the newest first. Commit 1 is the
        // root and no reformat; of the 2599 others 866 are edits, so 1733 lines are expected.
        if (i > 1 && i % 3 != 0)
            expected = "mark:" + std::to_string(i) + " # " + subject + "\n" + expected;
    }
    // The stream and the marks are kept in a folder of their own, outside the repository. The
    // stream goes through a file because Git runs a command line, in which the shell's `<` can
    // read it.
    Folder streamFolder;
    streamFolder.Write("stream", stream);
    Git(r, "fast-import --quiet --export-marks=" + Quote(streamFolder.path() + "/marks") + " < " +
               Quote(streamFolder.path() + "/stream"));
    // The marks name the commits: ":<mark> <id>" a line.
    const std::string marks = ReadFile(streamFolder.path() + "/marks");
    std::map<std::string, std::string> ids;
    for (std::size_t at = 0; at < marks.size();) {
        const std::size_t end = marks.find('\n', at);
        const std::string line = marks.substr(at, end - at);
        // A line such as ":12 <id>" becomes the key "mark:12", spelled just as in the expected
        // text.
        ids["mark" + line.substr(0, line.find(' '))] = line.substr(line.find(' ') + 1);
        at = end + 1;
    }
    // The blank after the mark belongs to the search, or "mark:1" would also be found at the start
    // of "mark:12". Only the mark is replaced and the blank stays. Each replacement removes one
    // occurrence, so the inner loop ends. The marks of the edits are not in the text and change
    // nothing.
    for (const auto &[mark, id] : ids) {
        std::string::size_type at;
        while ((at = expected.find(mark + " ")) != std::string::npos)
            expected.replace(at, mark.size(), id);
    }
    for (const std::string &jobs : {Jobs(1), Jobs(4)}) {
        const Outcome o = Reformats(r.path, {jobs});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, expected) << jobs;
    }
}

// No checkout is needed: a bare clone and a worktree read the same history.
TEST(GitReformats, ReadsBareRepositoriesAndWorktrees) {
    const History &h = TheHistory();
    const Folder folder;
    Sh("git clone -q --bare " + Quote(h.repo.path) + " " + Quote(folder.path() + "/bare.git"));
    const Outcome bare = Reformats(folder.path() + "/bare.git", {});
    EXPECT_EQ(bare.status, 0) << bare.err;
    EXPECT_EQ(bare.out, ReformatLines(h, kReformats));
    // The worktree is made from the bare clone, so its .git is a file that points there and not a
    // folder. The program has to find the objects through it.
    Sh("git -C " + Quote(folder.path() + "/bare.git") + " worktree add -q " + Quote(folder.path() + "/tree") +
       " main 2>/dev/null");
    const Outcome tree = Reformats(folder.path() + "/tree", {});
    EXPECT_EQ(tree.status, 0) << tree.err;
    EXPECT_EQ(tree.out, ReformatLines(h, kReformats));
}

// At a shallow clone's boundary a commit's parent is missing: it is unknown,
// never a reformat. A root commit whose message names a parent is a root.
TEST(GitReformats, CallsAShallowBoundaryUnknown) {
    const History &h = TheHistory();
    const Folder folder;
    const std::string clone = folder.path() + "/shallow";
    Sh("git clone -q --depth 2 file://" + Quote(h.repo.path) + " " + Quote(clone));
    const Outcome o = Reformats(clone, {});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, ReformatLines(h, {kReformats[0]}));
    const Outcome explained = Reformats(clone, {"--explain"});
    EXPECT_EQ(explained.out, h.ids.at("last") + " reformat # Reformat with tabs\n\t1 C or C++ file: tokens kept\n" +
                                 h.ids.at("boundary") +
                                 " unknown # Reformat, at the shallow clone's boundary\n"
                                 "\tits parent is not in this shallow clone\n");
    // A boundary commit in a list is reported like a wrong entry, with status 1: the program
    // cannot confirm it as a reformat, and it gives the reason. A list read from standard input is
    // called "standard input" in the messages.
    const Outcome checked = Reformats(clone, {"--check=-"}, h.ids.at("boundary") + "\n");
    EXPECT_EQ(checked.status, 1) << checked.err;
    EXPECT_EQ(checked.out,
              "standard input:1: " + h.ids.at("boundary") + ": unknown: its parent is not in this shallow clone\n");

    Repository root{folder.path() + "/root"};
    Init(root);
    Put(root, "a.c", "int f(){return 1;}\n");
    // In a commit object the headers end at the first empty line and the message follows. The body
    // here starts with the word "parent", as a header would. A reader that looked for such lines
    // through the whole object would take this root for a commit whose parent is absent, and call
    // it unknown.
    const std::string id = Commit(root, "Start\n\nparent of everything that follows");
    EXPECT_EQ(Reformats(root.path, {"--explain"}).out, id + " not a reformat # Start\n\tthe root commit\n");
}

TEST(GitReformats, ReadsSha256Repositories) {
    const Folder folder;
    Repository r{folder.path() + "/sha256"};
    Init(r, "--object-format=sha256");
    Put(r, "x.cc", "int f(){return 1;}\n");
    Commit(r, "Start");
    Put(r, "x.cc", "int f() { return 1; }\n");
    const std::string id = Commit(r, "Reformat");
    // SHA-256 names have 64 hex digits where SHA-1 names have 40. The assertion makes sure that
    // the repository is of that kind; otherwise the test could pass on an ordinary one.
    ASSERT_EQ(id.size(), 64u);
    const Outcome o = Reformats(r.path, {});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, id + " # Reformat\n");
}

// The ref formats that this git makes: the files, always, and reftable
// where git has it (2.45 and later), which is said otherwise; nothing here
// is skipped, so that a run that could not try the files never passes for
// one that did.
TEST(GitReformats, ReadsEveryRefFormatThatGitMakes) {
    for (const std::string format : {"files", "reftable"}) {
        const Folder folder;
        Repository r{folder.path() + "/" + format};
        // A git that does not know the option or the format fails here, with its complaint
        // discarded. The repository is then made by Init in git's default format, and the rest of
        // the round runs on it all the same.
        if (std::system(("git init -q --ref-format=" + format + " " + Quote(r.path) + " 2>/dev/null").c_str()) != 0) {
            std::printf("this git makes no %s repositories: not tried\n", format.c_str());
            Init(r);
        }
        Put(r, "x.c", "int f(){return 1;}\n");
        Commit(r, "Start");
        Put(r, "x.c", "int f() { return 1; }\n");
        const std::string id = Commit(r, "Reformat");
        const Outcome o = Reformats(r.path, {});
        EXPECT_EQ(o.status, 0) << format << ": " << o.err;
        EXPECT_EQ(o.out, id + " # Reformat\n") << format;
    }
}

// Each side is read as the project reads it, or as -x says: a::b is a::b
// in C++, but a : : b in C, which a: :b is too. A .h is C where the
// commit's tree holds no C++ file, in whatever folder, and C++ otherwise;
// a symlink is no file.
TEST(GitReformats, ReadsHeadersAsTheProjectDoes) {
    struct Case {
        std::vector<std::string> others; // other files of the tree, beside x.h ("name -> x.h": a symlink)
        bool reformat;                   // a::b made a: :b is one
    };
    // `reformat` is true where x.h is to be read as C. One C++ file anywhere in the tree decides
    // for C++, even beside a C file, as the last case shows. Objective-C++'s .mm counts as C++ and
    // Objective-C's .m does not. The link is named link.cpp, but being a link it has no say.
    const std::vector<Case> cases = {
        {{"main.c"}, true},
        {{"lib/deep/util.c"}, true},
        {{"main.cpp"}, false},
        {{"lib/deep/util.cc"}, false},
        {{"include/x.hpp"}, false},
        {{"src/view.mm"}, false},
        {{"src/view.m"}, true},
        {{"link.cpp -> x.h"}, true},
        {{"a/u.cpp", "b/v.c"}, false},
    };
    for (const Case &c : cases) {
        const Folder folder;
        Repository r{folder.path() + "/x"};
        Init(r);
        Put(r, "x.h", "a::b\n");
        std::string others;
        for (const std::string &other : c.others) {
            others += other + " ";
            // Splits an entry for a link at " -> ", which is 4 characters long. In "link.cpp ->
            // x.h" it is found at 8, so the link's name is the first 8 characters and its target
            // begins at 12.
            const std::size_t arrow = other.find(" -> ");
            if (arrow == std::string::npos)
                Put(r, other, "int f;\n");
            else
                fs::create_symlink(other.substr(arrow + 4), r.path + "/" + other.substr(0, arrow));
        }
        Commit(r, "Start");
        Put(r, "x.h", "a: :b\n");
        const std::string id = Commit(r, "Space the colons");
        // The three runs share one commit. Without -x the rest of the tree decides; -x c makes the
        // commit a reformat in every case and -x c++ in none, whatever the other files are. So the
        // differing answers of the first run come from the choice of language alone.
        EXPECT_EQ(Reformats(r.path, {}).out, c.reformat ? id + " # Space the colons\n" : "") << others;
        EXPECT_EQ(Reformats(r.path, {"-x", "c"}).out, id + " # Space the colons\n") << others;
        EXPECT_EQ(Reformats(r.path, {"-x", "c++"}).out, "") << others;
    }
}

// Every ending that compilers and projects give C and C++ files, in
// folders and executable, and a name of no ending that the attributes
// mark diff=cpp: each file's reformat is one, each file's edit is not.
TEST(GitReformats, ReadsEveryCAndCxxFile) {
    // Several names differ in case only, such as x.h and x.H or x.cpp and x.CPP, so the test needs
    // a file system that tells them apart. The last name has no ending and counts as source only
    // through the attributes written below.
    const std::vector<std::string> names = {
        "src/a.c", "lib/deep/b.cc", "x.cpp",          "x.cxx",    "x.c++",          "x.C",  "x.cp", "x.CPP", "x.hh",
        "x.hpp",   "x.hxx",         "x.h++",          "x.hp",     "x.HPP",          "x.H",  "x.h",  "x.tcc", "x.inl",
        "x.ipp",   "x.ixx",         "x.tpp",          "x.cppm",   "x.mpp",          "x.ii", "x.i",  "x.m",   "x.mm",
        "x.M",     "config.h.in",   "config.h.cmake", "x.hpp.in", "include/vector",
    };
    const Folder folder;
    Repository r{folder.path() + "/endings"};
    Init(r);
    // Only the first line makes a source of something: include/vector has no ending, so its
    // attribute decides. The lines for *.txt and .inc name files that have an ending, where the
    // attribute must not count, and the last one marks another language.
    Put(r, ".gitattributes", "include/* diff=cpp\n*.txt diff=cpp\n.inc diff=cpp\nscripts/* diff=python\n");
    for (std::size_t i = 0; i < names.size(); i++)
        Put(r, names[i], "int f(){return 1;}\n");
    Commit(r, "Start");
    // The mode is set in the index alone, not on the files on disk. The commit that follows
    // changes no bytes, so it must not appear among the reformats expected below.
    Git(r, "update-index --chmod=+x src/a.c x.hpp");
    Commit(r, "Make two executable", false);
    std::string reformats;
    for (const std::string &name : names) {
        Put(r, name, "int f() { return 1; }\n");
        // Each file gets a commit of its own, so an ending that was not recognised shows as one
        // absent line with the file's name in it. New lines go in front, to match the newest first
        // order of the output.
        reformats = Commit(r, "Reformat " + name) + " # Reformat " + name + "\n" + reformats;
    }
    // The last reformat, kept as the border between the two series. The run over everything must
    // list the first series alone, and the run from here on, over the edits alone, must print
    // nothing.
    const std::string before = Trimmed(Git(r, "rev-parse HEAD"));
    for (const std::string &name : names) {
        Put(r, name, "int f() { return 2; }\n");
        Commit(r, "Edit " + name);
    }
    EXPECT_EQ(Reformats(r.path, {}).out, reformats);
    EXPECT_EQ(Reformats(r.path, {before + "..HEAD"}).out, "");
    // Names that are no source, whatever their bytes: one of no ending
    // that the attributes do not mark; ones with an ending (a name that
    // starts with a dot has one), which the attributes do not change; one
    // that they mark for another language.
    int layout = 0;
    // Lays out x.cpp anew at each call, turning between three lines and one. After the edits above
    // the file is on one line, so the first call, with `layout` at 1, already changes it. Each
    // commit that calls this holds one true reformat, and whatever verdict it gets depends on the
    // other file in it.
    const auto layOutX = [&] {
        Put(r, "x.cpp", ++layout % 2 ? "int f() {\n  return 2;\n}\n" : "int f() { return 2; }\n");
    };
    // Each file is committed first, so that the second commit changes it and does not add it. That
    // change is one of blanks alone and would be a reformat in a C file. The commit must be
    // refused all the same, because of the file's name.
    for (const std::string name : {"README", "notes.txt", ".inc", "scripts/run"}) {
        Put(r, name, "int f(){return 1;}\n");
        Commit(r, "Add " + name);
        Put(r, name, "int f() { return 1; }\n");
        layOutX();
        const std::string id = Commit(r, "Reformat, and " + name);
        EXPECT_EQ(Reformats(r.path, {"--explain", "HEAD^!"}).out, id + " not a reformat # Reformat, and " + name +
                                                                      "\n\t1 C or C++ file: tokens kept\n\t" + name +
                                                                      ": not C or C++, nor a formatter's settings\n");
    }
    // Formatters' settings, by every name that projects give them, in any
    // folder, go with a reformat; renamed to another name, they do not.
    const std::vector<std::string> settings = {
        ".clang-format",     "_clang-format",      ".clang-format-ignore",
        ".clang-format.yml", ".clang-format.yaml", ".astylerc",
        "_astylerc",         "astylerc",           "astyle.cfg",
        "astyle.conf",       "astyle.options",     ".astyle",
        "uncrustify.cfg",    ".uncrustify.cfg",    ".uncrustify",
        "uncrustify.conf",   ".uncrustifyrc",      "uncrustify.ini",
        ".indent.pro",       "indent.pro",         ".editorconfig",
        ".dir-locals.el",
    };
    const std::vector<std::string> folders = {"", "src/", "tools/deep/"};
    for (std::size_t i = 0; i < settings.size(); i++)
        Put(r, folders[i % folders.size()] + settings[i], "settings for " + settings[i] + "\n");
    // All the settings files are new in this commit. An added C file stops a reformat, but an
    // added settings file does not, and it gets no line of its own in the explanation.
    layOutX();
    const std::string withSettings = Commit(r, "Reformat with new settings");
    EXPECT_EQ(Reformats(r.path, {"--explain", "HEAD^!"}).out,
              withSettings + " reformat # Reformat with new settings\n\t1 C or C++ file: tokens kept\n");
    // The bytes stay and only the name changes. One of the two names is still a settings name, but
    // both sides have to be, so the file stops the commit and is shown with its old and its new
    // name.
    Git(r, "mv src/_clang-format doc-layout.md");
    layOutX();
    const std::string renamed = Commit(r, "Reformat, the settings renamed");
    EXPECT_EQ(Reformats(r.path, {"--explain", "HEAD^!"}).out,
              renamed + " not a reformat # Reformat, the settings renamed\n\t1 C or C++ file: tokens kept\n"
                        "\tsrc/_clang-format -> doc-layout.md: not C or C++, nor a formatter's settings\n");
}

// What check-attr says of the attributes (a line that it passes over)
// is passed on, as git's own commands pass it on.
TEST(GitReformats, PassesOnWhatGitSaysOfTheAttributes) {
    const Folder folder;
    Repository r{folder.path() + "/attributes"};
    Init(r);
    // A pattern that starts with '!' is not allowed in attributes: git warns of it, passes over
    // the line and reads on. The second line therefore still makes a source of include/vector, and
    // the commit can be a reformat.
    Put(r, ".gitattributes", "!vector diff=cpp\ninclude/* diff=cpp\n");
    Put(r, "include/vector", "int f(){return 1;}\n");
    Commit(r, "Start");
    Put(r, "include/vector", "int f() { return 1; }\n");
    const std::string id = Commit(r, "Reformat");
    // The order of the redirections matters: standard error is sent to the pipe first, and only
    // then is standard output discarded. The other way round both would be lost. The assertion
    // below keeps the test from comparing two empty texts on a git that says nothing.
    const std::string said = Sh("git -C " + Quote(r.path) + " check-attr diff -- include/vector 2>&1 >/dev/null");
    ASSERT_NE(said, "");
    const Outcome o = Reformats(r.path, {"-j1"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, id + " # Reformat\n");
    // The whole text is compared, so git's warning must come through unchanged, and as often as
    // one check-attr run gives it.
    EXPECT_EQ(o.err, said);
}

// A reformat keeps the words of every comment: re-wrapped, re-marked or
// re-indented they are the same words; a word changed is not, nor a
// namespace comment added, unless --allow says so. And --explain points at
// the first edit that stops the commit, past the edits that are allowed.
TEST(GitReformats, JudgesTheWordsOfComments) {
    const Folder folder;
    Repository r{folder.path() + "/comments"};
    Init(r);
    // Every later text of a.cc makes one kind of change to the one before, except where a subject
    // names two. The verdicts depend on that, so a change to one text has to be followed through
    // those after it and through the line numbers in the cases.
    Put(r, "a.cc",
        "// Licensed under the GPL, version two or later.\n"
        "#include <b.h>\n#include <a.h>\n"
        "namespace n {\n/* The answer. */ int f(){return 42;}//x\n}\n");
    Put(r, "b.cc", "int g(){return 1;}\n");
    Commit(r, "Start");
    // One comment is split over two lines, a block comment becomes a line comment, and //x gains a
    // blank. The comments' words and the code's tokens stay as they were and in the same order, so
    // this is the one commit of the history that passes without --allow.
    Put(r, "a.cc",
        "// Licensed under the GPL,\n// version two or later.\n"
        "#include <b.h>\n#include <a.h>\n"
        "namespace n {\n// The answer.\nint f() { return 42; } // x\n}\n");
    const std::string reflow = Commit(r, "Re-wrap the comments");
    Put(r, "a.cc",
        "// Licensed under MIT.\n"
        "#include <b.h>\n#include <a.h>\n"
        "namespace n {\n// The answer.\nint f() { return 42; } // x\n}\n");
    const std::string licence = Commit(r, "Change the licence");
    Put(r, "a.cc",
        "// Licensed under MIT.\n"
        "#include <b.h>\n#include <a.h>\n"
        "namespace n {\n// The answer.\nint f() { return 42; } // x\n} // namespace n\n");
    const std::string closing = Commit(r, "Comment the namespace's end");
    Put(r, "a.cc",
        "// Licensed under MIT.\n"
        "#include <a.h>\n#include <b.h>\n"
        "namespace n {\n// The answer.\nint f() { return 43; } // x\n} // namespace n\n");
    const std::string edit = Commit(r, "Sort the includes, and an edit");
    Put(r, "a.cc",
        "// Licensed under MIT.\n"
        "#include <a.h>\n#include <b.h>\n"
        "namespace n {\n// The reply.\nint f() { return 43; } // x\n} // namespace n\n");
    // b.cc is a true reformat beside the reworded comment, so the explanation has to count it as
    // kept and still refuse the commit for a.cc.
    Put(r, "b.cc", "int g() { return 1; }\n");
    const std::string reworded = Commit(r, "Reformat b.cc, and a comment reworded");
    struct Case {
        std::vector<std::string> args;
        std::string commit, said;
    };
    const std::vector<Case> cases = {
        {{}, reflow, " reformat # Re-wrap the comments\n\t1 C or C++ file: tokens kept\n"},
        {{},
         licence,
         " not a reformat # Change the licence\n\ta.cc: comments changed, first at line 1 (line 1 after)\n"},
        {{"--allow=comments"},
         licence,
         " reformat # Change the licence\n\t1 C or C++ file: tokens kept\n\ta.cc: comments changed (allowed)\n"},
        {{}, closing, " not a reformat # Comment the namespace's end\n\ta.cc: namespace comments\n"},
        {{"--allow=namespace-comments"},
         closing,
         " reformat # Comment the namespace's end\n\t1 C or C++ file: tokens kept\n"
         "\ta.cc: namespace comments (allowed)\n"},
        {{},
         edit,
         " not a reformat # Sort the includes, and an edit\n"
         "\ta.cc: includes reordered, code changed, first at line 6 (line 6 after)\n"},
        {{"--allow=includes"},
         edit,
         " not a reformat # Sort the includes, and an edit\n"
         "\ta.cc: code changed, first at line 6 (line 6 after)\n"},
        {{},
         reworded,
         " not a reformat # Reformat b.cc, and a comment reworded\n\t1 C or C++ file: tokens kept\n"
         "\ta.cc: comments changed, first at line 5 (line 5 after)\n"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--explain");
        args.push_back(c.commit + "^!");
        const Outcome o = Reformats(r.path, args);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, c.commit + c.said) << c.said;
    }
    // A plain run agrees with the explained verdicts: of the whole history only the re-wrapped
    // comments are left.
    EXPECT_EQ(Reformats(r.path, {}).out, reflow + " # Re-wrap the comments\n");
    const Outcome checked = Reformats(r.path, {"--check=-"}, licence + "\n");
    EXPECT_EQ(checked.status, 1);
    EXPECT_EQ(checked.out,
              "standard input:1: " + licence + ": a.cc: comments changed, first at line 1 (line 1 after)\n");
}

// What no blame would miss: a pure rename is no reformat; a file of
// another name turned binary is passed over, but not one whose first NUL
// stands past the 8000 bytes that git looks at, nor a text file edited
// with it; a C file is read by its tokens whatever its bytes, a NUL among
// them (a blank); names that hold a tab are quoted as git quotes them.
TEST(GitReformats, JudgesRenamesBinaryFilesAndOddNames) {
    const Folder folder;
    Repository r{folder.path() + "/odd"};
    Init(r);
    Put(r, "src/a.c", "int a(){return 1;}\n");
    Put(r, "notes.txt", "Some notes.\n");
    Put(r, "a.txt", "Text.\n");
    Put(r, "log.txt", "A log.\n");
    // The length is given so that the text does not end at the NUL. A file of any other name would
    // be binary with such a byte and be passed over; by its ending this one is read for its
    // tokens, with the NUL parting `int` from `n`.
    Put(r, "nul.c", std::string("int\0n(){return 1;}\n", 20));
    Put(r, "tab\tname.c", "int t(){return 1;}\n");
    Commit(r, "Start");
    // The file moves and not a byte of it changes. There is nothing to judge as laid out anew, and
    // the explanation says so in place of a count of files.
    Git(r, "mv src/a.c src/moved.c");
    const std::string rename = Commit(r, "Rename a.c");
    Put(r, "src/moved.c", "int a() { return 1; }\n");
    Put(r, "notes.txt", std::string("\x89PNG\0\0", 6));
    const std::string binary = Commit(r, "Reformat, notes made binary");
    // The NUL between `int` and `n` becomes a blank. Both part the two tokens in the same way, so
    // this is a reformat.
    Put(r, "nul.c", "int n() { return 1; }\n");
    const std::string nulReformat = Commit(r, "Reformat nul.c");
    // The NUL comes back and 1 becomes 2. Were the file passed over as binary, the commit would
    // count as a reformat through src/moved.c, and the edit would be hidden.
    Put(r, "nul.c", std::string("int\0n() { return 2; }\n", 23));
    Put(r, "src/moved.c", "int a()\n{ return 1; }\n");
    const std::string nulEdit = Commit(r, "Reformat, and an edit of nul.c");
    Put(r, "tab\tname.c", "int t() { return 2; }\n");
    const std::string tab = Commit(r, "Edit the tab's file");
    Put(r, "src/moved.c", "int a() {\n  return 1;\n}\n");
    // The 8000 letters fill offsets 0 to 7999, so the NUL at offset 8000 is the first byte past
    // those that git looks at. The file counts as text, and as text that is no source it stops the
    // commit. One letter fewer would make it binary.
    Put(r, "log.txt", std::string(8000, 'x') + std::string("\0\n", 2));
    const std::string lateNul = Commit(r, "Reformat, a NUL late in the log");
    Put(r, "src/moved.c", "int a() { return 1; }\n");
    Put(r, "a.txt", "Other text.\n");
    // Binary on both sides, with the last byte changed: this file is passed over, and a.txt alone
    // is what stops the commit.
    Put(r, "notes.txt", std::string("\x89PNG\0\1", 6));
    const std::string textAndBinary = Commit(r, "Reformat, text edited, notes changed");
    EXPECT_EQ(Reformats(r.path, {}).out,
              nulReformat + " # Reformat nul.c\n" + binary + " # Reformat, notes made binary\n");
    const std::vector<std::pair<std::string, std::string>> explained = {
        {rename, " not a reformat # Rename a.c\n\tchanges the bytes of no C or C++ file\n"},
        {binary, " reformat # Reformat, notes made binary\n\t1 C or C++ file: tokens kept\n"
                 "\tnotes.txt: binary, passed over\n"},
        {nulEdit, " not a reformat # Reformat, and an edit of nul.c\n\t1 C or C++ file: tokens kept\n"
                  "\tnul.c: code changed, first at line 1 (line 1 after)\n"},
        {tab,
         " not a reformat # Edit the tab's file\n\t\"tab\\tname.c\": code changed, first at line 1 (line 1 after)\n"},
        {lateNul, " not a reformat # Reformat, a NUL late in the log\n\t1 C or C++ file: tokens kept\n"
                  "\tlog.txt: not C or C++, nor a formatter's settings\n"},
        {textAndBinary, " not a reformat # Reformat, text edited, notes changed\n\t1 C or C++ file: tokens kept\n"
                        "\ta.txt: not C or C++, nor a formatter's settings\n\tnotes.txt: binary, passed over\n"},
    };
    for (const auto &[id, said] : explained)
        EXPECT_EQ(Reformats(r.path, {"--explain", id + "^!"}).out, id + said);
}

// A subject's control characters would act on the terminal: they are '?'.
TEST(GitReformats, PrintsSubjectsOnOneLine) {
    const Folder folder;
    Repository r{folder.path() + "/s"};
    Init(r);
    Put(r, "x.c", "int f(){return 1;}\n");
    Commit(r, "Start");
    Put(r, "x.c", "int f() { return 1; }\n");
    // The escape and the bell are control bytes and become '?', while the printable rest of the
    // colour sequence, "[31m", stays as it is. Each byte is replaced by one character and none is
    // dropped.
    const std::string id = Commit(r, "Reformat \x1b[31mred\x07 in red");
    EXPECT_EQ(Reformats(r.path, {}).out, id + " # Reformat ?[31mred? in red\n");
}

// Gives a test a copy of the shared history that it may damage. The copy keeps the loose objects
// as separate files, where LooseObject finds them.
std::string CopyOf(const History &h, const Folder &folder) {
    const std::string copy = folder.path() + "/copy";
    Sh("cp -a " + Quote(h.repo.path) + " " + Quote(copy));
    return copy;
}

// The path at which git keeps an object that is not packed: the first two hex digits name the
// folder and the rest the file, so an id that begins with ab12 is objects/ab/12 and so on. An
// object in a pack has no such file.
std::string LooseObject(const std::string &repo, const std::string &id) {
    return repo + "/.git/objects/" + id.substr(0, 2) + "/" + id.substr(2);
}

// A corrupt or a missing object is trouble, said, and status 2.
TEST(GitReformats, RefusesACorruptOrAMissingObject) {
    const History &h = TheHistory();
    {
        const Folder folder;
        const std::string copy = CopyOf(h, folder);
        // The a.c that "format" wrote. It is the later side of that commit and the earlier side of
        // "includes", so a walk over the whole history has to read it.
        const std::string blob = Trimmed(Sh("git -C " + Quote(copy) + " rev-parse " + h.ids.at("format") + ":a.c"));
        const std::string object = LooseObject(copy, blob);
        // Git writes its loose objects read-only, so the owner's write permission is added before
        // the file is overwritten.
        fs::permissions(object, fs::perms::owner_write, fs::perm_options::add);
        Put(Repository{copy}, ".git/objects/" + blob.substr(0, 2) + "/" + blob.substr(2), "not zlib at all");
        const Outcome o = Reformats(copy, {});
        EXPECT_EQ(o.status, 2);
        // For corrupt bytes git says its own words about inflating them, and the program adds the
        // line that names the object. Both are looked for separately, since git's wording may hold
        // more. For an absent object, below, the program's line must be the whole of standard
        // error.
        EXPECT_NE(o.err.find("inflate"), std::string::npos) << o.err;
        EXPECT_NE(o.err.find(kName + ": object " + blob + " is missing or corrupt\n"), std::string::npos) << o.err;
    }
    {
        const Folder folder;
        const std::string copy = CopyOf(h, folder);
        const std::string blob = Trimmed(Sh("git -C " + Quote(copy) + " rev-parse " + h.ids.at("format") + ":a.c"));
        fs::remove(LooseObject(copy, blob));
        const Outcome o = Reformats(copy, {});
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err, kName + ": object " + blob + " is missing or corrupt\n");
    }
}

TEST(GitReformats, RefusesWhatNamesNothing) {
    const History &h = TheHistory();
    // git's words alone say it, as git's own commands say it.
    const Folder empty;
    const Outcome notRepository = Reformats(empty.path(), {});
    EXPECT_EQ(notRepository.status, 2);
    // The expected text is what git itself prints in the same folder. It is taken at run time and
    // not written out here, so it follows the installed git. The `true` at the end makes the shell
    // succeed although git fails.
    EXPECT_EQ(notRepository.err, Sh("cd " + Quote(empty.path()) + " && git rev-parse --git-dir 2>&1; true"));
    EXPECT_NE(notRepository.err.find("not a git repository"), std::string::npos) << notRepository.err;
    EXPECT_EQ(notRepository.out, "");

    const Outcome revision = Reformats(h.repo.path, {"no-such-revision"});
    EXPECT_EQ(revision.status, 2);
    EXPECT_NE(revision.err.find("no-such-revision"), std::string::npos) << revision.err;
    EXPECT_EQ(revision.out, "");

    const Outcome path = Reformats(h.repo.path, {"--", "no-such-file.c"});
    EXPECT_EQ(path.status, 2);
    EXPECT_EQ(path.err, kName + ": 'no-such-file.c' names no file of the commits given\n");
    // A file that no commit of the range changes is still a file.
    const Outcome untouched = Reformats(h.repo.path, {h.ids.at("settings") + "..HEAD", "--", "util.cc"});
    // No commit after "settings" changes util.cc, but the file is in the tree. An empty answer
    // with status 0 sets this apart from the path above, which is in no commit and gives status 2.
    EXPECT_EQ(untouched.status, 0) << untouched.err;
    EXPECT_EQ(untouched.out, "");
}

TEST(GitReformats, UsageErrors) {
    const History &h = TheHistory();
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The cases cover values out of range or unknown, options that exclude each other, and a lone
    // dash. The second dash case places it between a revision and the `--`, where it is still
    // refused as an argument and not taken for a path.
    const std::vector<Case> cases = {
        {{"--allow=spaces"},
         "invalid edit for --allow: 'spaces' (includes, usings, braces, namespace-comments or comments)"},
        {{"-x", "rust"}, "invalid language: 'rust' (c or c++)"},
        {{"-j0"}, "invalid number of jobs: '0' (1 to 256)"},
        {{"--check=list", "HEAD"}, "--check takes no revisions, walking options or paths: the list names the commits"},
        {{"--check=list", "--", "a.c"},
         "--check takes no revisions, walking options or paths: the list names the commits"},
        // As git log says it.
        {{"-"}, "unrecognized argument: -"},
        {{"HEAD", "-", "--", "a.c"}, "unrecognized argument: -"},
        {{"--check=list", "--explain"}, "--check and --explain do not go together"},
    };
    for (const Case &c : cases) {
        const Outcome o = Reformats(h.repo.path, c.args);
        EXPECT_EQ(o.status, 2) << c.message;
        // The whole of standard error is compared: one line with the program's name and the
        // complaint, then the pointer to --help. Nothing may be printed on standard output, so a
        // caller that stores the output gets no partial list.
        EXPECT_EQ(o.err, kName + ": " + c.message + "\nTry '" + kName + " --help' for more information.\n");
        EXPECT_EQ(o.out, "");
    }
    const Outcome unknown = Reformats(h.repo.path, {"--frobnicate"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("--frobnicate"), std::string::npos);
}

TEST(GitReformats, HelpAndVersion) {
    // The folder is empty and no repository, so both options have to be answered before the
    // program looks for one. The search with rfind at position 0 tests that the text starts with
    // the usage line.
    const Folder folder;
    const Outcome help = Reformats(folder.path(), {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: " + kName + " [OPTION]... [<revision range>...] [-- <path>...]\n", 0), 0u);
    const Outcome version = Reformats(folder.path(), {"--version"});
    EXPECT_EQ(version.status, 0);
    // KIT_VERSION is a string literal that the compiler joins to the one before it. Only the first
    // line is compared, so more may follow it.
    EXPECT_EQ(version.out.substr(0, version.out.find('\n')), kName + " (codeprint kit) " KIT_VERSION);
}

// A list as git reads it: comments, blank lines, abbreviations; each entry
// that is no reformat is said, in the list's order, and the status is 1.
TEST(GitReformats, ChecksAListWithWrongEntries) {
    const History &h = TheHistory();
    const Folder folder;
    // The path is absolute because the program runs in the history's repository and not in this
    // folder. The messages repeat it as it was given.
    const std::string list = folder.path() + "/ignore-revs";
    Put(Repository{folder.path()}, "ignore-revs",
        "# Reformats\n" + h.ids.at("format") + "  # clang-format\n" + h.ids.at("rename").substr(0, 10) + "\n" +
            h.ids.at("includes") + " # sorted includes\n" + "   " + h.ids.at("merge") + "\t\n" + "\n" +
            "deadbeefdeadbeef\n" + "HEAD\n" + h.ids.at("edit") + "\n");
    const Outcome o = Reformats(h.repo.path, {"--check=" + list});
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, list + ":3: " + h.ids.at("rename").substr(0, 10) +
                         ": not a full object name (git refuses abbreviations)\n" + list +
                         ":4: " + h.ids.at("includes") + ": a.c: includes reordered\n" + list +
                         ":5: " + h.ids.at("merge") + ": a merge\n" + list +
                         ":7: deadbeefdeadbeef: not a full object name (git refuses abbreviations)\n" + list +
                         ":8: HEAD: not an object name (git takes 40 hex digits)\n" + list + ":9: " + h.ids.at("edit") +
                         ": a.c: code changed, first at line 6 (line 10 after)\n");

    const Outcome allowed = Reformats(h.repo.path, {"--check", list, "--allow=includes"});
    EXPECT_EQ(allowed.status, 1);
    EXPECT_EQ(allowed.out.find(":4:"), std::string::npos) << allowed.out;
}

TEST(GitReformats, ChecksAListOfReformats) {
    const History &h = TheHistory();
    // Feeds the program's own output back as a list: the " # " before each subject starts a
    // comment, so the ids alone are read. A list without a wrong entry gives no output and status
    // 0.
    const Outcome o = Reformats(h.repo.path, {"--check=-"}, ReformatLines(h, kReformats) + "\n# the end\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "");
    const Outcome root = Reformats(h.repo.path, {"--check=-"}, h.ids.at("root") + "\n");
    EXPECT_EQ(root.status, 1);
    EXPECT_EQ(root.out, "standard input:1: " + h.ids.at("root") + ": the root commit\n");
    // A list that cannot be read is trouble and not a wrong entry, so the status is 2 and not 1,
    // and the system's reason goes to standard error.
    const Outcome unreadable = Reformats(h.repo.path, {"--check=/no/such/list"});
    EXPECT_EQ(unreadable.status, 2);
    EXPECT_EQ(unreadable.err, kName + ": /no/such/list: No such file or directory\n");
}

} // namespace
