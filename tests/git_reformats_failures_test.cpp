// SPDX-License-Identifier: MIT
// git-reformats where git fails it: a fake git first on the PATH, which
// runs the real one but cuts one command's output short or rewrites its
// lines, and then exits well, fails, is killed or says why; commits that
// diff-tree passes over in silence; a missing object in the middle of the
// history, read on one thread and on many; closed standard streams, few
// descriptors, a file larger than the memory budget, and fields longer
// than any line. Each run must print every commit before
// the failure, in order, then say what failed, with status 2.
#include "folder.h"
#include "git_repository.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kName = BaseName(GIT_REFORMATS_PATH);

std::string Jobs(int n) { return "-j" + std::to_string(ProcessorsAvailable() >= 2 ? n : 1); }

// Eight commits, newest first in the walk: r4 c4 r3 c3 r2 c2 r1 c1 (c1
// the root), each r a reformat of the c before it, each c a code edit.
struct Walk {
    Folder folder;
    Repository repo;
    std::vector<std::string> ids;      // in the walk's order, newest first
    std::vector<std::string> subjects; // the same
};

void MakeWalk(Walk &w) {
    w.repo.path = w.folder.path() + "/repo";
    Init(w.repo);
    std::vector<std::string> ids, subjects;
    for (int i = 1; i <= 4; i++) {
        Put(w.repo, "src/a.c", "int f(){return " + std::to_string(i) + ";}\n");
        ids.push_back(Commit(w.repo, "c" + std::to_string(i)));
        subjects.push_back("c" + std::to_string(i));
        Put(w.repo, "src/a.c", "int f() { return " + std::to_string(i) + "; }\n");
        ids.push_back(Commit(w.repo, "r" + std::to_string(i)));
        subjects.push_back("r" + std::to_string(i));
    }
    w.ids.assign(ids.rbegin(), ids.rend());
    w.subjects.assign(subjects.rbegin(), subjects.rend());
}

// The reformats among the walk's first `count` commits, as printed.
std::string ReformatsAmongFirst(const Walk &w, std::size_t count) {
    std::string lines;
    for (std::size_t i = 0; i < count && i < w.ids.size(); i++)
        if (w.subjects[i][0] == 'r')
            lines += w.ids[i] + " # " + w.subjects[i] + "\n";
    return lines;
}

Outcome Reformats(const std::string &directory, const std::vector<std::string> &args,
                  const std::vector<std::string> &env = {}) {
    Invocation how;
    how.argv = {GIT_REFORMATS_PATH};
    how.argv.insert(how.argv.end(), args.begin(), args.end());
    how.directory = directory;
    how.extraEnv = env;
    return RunProgram(how);
}

// A git that runs the real one, but for the command FAKE_GIT_COMMAND, the
// first time only: its output is cut or rewritten as FAKE_GIT_AT says,
// then it ends as FAKE_GIT_MODE says: `cut` (status 0), `die` (status 1),
// `kill` (killed by SIGKILL) or `say` (it says "fatal: broken", with no
// line feed after it, and ends with git's status 128). FAKE_GIT_AT is
// "header:K", ten bytes into the K-th commit header of a diff-tree,
// "bytes:N", after N bytes, or "lines:E", each line of the output
// rewritten by the perl expression E as it comes.
const char *const kFakeGit = R"sh(#!/bin/sh
if [ "$1" = "$FAKE_GIT_COMMAND" ] && mkdir "$FAKE_GIT_ONCE" 2>/dev/null; then
    out="$FAKE_GIT_ONCE/out"
    case "$FAKE_GIT_AT" in
    header:*)
        "$REAL_GIT" "$@" > "$out"
        at=$(grep -a -b -o "$(printf '\001')" "$out" | sed -n "${FAKE_GIT_AT#header:}p" | cut -d: -f1)
        head -c $((at + 10)) "$out" ;;
    bytes:*)
        # The real git is stopped where the cut falls, as a git that dies
        # there would stop (cat-file would otherwise wait for a request);
        # dd passes each byte on as it comes, where head would hold them.
        # (A command put in the background reads /dev/null unless its
        # input is given again from another descriptor.)
        mkfifo "$out"
        exec 3<&0
        "$REAL_GIT" "$@" <&3 3<&- > "$out" &
        real=$!
        dd bs=1 count="${FAKE_GIT_AT#bytes:}" < "$out" 2>/dev/null
        { kill "$real"; wait "$real"; } 2>/dev/null ;;
    lines:*)
        "$REAL_GIT" "$@" | perl -pe "BEGIN { \$| = 1 } ${FAKE_GIT_AT#lines:}" ;;
    esac
    case "$FAKE_GIT_MODE" in
    cut) exit 0 ;;
    die) exit 1 ;;
    kill) kill -9 $$ ;;
    say) printf 'fatal: broken' >&2; exit 128 ;;
    esac
