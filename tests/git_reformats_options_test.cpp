// SPDX-License-Identifier: MIT
// git-reformats' command line against git's own: the commits that it
// judges with git's walking options are those that git log walks with the
// same options; its own options are taken by their whole names only; -h
// is taken as git's commands take it; paths are quoted as git quotes them
// under core.quotePath, however it is set.
#include "folder.h"
#include "git_repository.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kName = BaseName(GIT_REFORMATS_PATH);

Outcome Reformats(const std::string &directory, const std::vector<std::string> &args,
                  const std::vector<std::string> &env = {}) {
    Invocation how;
    how.argv = {GIT_REFORMATS_PATH};
    how.argv.insert(how.argv.end(), args.begin(), args.end());
    how.directory = directory;
    how.extraEnv = env;
    return RunProgram(how);
}

std::string Joined(const std::vector<std::string> &args) {
    std::string joined;
    for (const std::string &arg : args)
        joined += (joined.empty() ? "" : " ") + Quote(arg);
    return joined;
}

// The fields of a text that each end with `end`.
std::vector<std::string> Split(const std::string &text, char end = '\n') {
    std::vector<std::string> fields;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t at = text.find(end, from);
        fields.push_back(text.substr(from, at - from));
        from = at == std::string::npos ? text.size() : at + 1;
    }
    return fields;
}

// A history of three authors on three branches: tags (one of a blob), a
// merge, a remote-tracking branch, a committer of its own for one commit,
// and author dates that are not in the committers' order. Each commit but the
// merge lays out x.c, y.c or z.c anew, so that --explain shows them all.
struct History {
    Folder folder;
    Repository repo;
    std::map<std::string, int> layouts; // by file, the layouts made so far
};

// A date within the history's first hour, for an author's.
std::string Minute(int minute) {
    return "2027-01-01 00:" + std::string(minute < 10 ? "0" : "") + std::to_string(minute) + ":00 +0000";
}

void LayOut(History &h, const std::string &file, const std::string &author, const std::string &subject,
            const std::string &authorDate = "", const std::string &committer = "C O Mitter") {
    const int n = ++h.layouts[file];
    Put(h.repo, file, "int f() {" + std::string(static_cast<std::size_t>(n), ' ') + "return 1; }\n");
    const std::string date = NextDate(h.repo);
    Git(h.repo, "add -A");
    Sh("GIT_AUTHOR_NAME=" + Quote(author) + " GIT_AUTHOR_DATE=" + Quote(authorDate.empty() ? date : authorDate) +
       " GIT_COMMITTER_NAME=" + Quote(committer) + " GIT_COMMITTER_DATE=" + Quote(date) + " git -C " +
       Quote(h.repo.path) + " commit -q -m " + Quote(subject));
}

const History &TheHistory() {
    static const std::unique_ptr<History> h = [] {
        auto history = std::make_unique<History>();
        Repository &r = history->repo;
        r.path = history->folder.path() + "/repo";
        Init(r);
        Put(r, "y.c", "int g(){return 2;}\n");
        Put(r, "z.c", "int h(){return 3;}\n");
        LayOut(*history, "x.c", "Alice", "Start");
        LayOut(*history, "x.c", "Bob", "Lay out x.c");
        LayOut(*history, "x.c", "Alice", "Fix the build");
        Git(r, "tag -a -m 'Release 1.0' v1.0");
        Git(r, "checkout -q -b feature");
        LayOut(*history, "y.c", "Carol", "Feature: lay out y.c", Minute(0));
        LayOut(*history, "y.c", "Bob", "Feature: more of y.c");
        Git(r, "checkout -q main");
        LayOut(*history, "x.c", "Alice", "Document -h");
        Git(r, "update-ref refs/remotes/origin/main HEAD");
        LayOut(*history, "x.c", "Bob", "Lay out x.c again", Minute(2));
        Git(r, "tag v1.1");
        Git(r, "branch topic");
        const std::string date = NextDate(r);
        Sh("GIT_AUTHOR_DATE=" + Quote(date) + " GIT_COMMITTER_DATE=" + Quote(date) + " git -C " + Quote(r.path) +
           " merge -q --no-ff -m 'Merge feature' feature");
        LayOut(*history, "x.c", "Carol", "Tidy x.c", "", "Dan Mitter");
        Git(r, "checkout -q topic");
        // A file of topic's alone.
        Put(r, "w.c", "int w;\n");
        LayOut(*history, "z.c", "Alice", "Topic: lay out z.c");
        LayOut(*history, "x.c", "Bob", "Topic: lay out x.c");
        Git(r, "checkout -q main");
        Git(r, "tag a-blob main:x.c");
        return history;
    }();
    return *h;
}