fi
exec "$REAL_GIT" "$@"
)sh";

struct FakeGit {
    Folder folder;
    std::vector<std::string> env;
};

void MakeFakeGit(FakeGit &fake, const std::string &command, const std::string &at, const std::string &mode) {
    fake.folder.Write("bin/git", kFakeGit);
    fs::permissions(fake.folder.path() + "/bin/git", fs::perms::owner_all);
    const std::string realGit = Trimmed(Sh("command -v git"));
    fake.env = {"PATH=" + fake.folder.path() + "/bin:" + std::string(getenv("PATH")),
                "REAL_GIT=" + realGit,
                "FAKE_GIT_COMMAND=" + command,
                "FAKE_GIT_AT=" + at,
                "FAKE_GIT_MODE=" + mode,
                "FAKE_GIT_ONCE=" + fake.folder.path() + "/once"};
}

// How the program says that the command ended, by the mode.
std::string EndedSaying(const std::string &command, const std::string &mode, const std::string &cut) {
    if (mode == "kill")
        return "git " + command + " was killed by signal 9";
    if (mode == "die")
        return "git " + command + " failed";
    return cut;
}

// diff-tree cut in the header of the walk's fourth commit: the three
// before it are printed (the third read again on its own, as the cut
// might have fallen in it), then the failure.
TEST(GitReformatsFailures, ADiffTreeCutShortEndsTheRunAfterTheCommitsBefore) {
    Walk w;
    MakeWalk(w);
    for (const std::string mode : {"cut", "die", "kill"}) {
        FakeGit fake;
        MakeFakeGit(fake, "diff-tree", "header:4", mode);
        const Outcome o = Reformats(w.repo.path, {Jobs(4)}, fake.env);
        EXPECT_EQ(o.status, 2) << mode << ": " << o.err;
        EXPECT_EQ(o.out, ReformatsAmongFirst(w, 3)) << mode;
        const std::string said = EndedSaying("diff-tree", mode, "git diff-tree said what cannot be read");
        EXPECT_EQ(o.err, kName + ": " + said + "\n") << mode;
    }
}

// A diff-tree that dies within a commit's changes: what came of that
// commit may be cut short, and judging it would call a reformat what also
// changed code in a file that the cut left out. It is read again whole.
TEST(GitReformatsFailures, ACommitCutShortIsReadAgainWhole) {
    const Folder folder;
    Repository r{folder.path() + "/cut"};
    Init(r);
    Put(r, "a.c", "int a(){return 1;}\n");
    Put(r, "b.c", "int b(){return 1;}\n");
    Commit(r, "Start");
    Put(r, "a.c", "int a() { return 1; }\n");
    Put(r, "b.c", "int b(){return 2;}\n");
    const std::string mixed = Commit(r, "mixed");
    // The header (124 bytes), the subject and the empty field after it (7),
    // and a.c's record and path (104): b.c's record is cut off.
    FakeGit fake;
    MakeFakeGit(fake, "diff-tree", "bytes:235", "die");
    const Outcome o = Reformats(r.path, {"--explain", "HEAD^!"}, fake.env);
    EXPECT_EQ(o.status, 2) << o.err;
    EXPECT_EQ(o.out, mixed + " not a reformat # mixed\n\t1 C or C++ file: tokens kept\n"
                             "\tb.c: code changed, first at line 1 (line 1 after)\n");
    EXPECT_EQ(o.err, kName + ": git diff-tree failed\n");
    // Ended well, but after a.c's record, before its path.
    FakeGit endedWell;
    MakeFakeGit(endedWell, "diff-tree", "bytes:231", "cut");
    const Outcome cut = Reformats(r.path, {"--explain", "HEAD^!"}, endedWell.env);
    EXPECT_EQ(cut.status, 2) << cut.err;
    EXPECT_EQ(cut.out, "");
    EXPECT_EQ(cut.err, kName + ": git diff-tree said what cannot be read\n");
}

// What git says before it fails is told first, its last line ended where
// git left it open, then how the command ended; where git's words say it
// all (not a repository: git rev-parse), they are told alone, unless git
// said nothing.
TEST(GitReformatsFailures, TellsWhatGitSaidBeforeItFailed) {
    Walk w;
    MakeWalk(w);
    struct Case {
        std::string command, mode, err;
    };
    const std::vector<Case> cases = {
        {"rev-parse", "say", "fatal: broken\n"},
        {"rev-parse", "die", kName + ": git rev-parse failed\n"},
        {"diff-tree", "say", "fatal: broken\n" + kName + ": git diff-tree failed\n"},
        {"cat-file", "say", "fatal: broken\n" + kName + ": git cat-file failed\n"},
    };
    for (const Case &c : cases) {
        FakeGit fake;
        MakeFakeGit(fake, c.command, "bytes:0", c.mode);
        // One cat-file: the one that the fake git is.
        const Outcome o = Reformats(w.repo.path, {"-j1"}, fake.env);
        EXPECT_EQ(o.status, 2) << c.command << " " << c.mode << ": " << o.err;
        EXPECT_EQ(o.out, "") << c.command << " " << c.mode;
        EXPECT_EQ(o.err, c.err) << c.command << " " << c.mode;
    }
}

// Answers that cannot be read, from a git that ends well: a diff-tree
// field where the empty one after the subject belongs, a change of six
// words, a cat-file object followed by another byte than its line feed.
// A commit that diff-tree said what cannot be read of is read again on
// its own, then the run ends there.
TEST(GitReformatsFailures, AnswersThatCannotBeReadEndTheRun) {
    Walk w;
    MakeWalk(w);
    struct Case {
        std::string command, rewrite;
        std::vector<std::string> args;
        std::string out, said;
    };
    const std::string r4 = ReformatsAmongFirst(w, 1);
    const std::vector<Case> cases = {
        {"diff-tree", "s/\\0r4\\0\\0/\\0r4\\0x\\0/", {}, r4, "git diff-tree said what cannot be read"},
        {"diff-tree", "s/ M\\0/ M x\\0/", {}, r4, "git diff-tree said what cannot be read"},
        // The line feed after the second object, the last read: r4's new side.
        {"cat-file",
         "$_ = \"X\\n\" if $_ eq \"\\n\" && ++$n == 2",
         {"HEAD^!"},
         "",
         "git cat-file answered out of step"},
    };
    for (const Case &c : cases) {
        FakeGit fake;
        MakeFakeGit(fake, c.command, "lines:" + c.rewrite, "cut");
        std::vector<std::string> args = c.args;
        args.push_back("-j1"); // one cat-file: the one that the fake git rewrites
        const Outcome o = Reformats(w.repo.path, args, fake.env);
        EXPECT_EQ(o.status, 2) << c.rewrite << ": " << o.err;
        EXPECT_EQ(o.out, c.out) << c.rewrite;
        EXPECT_EQ(o.err, kName + ": " + c.said + "\n") << c.rewrite;
    }
}

// A cat-file that stops answering: the commit that it was reading for is
// no verdict; on one thread, the commits before it are printed.
TEST(GitReformatsFailures, ACatFileThatStopsEndsTheRun) {
    Walk w;
    MakeWalk(w);
    for (const std::string mode : {"cut", "die", "kill"}) {
        FakeGit fake;
        MakeFakeGit(fake, "cat-file", "bytes:120", mode);
        const Outcome o = Reformats(w.repo.path, {"-j1"}, fake.env);
        EXPECT_EQ(o.status, 2) << mode << ": " << o.err;
        EXPECT_EQ(o.err, kName + ": " + EndedSaying("cat-file", mode, "git cat-file stopped short") + "\n") << mode;
        // Each commit reads two sides of about 25 bytes: the first two
        // commits at most come back.
        EXPECT_EQ(ReformatsAmongFirst(w, 2).rfind(o.out, 0), 0u) << mode << ": " << o.out;
    }
}

// A rev-list that fails halfway: the commits that it gave are judged and
// printed, then the failure.
TEST(GitReformatsFailures, ARevListThatFailsEndsTheRunAfterItsCommits) {
    Walk w;
    MakeWalk(w);
    for (const std::string mode : {"die", "kill"}) {
        FakeGit fake;
        MakeFakeGit(fake, "rev-list", "bytes:" + std::to_string(3 * 41), mode);
        const Outcome o = Reformats(w.repo.path, {Jobs(4)}, fake.env);
        EXPECT_EQ(o.status, 2) << mode << ": " << o.err;
        EXPECT_EQ(o.out, ReformatsAmongFirst(w, 3)) << mode;
        EXPECT_EQ(o.err, kName + ": " + EndedSaying("rev-list", mode, "") + "\n") << mode;
    }
}