// The commits that --explain judged, in its order.
std::vector<std::string> JudgedCommits(const std::string &explained) {
    std::vector<std::string> ids;
    for (const std::string &line : Split(explained))
        if (!line.empty() && line[0] != '\t')
            ids.push_back(line.substr(0, line.find(' ')));
    return ids;
}

// The commits that `git <walk> <args>` walks, in its order, but for the
// merges, which --explain does not show: `walk` prints each commit's id
// on a line. (Its parents as git prints them would not do: a walk limited
// to paths rewrites them.)
std::vector<std::string> WalkedCommits(const Repository &r, const std::string &walk,
                                       const std::vector<std::string> &args) {
    const std::set<std::string> merges = [&] {
        const std::vector<std::string> ids = Split(Git(r, "rev-list --merges --all"));
        return std::set<std::string>(ids.begin(), ids.end());
    }();
    std::vector<std::string> ids;
    for (const std::string &id : Split(Git(r, walk + " " + Joined(args))))
        if (merges.count(id) == 0)
            ids.push_back(id);
    return ids;
}

std::vector<std::string> Explained(const Repository &r, const std::vector<std::string> &args) {
    std::vector<std::string> explain{"--explain"};
    explain.insert(explain.end(), args.begin(), args.end());
    const Outcome o = Reformats(r.path, explain);
    EXPECT_EQ(o.status, 0) << Joined(args) << ": " << o.err;
    EXPECT_EQ(o.err, "") << Joined(args);
    return JudgedCommits(o.out);
}

// Each of git's walking options, in each form that git takes it, among
// revisions and paths: git-reformats walks what git log walks.
TEST(GitReformatsOptions, WalksAsGitLogWalks) {
    const Repository &r = TheHistory().repo;
    const std::string v10 = Trimmed(Git(r, "log -1 --format=%ci v1.0"));
    const std::string v11 = Trimmed(Git(r, "log -1 --format=%ci v1.1"));
    const std::string v11Epoch = Trimmed(Git(r, "log -1 --format=%ct v1.1"));
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"main"},
        {"--all"},
        {"--branches"},
        {"--branches=fea*"},
        {"--tags"},
        {"--tags=v1.0"},
        {"--remotes"},
        {"--remotes=origin/*"},
        {"--glob=refs/heads/t*"},
        {"--glob", "refs/heads/t*"},
        {"--exclude=refs/heads/topic", "--branches"},
        {"--exclude", "refs/heads/main", "--branches"},
        {"--exclude-hidden=receive", "--all"},
        {"--all", "--not", "v1.0"},
        {"--not", "v1.0", "--not", "topic"},
        {"--reflog"},
        {"--alternate-refs"},
        {"--single-worktree", "--all"},
        {"--default", "feature"},
        {"--default", "feature", "topic"},
        {"--end-of-options", "feature"},
        {"--ignore-missing", "no-such-branch", "feature"},
        {"--first-parent"},
        {"--first-parent", "--all"},
        {"--exclude-first-parent-only", "main", "^feature"},
        {"--since=" + v11},
        {"--since", v11},
        {"--after=" + v10},
        {"--until=" + v11},
        {"--before", v10},
        {"--since-as-filter=" + v10, "--all"},
        {"--max-age=" + v11Epoch},
        {"--min-age", v11Epoch},
        {"--author=Alice"},
        {"--author", "Bob", "--all"},
        {"--author=alice", "-i"},
        {"--author=Alice", "--author=Carol"},
        {"--committer=Dan"},
        {"--committer", "C O"},
        {"--grep=Lay out"},
        {"--grep", "lay", "--regexp-ignore-case", "--all"},
        {"--grep=Feature", "--grep=more", "--all-match", "--all"},
        {"--grep=Feature", "--invert-grep", "--all"},
        {"-E", "--grep=^(Fix|Tidy)"},
        {"--extended-regexp", "--grep=x\\.c$"},
        {"-F", "--grep=x.c"},
        {"--fixed-strings", "--grep=(", "--all"},
        {"--basic-regexp", "--grep=x.c"},
        {"--max-count=3"},
        {"--max-count", "2", "--all"},
        {"-n", "2"},
        {"-n4"},
        {"-3"},
        {"--skip=2"},
        {"--skip", "1", "-n", "2"},
        {"--no-merges", "--all"},
        {"--merges"},
        {"--min-parents=2"},
        {"--max-parents=1"},
        {"--min-parents=2", "--no-min-parents"},
        {"--max-parents=0", "--no-max-parents"},
        {"--ancestry-path", "v1.0..main"},
        {"--ancestry-path=feature", "v1.0..main"},
        {"--topo-order", "--all"},
        {"--date-order", "--all"},
        {"--author-date-order", "--all"},
        {"--reverse"},
        {"--reverse", "-n", "2"},
        {"--simplify-by-decoration", "--all"},
        {"--full-history", "--", "y.c"},
        {"--simplify-merges", "--", "y.c"},
        {"--dense", "--", "y.c"},
        {"--sparse", "--all"},
        {"--remove-empty", "--all", "--", "z.c"},
        {"--show-pulls", "--", "y.c"},
        {"--no-walk", "v1.0", "feature"},
        {"--no-walk=unsorted", "feature", "v1.0"},
        {"--no-walk", "--do-walk", "feature"},
        {"--left-only", "main...topic"},
        {"--right-only", "main...topic"},
        {"--cherry-pick", "main...topic"},
        {"v1.0..", "--", "x.c"},
    };
    for (const std::vector<std::string> &args : cases)
        EXPECT_EQ(Explained(r, args), WalkedCommits(r, "log --format=%H", args)) << Joined(args);
}