// A repository's fsmonitor hook that reads diff-tree's standard input
// takes the commits that it was given: all of them, or the first, which
// then never comes back; the run says so rather than print nothing with
// status 0, or the next commit's verdict for the first's.
TEST(GitReformatsFailures, CommitsThatDiffTreeNeverSawAreAFailure) {
    Walk w;
    MakeWalk(w);
    for (const std::string hook : {"cat > /dev/null", "read line"}) {
        w.folder.Write("hook", "#!/bin/sh\n" + hook + "\n");
        fs::permissions(w.folder.path() + "/hook", fs::perms::owner_all);
        Git(w.repo, "config core.fsmonitor " + Quote(w.folder.path() + "/hook"));
        const Outcome o = Reformats(w.repo.path, {});
        EXPECT_EQ(o.status, 2) << hook << ": " << o.err;
        EXPECT_EQ(o.out, "") << hook;
        EXPECT_NE(o.err.find(kName + ": git diff-tree said nothing of commit " + w.ids[0] + "\n"), std::string::npos)
            << hook << ": " << o.err;
    }
}

// A commit whose object is missing behind a commit-graph: rev-list walks
// past it, and diff-tree cannot read it (git 2.39 dies; others have passed
// over it in silence). Either way the commits before it are printed and
// the run fails.
TEST(GitReformatsFailures, ACommitMissingBehindACommitGraphIsAFailure) {
    Walk w;
    MakeWalk(w);
    Git(w.repo, "commit-graph write --reachable");
    const std::string missing = w.ids[3];
    fs::remove(w.repo.path + "/.git/objects/" + missing.substr(0, 2) + "/" + missing.substr(2));
    for (const std::string &jobs : {Jobs(1), Jobs(4)}) {
        const Outcome o = Reformats(w.repo.path, {jobs});
        EXPECT_EQ(o.status, 2) << o.err;
        EXPECT_EQ(o.out, ReformatsAmongFirst(w, 3)) << jobs;
        EXPECT_NE(o.err.find(kName + ": git diff-tree "), std::string::npos) << o.err;
    }
}

// A file's object missing in the middle of a long history: whatever the
// threads, the same lines, then the same message.
TEST(GitReformatsFailures, TheLinesBeforeAFailureAreTheSameWhateverTheJobs) {
    const Folder folder;
    Repository r{folder.path() + "/long"};
    Init(r);
    std::string stream;
    const int commits = 300, broken = 150;
    for (int i = 1; i <= commits; i++) {
        const std::string code = i % 2 ? "int f" + std::to_string(i) + "(){return 1;}\n"
                                       : "int f" + std::to_string(i - 1) + "() { return 1; }\n";
        stream += "commit refs/heads/main\ncommitter C <c@example.com> " + std::to_string(1798761600 + i) +
                  " +0000\ndata 2\nc" + std::to_string(i % 10) + "\n" + "M 100644 inline f.c\ndata " +
                  std::to_string(code.size()) + "\n" + code + "\n";
    }
    folder.Write("stream", stream);
    Git(r, "fast-import --quiet < " + Quote(folder.path() + "/stream"));
    const std::string blob = Trimmed(Git(r, "rev-parse main~" + std::to_string(commits - broken) + ":f.c"));
    // Every object loose, that one blob deleted.
    const std::string pack = Trimmed(Sh("ls " + Quote(r.path) + "/.git/objects/pack/*.pack"));
    Sh("mv " + Quote(pack) + " " + Quote(folder.path() + "/all.pack"));
    Sh("rm -f " + Quote(r.path) + "/.git/objects/pack/*");
    Git(r, "unpack-objects -q < " + Quote(folder.path() + "/all.pack"));
    fs::remove(r.path + "/.git/objects/" + blob.substr(0, 2) + "/" + blob.substr(2));

    const Outcome one = Reformats(r.path, {"-j1", "--explain"});
    EXPECT_EQ(one.status, 2) << one.err;
    EXPECT_EQ(one.err, kName + ": object " + blob + " is missing or corrupt\n");
    EXPECT_GT(one.out.size(), 0u);
    for (const std::string &jobs : {Jobs(2), Jobs(8), Jobs(32)}) {
        const Outcome many = Reformats(r.path, {jobs, "--explain"});
        EXPECT_EQ(many.status, 2) << jobs;
        EXPECT_EQ(many.out, one.out) << jobs;
        EXPECT_EQ(many.err, one.err) << jobs;
    }
}

// What a run needs of its standard streams: none as input; a closed
// standard output is a write error, not a file that a pipe lands on.
TEST(GitReformatsFailures, ClosedStandardStreams) {
    Walk w;
    MakeWalk(w);
    Invocation closedIn;
    closedIn.argv = {GIT_REFORMATS_PATH};
    closedIn.directory = w.repo.path;
    closedIn.closeStdin = true;
    const Outcome in = RunProgram(closedIn);
    EXPECT_EQ(in.status, 0) << in.err;
    EXPECT_EQ(in.out, ReformatsAmongFirst(w, 8));

    Invocation closedOut = closedIn;
    closedOut.closeStdin = false;
    closedOut.closeStdout = true;
    const Outcome out = RunProgram(closedOut);
    EXPECT_EQ(out.status, 2);
    EXPECT_EQ(out.err, kName + ": write error: Bad file descriptor\n");
}

// Under a low limit on open files, as many judges run as fit, and the
// output is the same as with any number (64 asked for, where threads may
// start: Jobs).
TEST(GitReformatsFailures, JobsFitTheDescriptorLimit) {
    Walk w;
    MakeWalk(w);
    const std::string many = Jobs(64);
    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{{}, {many}, {"--explain"}}) {
        Invocation how;
        how.argv = {GIT_REFORMATS_PATH};
        how.argv.insert(how.argv.end(), args.begin(), args.end());
        how.directory = w.repo.path;
        how.fileLimit = 32;
        const Outcome o = RunProgram(how);
        EXPECT_EQ(o.status, 0) << o.err;
        if (args.empty() || args[0] == many)
            EXPECT_EQ(o.out, ReformatsAmongFirst(w, 8));
        else
            EXPECT_EQ(o.out, Reformats(w.repo.path, {"--explain"}).out);
    }
}

// A file whose two sides, kept with their units, take more than the
// judges' whole memory budget (128 MB) is compared alone, never waited on
// for ever (the alarm of RunProgram would end the run).
TEST(GitReformatsFailures, AFileLargerThanTheMemoryBudgetIsComparedAlone) {
    const Folder folder;
    Repository r{folder.path() + "/large"};
    Init(r);
    std::string lines;
    while (lines.size() < 33 * 1024 * 1024)
        lines += "int abcdefghijklmnopq;\n";
    Put(r, "large.c", "int f(){return 1;}\n" + lines);
    Commit(r, "Start");
    Put(r, "large.c", "int f() { return 1; }\n" + lines);
    const std::string id = Commit(r, "Reformat");
    const Outcome o = Reformats(r.path, {"--explain", "HEAD^!"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, id + " reformat # Reformat\n\t1 C or C++ file: tokens kept\n");
}

// Subjects and paths longer than any line that a list holds are read
// whole: diff-tree's, and check-attr's answer for a name of no ending
// (in a bare repository, as in a work tree git would warn of each folder
// of so long a path that it cannot look into for attributes).
TEST(GitReformatsFailures, ReadsFieldsOfAnyLength) {
    const Folder folder;
    Repository r{folder.path() + "/long.git"};
    Init(r, "--bare");
    Put(r, "info/attributes", "vector diff=cpp\n");
    const std::string folderName(200, 'd');
    std::string path;
    for (int i = 0; i < 400; i++)
        path += folderName + "/";
    const std::string subject = "Reformat " + std::string(100 * 1024, 's');
    const auto files = [&](const std::string &code) {
        std::string changes;
        for (const std::string name : {"a.c", "vector"})
            changes += "M 100644 inline " + path + name + "\ndata " + std::to_string(code.size()) + "\n" + code;
        return changes;
    };
    const std::string stream = "commit refs/heads/main\ncommitter C <c@example.com> 1798761600 +0000\ndata 5\nStart\n" +
                               files("int f(){}\n") +
                               "\ncommit refs/heads/main\ncommitter C <c@example.com> 1798761660 +0000\ndata " +
                               std::to_string(subject.size()) + "\n" + subject + "\n" + files("int f() { }\n") + "\n";
    folder.Write("stream", stream);
    Git(r, "fast-import --quiet < " + Quote(folder.path() + "/stream"));
    const std::string head = Trimmed(Git(r, "rev-parse main"));
    const Outcome o = Reformats(r.path, {"main"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, head + " # " + subject + "\n");
    const Outcome explained = Reformats(r.path, {"--explain", "main"});
    EXPECT_EQ(explained.status, 0) << explained.err;
    EXPECT_NE(explained.out.find(head + " reformat # " + subject + "\n"), std::string::npos);
}

} // namespace