// A value that looks like an option is a value, as git rev-list reads it:
// git log's own parser would take this -h for its usage.
TEST(GitReformatsOptions, TakesValuesThatLookLikeOptions) {
    const Repository &r = TheHistory().repo;
    const std::vector<std::vector<std::string>> cases = {
        {"main", "--grep", "-h"},
        {"main", "--author", "--explain"},
        {"main", "--grep", "--all"},
        {"--all", "--default", "-h"},
    };
    for (const std::vector<std::string> &args : cases)
        EXPECT_EQ(Explained(r, args), WalkedCommits(r, "rev-list", args)) << Joined(args);
    EXPECT_EQ(Explained(r, cases[0]).size(), 1u) << "the commit that documents -h";
}

// A path that no commit of the walk changes is looked for in the commits
// that the revisions and options name as tips, tags of blobs left out:
// in each of them, whichever holds it.
TEST(GitReformatsOptions, LooksForPathsInTheTipsNamed) {
    const Repository &r = TheHistory().repo;
    const std::vector<std::vector<std::string>> held = {
        {"--tags", "^v1.1", "--", "z.c"},
        {"--branches=fea*", "--not", "v1.0", "--", "z.c"},
        {"--all", "--since=2030-01-01", "--", "z.c"},
        {"--ignore-missing", "v1.0..feature", "no-such-branch", "--", "z.c"},
        {"--glob", "refs/heads/fea*", "^v1.0", "--", "z.c"},
        {"topic", "v1.1", "--since=2030-01-01", "--", "w.c"},
        {"--glob", "refs/heads/top*", "^topic~1", "--", "w.c"},
    };
    for (const std::vector<std::string> &args : held) {
        const Outcome o = Reformats(r.path, args);
        EXPECT_EQ(o.status, 0) << Joined(args) << ": " << o.err;
        EXPECT_EQ(o.out, "") << Joined(args);
    }
    const Outcome missing = Reformats(r.path, {"--all", "--", "no-such-file.c"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, kName + ": 'no-such-file.c' names no file of the commits given\n");
}

// getopt_long would take --all for --allow, and any other beginning of
// one of its long options for the option: only whole names are taken,
// and no longer ones.
TEST(GitReformatsOptions, TakesItsOwnOptionsByTheirWholeNames) {
    const History &h = TheHistory();
    const Outcome all = Reformats(h.repo.path, {"--all"});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(Reformats(h.repo.path, {"--allow", "braces", "--all"}).out, all.out);
    for (const std::string abbreviation :
         {"--al", "--allo=braces", "--expl", "--che=list", "--jo=2", "--vers", "--hel", "--first", "--auth=Alice",
          "--allows=braces", "--checked", "--jobs2", "--sincere", "--branchesx", "--min-parents2"}) {
        const Outcome o = Reformats(h.repo.path, {abbreviation});
        EXPECT_EQ(o.status, 2) << abbreviation;
        EXPECT_EQ(o.err, kName + ": unrecognized option '" + abbreviation + "'\nTry '" + kName +
                             " --help' for more information.\n");
        EXPECT_EQ(o.out, "");
    }
}

// What git-reformats will not hand to git rev-list: what says how git
// shows commits, what lists objects, git log's limits by diffs (git
// rev-list refuses them), the reflog's entries, standard input, and a
// bisection (git rev-list's next step is not git log's range). A value
// that an option wants is asked for, and -- is never one, as for git.
TEST(GitReformatsOptions, RefusesWhatDoesNotApplyAndAsksForValues) {
    const History &h = TheHistory();
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::string shows = "it says how git shows commits, and the lines printed here are not git's";
    const std::vector<Case> cases = {
        {{"--oneline"}, "option '--oneline' is not taken: " + shows},
        {{"--format=%H"}, "option '--format=%H' is not taken: " + shows},
        {{"--pretty"}, "option '--pretty' is not taken: " + shows},
        {{"--graph"}, "option '--graph' is not taken: " + shows},
        {{"--parents"}, "option '--parents' is not taken: " + shows},
        {{"--boundary", "v1.0..main"}, "option '--boundary' is not taken: " + shows},
        {{"--left-right"}, "option '--left-right' is not taken: " + shows},
        {{"--cherry-mark"}, "option '--cherry-mark' is not taken: " + shows},
        {{"--count"}, "option '--count' is not taken: " + shows},
        {{"--date", "iso"}, "option '--date' is not taken: " + shows},
        {{"--objects"},
         "option '--objects' is not taken: it is about trees and blobs for packing, not the commits walked here"},
        {{"-S", "return"},
         "option '-S' is not taken: git log limits commits by their diffs with it, and git rev-list, which walks "
         "the range here, does not"},
        {{"-Greturn"},
         "option '-Greturn' is not taken: git log limits commits by their diffs with it, and git rev-list, which "
         "walks the range here, does not"},
        {{"-g"},
         "option '-g' is not taken: it walks the reflog's entries, which name a commit as many times as it stands "
         "there"},
        {{"--stdin"}, "option '--stdin' is not taken: revisions are taken from the command line only"},
        {{"--bisect"},
         "option '--bisect' is not taken: git rev-list, which walks the range here, takes it for the next step of a "
         "bisection, not for its range"},
        {{"--since"}, "option '--since' requires an argument"},
        {{"--author", "--", "x.c"}, "option '--author' requires an argument"},
        {{"-n"}, "option '-n' requires an argument"},
        {{"--default"}, "option '--default' requires an argument"},
        {{"--min-parents", "2"}, "option '--min-parents' requires an argument, after '='"},
        {{"-j"}, "option '-j' requires an argument"},
        {{"--frobnicate"}, "unrecognized option '--frobnicate'"},
        {{"-q"}, "unrecognized option '-q'"},
    };
    for (const Case &c : cases) {
        const Outcome o = Reformats(h.repo.path, c.args);
        EXPECT_EQ(o.status, 2) << Joined(c.args);
        EXPECT_EQ(o.err, kName + ": " + c.message + "\nTry '" + kName + " --help' for more information.\n");
        EXPECT_EQ(o.out, "");
    }
}

// -h, wherever it stands among the options, as git log takes it: the
// usage on the stream where git prints its own, with git's status; after
// --, and as an option's value, it is no option.
TEST(GitReformatsOptions, TakesDashHAsGitDoes) {
    const History &h = TheHistory();
    const std::string gitStatus = Trimmed(Sh("git -C " + Quote(h.repo.path) + " log -h >/dev/null 2>&1; echo $?"));
    const bool gitOnStandardOutput = !Sh("git -C " + Quote(h.repo.path) + " log -h 2>/dev/null; true").empty();
    const bool gitOnStandardError = !Sh("git -C " + Quote(h.repo.path) + " log -h 2>&1 >/dev/null; true").empty();
    ASSERT_EQ(gitStatus, "129");
    for (const std::vector<std::string> &args :
         std::vector<std::vector<std::string>>{{"-h"}, {"--explain", "-h"}, {"main", "-h", "--all"}}) {
        const Outcome o = Reformats(h.repo.path, args);
        EXPECT_EQ(std::to_string(o.status), gitStatus) << Joined(args);
        EXPECT_EQ(!o.out.empty(), gitOnStandardOutput) << Joined(args);
        EXPECT_EQ(!o.err.empty(), gitOnStandardError) << Joined(args) << ": " << o.err;
        EXPECT_EQ(o.out.rfind("Usage: " + kName + " [OPTION]... [<revision range>...] [-- <path>...]\n", 0), 0u);
    }
    const Outcome path = Reformats(h.repo.path, {"--", "-h"});
    EXPECT_EQ(path.status, 2);
    EXPECT_EQ(path.err, kName + ": '-h' names no file of the commits given\n");
    const Outcome help = Reformats(h.repo.path, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Exit status:"), std::string::npos);
}

// Names with a tab, a line feed, a quote, a backslash, DEL, a Latin-1 byte
// and UTF-8, and a plain one.
const std::vector<std::string> kOddNames = {
    "tab\there.c", "line\nfeed.c", "quote\".c",           "back\\slash.c",
    "del\x7f.c",   "caf\xe9.c",    "\xc3\xa9t\xc3\xa9.c", "plain.c",
};

struct Quoting {
    Folder folder;
    Repository repo;
    std::string change; // the commit that changes every file's code
};

const Quoting &TheQuoting() {
    static const std::unique_ptr<Quoting> q = [] {
        auto quoting = std::make_unique<Quoting>();
        quoting->repo.path = quoting->folder.path() + "/odd";
        Init(quoting->repo);
        for (const std::string &name : kOddNames)
            Put(quoting->repo, name, "int x = 1;\n");
        Commit(quoting->repo, "Start");
        for (const std::string &name : kOddNames)
            Put(quoting->repo, name, "int x = 2;\n");
        quoting->change = Commit(quoting->repo, "Change every file");
        return quoting;
    }();
    return *q;
}

// The ways of setting core.quotePath: git's options before a command
// (`git -c`), which reach a command run by git as GIT_CONFIG_PARAMETERS,
// and the repository's configuration.
struct Setting {
    std::string name;
    std::string gitOptions;      // for git, before the command
    std::string repositoryValue; // core.quotePath in the repository's configuration, or nothing
};

// What `git <options>` gives a command that it runs in its environment:
// git's own GIT_CONFIG_PARAMETERS, as a shell alias sees it.
std::vector<std::string> EnvironmentOf(const std::string &gitOptions) {
    if (gitOptions.empty())
        return {};
    return {"GIT_CONFIG_PARAMETERS=" +
            Trimmed(Sh("git " + gitOptions + " -c alias.parameters='!printenv GIT_CONFIG_PARAMETERS' parameters"))};
}

const std::vector<Setting> kSettings = {
    {"unset", "", ""},
    {"git -c core.quotePath=false", "-c core.quotePath=false", ""},
    {"git -c core.quotePath=off", "-c core.quotePath=off", ""},
    {"the repository's false", "", "false"},
    {"git -c core.quotePath=true over the repository's false", "-c core.quotePath=true", "false"},
    {"git -c core.quotePath (no value: true) over the repository's 0", "-c core.quotePath", "0"},
};

void SetRepositoryValue(const Repository &repo, const std::string &value) {
    if (value.empty())
        Sh("git -C " + Quote(repo.path) + " config --unset core.quotePath; true");
    else
        Git(repo, "config core.quotePath " + Quote(value));
}

// --explain's file lines: each name as git diff --name-only shows it
// under the same configuration.
TEST(GitReformatsOptions, QuotesExplainedPathsAsCoreQuotePathSays) {
    const Quoting &q = TheQuoting();
    std::map<std::string, std::string> seen; // git's names by setting, so that both quotings are tried
    for (const Setting &s : kSettings) {
        SetRepositoryValue(q.repo, s.repositoryValue);
        const std::string names = Git(q.repo, s.gitOptions + " diff --name-only " + q.change + "^ " + q.change);
        seen[names] = s.name;
        std::string expected = q.change + " not a reformat # Change every file\n";
        for (const std::string &name : Split(names))
            expected += "\t" + name + ": code changed, first at line 1 (line 1 after)\n";
        const Outcome o = Reformats(q.repo.path, {"--explain", q.change + "^!"}, EnvironmentOf(s.gitOptions));
        EXPECT_EQ(o.status, 0) << s.name << ": " << o.err;
        EXPECT_EQ(o.out, expected) << s.name;
    }
    SetRepositoryValue(q.repo, "");
    EXPECT_EQ(seen.size(), 2u) << "both quotings of git's";
}

// --check's names, the list's own and its entries': as git ls-files shows
// them under the same configuration, the list untracked, and the entries
// named as the tracked files are.
TEST(GitReformatsOptions, QuotesCheckedNamesAsCoreQuotePathSays) {
    const Folder folder;
    Repository r{folder.path() + "/names"};
    Init(r);
    std::string list;
    for (const std::string &name : kOddNames) {
        if (name.find('\n') != std::string::npos)
            continue; // no line of a list
        Put(r, name, "");
        list += name + "\n";
    }
    Commit(r, "Names");
    const std::string listName = "list\xe9\t.txt";
    Put(r, listName, list);
    std::map<std::string, std::string> seen; // git's names by setting, so that both quotings are tried
    for (const Setting &s : kSettings) {
        SetRepositoryValue(r, s.repositoryValue);
        const std::vector<std::string> raw = Split(Git(r, "ls-files -z"), '\0');
        const std::vector<std::string> shown = Split(Git(r, s.gitOptions + " ls-files"));
        ASSERT_EQ(raw.size(), shown.size());
        std::map<std::string, std::string> quoted;
        for (std::size_t i = 0; i < raw.size(); i++)
            quoted[raw[i]] = shown[i];
        const std::string shownList = Trimmed(Git(r, s.gitOptions + " ls-files --others"));
        std::string expected;
        int line = 0;
        for (const std::string &name : kOddNames)
            if (name.find('\n') == std::string::npos)
                expected += shownList + ":" + std::to_string(++line) + ": " + quoted.at(name) +
                            ": not an object name (git takes 40 hex digits)\n";
        seen[expected] = s.name;
        const Outcome o = Reformats(r.path, {"--check=" + listName}, EnvironmentOf(s.gitOptions));
        EXPECT_EQ(o.status, 1) << s.name << ": " << o.err;
        EXPECT_EQ(o.out, expected) << s.name;
    }
    EXPECT_EQ(seen.size(), 2u) << "both quotings of git's";
}

// A value that is no boolean is refused, as git refuses it.
TEST(GitReformatsOptions, RefusesACorePathThatIsNoBoolean) {
    const Quoting &q = TheQuoting();
    const Outcome o = Reformats(q.repo.path, {"--explain"}, EnvironmentOf("-c core.quotePath=maybe"));
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("core.quotepath"), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
}

// DEL acts on a terminal as the control characters do: '?' too.
TEST(GitReformatsOptions, PrintsDelInSubjectsAsAQuestionMark) {
    const Folder folder;
    Repository r{folder.path() + "/del"};
    Init(r);
    Put(r, "x.c", "int f(){return 1;}\n");
    Commit(r, "Start");
    Put(r, "x.c", "int f() { return 1; }\n");
    const std::string id = Commit(r, "Lay out\x7f x.c\x1b");
    EXPECT_EQ(Reformats(r.path, {}).out, id + " # Lay out? x.c?\n");
}

} // namespace
