// SPDX-License-Identifier: MIT
// git-code-blame against git blame, on histories where the two must agree
// byte for byte (line_history.h): every commit deletes, adds or replaces
// whole lines of tokens never seen before, so that the last commit to
// change a line's tokens is the last to change the line. Each history is
// blamed in every output format and a few dozen combinations of options:
// straight histories of a C++ file, a C file and a header, one whose file
// never ends with a line end, merges of branches that edited different
// parts, renames (alone, and with an edit) into a folder blamed from
// other folders, and the work tree's uncommitted lines. Where blank lines
// stand where a line diff may keep one or another, the commits of the
// other lines must still be git's.
#include "folder.h"
#include "git_repository.h"
#include "line_history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Options = std::vector<std::string>;

struct History {
    Folder folder;
    Repository repo;
    std::string directory;             // where blame runs, in the repository
    std::string operand;               // the file as named from there
    std::vector<Options> extraFormats; // those that only this history has something to show for
};

// Commits the lines as the file at `path`.
void CommitLines(History &h, const std::string &path, const Lines &lines, bool finalNewline,
                 const std::string &subject) {
    Put(h.repo, path, TextOf(lines, finalNewline));
    Commit(h.repo, subject);
}

void StartRepository(History &h) {
    h.repo.path = h.folder.path() + "/repo";
    Init(h.repo);
    h.directory = h.repo.path;
}

std::unique_ptr<History> Straight(unsigned seed, const std::string &path, bool cxx, bool finalNewline) {
    auto h = std::make_unique<History>();
    StartRepository(*h);
    h->operand = path;
    LineMaker maker = MakeLines(seed, cxx, false);
    maker.finalNewline = finalNewline;
    Lines lines = FreshBlock(maker, 14);
    CommitLines(*h, path, lines, finalNewline, "Start");
    for (int n = 1; n < 30; n++) {
        Apply(RandomEdit(maker, lines), lines);
        CommitLines(*h, path, lines, finalNewline, "Edit " + std::to_string(n));
        // Commits that leave the file alone: git blame names the version
        // in the blamed commit's own parent as the previous one.
        if (n % 4 == 0) {
            Put(h->repo, "NOTES", "Notes " + std::to_string(n) + "\n");
            Commit(h->repo, "Notes " + std::to_string(n));
        }
    }
    return h;
}

void MergeBranch(Repository &repo, const std::string &branch) {
    const std::string date = NextDate(repo);
    Sh("GIT_AUTHOR_DATE=" + Quote(date) + " GIT_COMMITTER_DATE=" + Quote(date) + " git -C " + Quote(repo.path) +
       " merge -q --no-ff -m " + Quote("Merge " + branch) + " " + branch);
}

// Rounds of a branch that edits the file's bottom while main edits its
// top, merged back; in the second round main leaves the file alone, so
// that the merge takes the branch's file whole.
std::unique_ptr<History> Merged(unsigned seed) {
    auto h = std::make_unique<History>();
    StartRepository(*h);
    h->operand = "merged.cpp";
    h->extraFormats = {
        {"--first-parent"}, {"--first-parent", "--porcelain"}, {"--first-parent", "-n", "-f"}, {"HEAD~1^2"}};
    LineMaker maker = MakeLines(seed, true, false);
    Lines top = FreshBlock(maker, 14), bottom = FreshBlock(maker, 14);
    // Lines that no edit touches keep the two parts' edits apart, for
    // the merges.
    const Lines between = {FreshLine(maker), FreshLine(maker), FreshLine(maker)};
    const auto file = [&](const Lines &t, const Lines &b) {
        Lines all = t;
        all.insert(all.end(), between.begin(), between.end());
        all.insert(all.end(), b.begin(), b.end());
        return all;
    };
    CommitLines(*h, h->operand, file(top, bottom), true, "Start");
    for (int round = 1; round <= 3; round++) {
        const std::string branch = "side" + std::to_string(round);
        Git(h->repo, "checkout -q -b " + branch);
        Lines sideBottom = bottom;
        for (int n = 1; n <= 3; n++) {
            Apply(RandomEdit(maker, sideBottom), sideBottom);
            CommitLines(*h, h->operand, file(top, sideBottom), true, branch + ": edit " + std::to_string(n));
        }
        Git(h->repo, "checkout -q main");
        for (int n = 1; n <= 3 && round != 2; n++) {
            Apply(RandomEdit(maker, top), top);
            CommitLines(*h, h->operand, file(top, bottom), true,
                        "main: edit " + std::to_string(round) + "." + std::to_string(n));
        }
        MergeBranch(h->repo, branch);
        bottom = sideBottom;
        if (ReadFile(h->repo.path + "/" + h->operand) != TextOf(file(top, bottom)))
            throw std::runtime_error("the merge of " + branch + " is not the union of the edits");
        Apply(RandomEdit(maker, round == 3 ? top : bottom), round == 3 ? top : bottom);
        CommitLines(*h, h->operand, file(top, bottom), true, "After merging " + branch);
    }
    return h;
}

// A file renamed in a commit of its own, then moved into a folder with an
// edit, blamed from `directory` (from the repository's top) as `operand`.
std::unique_ptr<History> Renamed(unsigned seed, const std::string &directory, const std::string &operand) {
    auto h = std::make_unique<History>();
    StartRepository(*h);
    h->directory = h->repo.path + directory;
    h->operand = operand;
    Put(h->repo, "docs/README", "Where the code is.\n");
    LineMaker maker = MakeLines(seed, false, false);
    Lines lines = FreshBlock(maker, 16);
    const auto edits = [&](const std::string &path, const std::string &what, int count) {
        for (int n = 1; n <= count; n++) {
            Apply(RandomEdit(maker, lines), lines);
            CommitLines(*h, path, lines, true, what + " " + std::to_string(n));
        }
    };
    CommitLines(*h, "old.c", lines, true, "Start");
    edits("old.c", "Edit old.c", 6);
    Git(h->repo, "mv old.c mid.c");
    Commit(h->repo, "Rename old.c to mid.c");
    edits("mid.c", "Edit mid.c", 5);
    std::filesystem::create_directories(h->repo.path + "/src/lib");
    Git(h->repo, "mv mid.c src/lib/code.c");
    Apply(RandomEdit(maker, lines), lines);
    CommitLines(*h, "src/lib/code.c", lines, true, "Move mid.c to src/lib, with an edit");
    edits("src/lib/code.c", "Edit code.c", 5);
    return h;
}

// The options of every format and their combinations that blame any
// history alike, each put before `-- file`.
const std::vector<Options> kFormats = {
    {},
    {"-s"},
    {"-e"},
    {"-l"},
    {"-n"},
    {"-f"},
    {"-t"},
    {"-b"},
    {"--root"},
    {"-w"},
    {"-M"},
    {"--abbrev=4"},
    {"--abbrev=10"},
    {"--abbrev=40"},
    {"--show-name", "--show-number", "--show-email"},
    {"--date=short"},
    {"--date=iso"},
    {"--date=iso-strict"},
    {"--date=rfc"},
    {"--date=raw"},
    {"--date=unix"},
    {"--date=default"},
    {"--date=local"},
    {"--date=format:%d.%m.%Y %H:%M"},
    {"--date=short", "-t"},
    {"--porcelain"},
    {"--line-porcelain"},
    {"-p"},
    {"--porcelain", "--root"},
    {"--line-porcelain", "-b", "-l"},
    {"-sfn"},
    {"-s", "-n", "-f", "-l"},
    {"-e", "-t", "-b", "--root"},
    {"-n", "--abbrev=6", "--date=short"},
    {"-f", "-n", "-e", "--date=rfc", "--root"},
    {"HEAD~3"},
    {"--porcelain", "HEAD~1"},
};

// The first name with a number that the line holds, or the first line
// after it that holds one: a regular expression for -L that finds that
// line alone.
std::string FindsLine(const std::vector<std::string> &lines, std::size_t at) {
    static const std::regex name("[a-z]+[0-9]+");
    for (std::size_t k = at; k < lines.size(); k++) {
        std::smatch found;
        if (std::regex_search(lines[k], found, name))
            return found.str() + "[^0-9]";
    }
    throw std::runtime_error("no line from " + std::to_string(at + 1) + " on has a name");
}

// -L ranges over the final version: numbers, a start alone, an end alone,
// offsets both ways, ranges that overlap or come out of order, regular
// expressions searched after the range before and from the top; alone
// and with other options.
std::vector<Options> RangeFormats(const std::string &text) {
    const std::vector<std::string> lines = SplitLines(text);
    const std::size_t n = lines.size();
    const std::string last = std::to_string(n);
    const std::string quarter = FindsLine(lines, n / 4), half = FindsLine(lines, n / 2 + 2),
                      late = FindsLine(lines, 3 * n / 4 + 2), early = FindsLine(lines, 1);
    return {
        {"-L", "2,5"},
        {"-L", "4"},
        {"-L", ",3"},
        {"-L", "3,+4", "-L", last + ",-3"},
        {"-L", "2,5", "-L", "4,8"},
        {"-L", "6,7", "-L", "1,2"},
        {"-L", "/" + quarter + "/,+3"},
        {"-L", "/" + quarter + "/,+2", "-L", "/" + half + "/,+2"},
        {"-L", "/" + half + "/,+2", "-L", "^/" + early + "/,+1"},
        {"-L", "^/" + quarter + "/,/" + late + "/"},
        {"--porcelain", "-L", "2,4", "-L", "/" + half + "/,+3"},
        {"-s", "-n", "-f", "-L", "3,+3"},
        {"--line-porcelain", "-L", "/" + quarter + "/,-2"},
    };
}

Options With(Options options, const History &h) {
    options.push_back("--");
    options.push_back(h.operand);
    return options;
}

// Every format that the history is blamed in.
std::vector<Options> FormatsFor(const History &h, const std::string &finalText) {
    std::vector<Options> formats = kFormats;
    formats.insert(formats.end(), h.extraFormats.begin(), h.extraFormats.end());
    for (const Options &range : RangeFormats(finalText))
        formats.push_back(range);
    for (Options &format : formats)
        format = With(format, h);
    return formats;
}

std::string FinalText(const History &h) { return ReadFile(h.directory + "/" + h.operand); }

// git blame and git-code-blame, run alike, must end and write alike, once
// each output is passed through `seen` (what may differ taken out).
void ExpectSameBlame(
    const History &h, const Options &options,
    const std::function<std::string(const std::string &)> &seen = [](const std::string &out) { return out; }) {
    const Blamed git = GitBlame(h.directory, options);
    const Blamed kit = CodeBlame(GIT_CODE_BLAME_PATH, h.directory, options);
    // A case that git cannot blame says nothing.
    ASSERT_EQ(git.status, 0) << "git blame " << Joined(options);
    EXPECT_EQ(kit.status, git.status) << "git code-blame " << Joined(options) << ": " << kit.err;
    const std::string expected = seen(git.out), actual = seen(kit.out);
    if (expected != actual)
        ADD_FAILURE() << "git code-blame " << Joined(options) << ", " << FirstDifference(expected, actual);
}

// --incremental gives the entries as blame finds them, and needs not
// give them in git's runs: two runs of lines that follow one another in
// the final version and in their commit's, which git found apart, may be
// one. What it says of each final line must be git's: its commit, its line
// there, its file and the one before; and of each commit, its details.
std::string IncrementalLines(const std::string &out) {
    static const std::regex header("([0-9a-f]{40,64}) ([0-9]+) ([0-9]+) ([0-9]+)");
    std::map<long, std::string> lines;
    std::map<std::string, std::string> details;
    std::string commit, about;
    long origin = 0, finalLine = 0, count = 0;
    for (const std::string &line : SplitLines(out)) {
        std::smatch m;
        if (std::regex_match(line, m, header)) {
            commit = m[1];
            origin = std::stol(m[2]);
            finalLine = std::stol(m[3]);
            count = std::stol(m[4]);
            about.clear();
        } else if (line.rfind("previous ", 0) == 0) {
            about = line + " ";
        } else if (line.rfind("filename ", 0) == 0) {
            for (long k = 0; k < count; k++)
                lines[finalLine + k] = commit + " " + std::to_string(origin + k) + " " + about + line;
        } else {
            details[commit] += line + "\n";
        }
    }
    std::string text;
    for (const auto &[at, said] : lines)
        text += std::to_string(at) + ": " + said + "\n";
    for (const auto &[id, said] : details)
        text += id + ":\n" + said;
    return text;
}

// What blame says of the work tree's lines, as git writes it, with its
// date and time, which are the moment each program ran, taken down to
// their shape: runs of letters or digits, punctuation, blanks.
std::string WithoutNow(const std::string &out) {
    static const std::regex dated("(.*(Not Committed Yet|<not\\.committed\\.yet>) )(.*?)( *[0-9]+\\) .*)");
    static const std::regex timed("((author|committer)-time) [0-9]+");
    static const std::regex shape("[A-Za-z0-9]+| +");
    std::string seen;
    bool workTree = false; // in the porcelain details of the work tree's version
    for (const std::string &line : SplitLines(out)) {
        std::smatch m;
        if (line == "author Not Committed Yet")
            workTree = true;
        else if (line.rfind("summary ", 0) == 0)
            workTree = false;
        if (workTree && std::regex_match(line, m, timed)) {
            seen += m[1].str() + " (now)\n";
        } else if (!workTree && line.find('\t') != 0 && std::regex_match(line, m, dated)) {
            const std::string date = m[3];
            std::string shaped;
            std::sregex_iterator it(date.begin(), date.end(), shape), end;
            std::size_t from = 0;
            for (; it != end; ++it) {
                shaped += date.substr(from, static_cast<std::size_t>(it->position()) - from);
                shaped += it->str()[0] == ' ' ? " " : "#";
                from = static_cast<std::size_t>(it->position() + it->length());
            }
            seen += m[1].str() + shaped + date.substr(from) + m[4].str() + "\n";
        } else {
            seen += line + "\n";
        }
    }
    return seen;
}

struct HistoryCase {
    const char *name;
    std::function<std::unique_ptr<History>()> build;
};

void PrintTo(const HistoryCase &c, std::ostream *out) { *out << c.name; }

class Oracle : public ::testing::TestWithParam<HistoryCase> {};

// Each case's history, built once.
const History &HistoryOf(const HistoryCase &c) {
    static std::map<std::string, std::unique_ptr<History>> built;
    std::unique_ptr<History> &h = built[c.name];
    if (!h)
        h = c.build();
    return *h;
}

TEST_P(Oracle, EveryFormatIsGitBlames) {
    const History &h = HistoryOf(GetParam());
    for (const Options &options : FormatsFor(h, FinalText(h)))
        ExpectSameBlame(h, options);
}

TEST_P(Oracle, IncrementalSaysWhatGitBlameSays) {
    const History &h = HistoryOf(GetParam());
    const std::string last = std::to_string(SplitLines(FinalText(h)).size());
    for (const Options &options : {Options{"--incremental"}, Options{"--incremental", "-L", "3,+5", "-L", last + ",-4"},
                                   Options{"--incremental", "--root"}})
        ExpectSameBlame(h, With(options, h), IncrementalLines);
}

const HistoryCase kHistories[] = {
    {"StraightCxx", [] { return Straight(1, "a.cpp", true, true); }},
    {"StraightC", [] { return Straight(2, "b.c", false, true); }},
    {"StraightHeader", [] { return Straight(3, "c.h", true, true); }},
    {"NoFinalLineEnd", [] { return Straight(4, "d.c", false, false); }},
    {"Merges", [] { return Merged(5); }},
    {"RenamesFromTheTop", [] { return Renamed(6, "", "src/lib/code.c"); }},
    {"RenamesFromAnotherFolder", [] { return Renamed(7, "/docs", "../src/lib/code.c"); }},
    {"RenamesFromAParentFolder", [] { return Renamed(8, "/src", "lib/code.c"); }},
};

INSTANTIATE_TEST_SUITE_P(Histories, Oracle, ::testing::ValuesIn(kHistories),
                         [](const ::testing::TestParamInfo<HistoryCase> &param) { return param.param.name; });

// The work tree's file, with lines replaced, added and deleted since the
// last commit: its lines are the work tree's own version's, "Not
// Committed Yet", and the others the commits'.
const History &WorkTree() {
    static const std::unique_ptr<History> h = [] {
        std::unique_ptr<History> history = Straight(9, "tree.cpp", true, true);
        LineMaker maker = MakeLines(99, true, false);
        maker.fresh = 100000; // past every number that the history used
        Lines lines;
        int id = 0;
        for (const std::string &text : SplitLines(FinalText(*history)))
            lines.push_back({--id, text, text.empty() ? LineKind::Blank : LineKind::Variable});
        for (int n = 0; n < 3; n++)
            Apply(RandomEdit(maker, lines), lines);
        Put(history->repo, history->operand, TextOf(lines));
        return history;
    }();
    return *h;
}

// Whether the options name a date mode of their own, which the work
// tree's date is written in too.
bool NamesDateMode(const Options &options) {
    return std::any_of(options.begin(), options.end(),
                       [](const std::string &o) { return o.rfind("--date=", 0) == 0 && o != "--date=iso"; });
}

void ExpectWorkTreeBlamed(bool dateModes) {
    const History &h = WorkTree();
    std::vector<Options> formats = FormatsFor(h, FinalText(h));
    formats.push_back(With({"--incremental"}, h));
    for (const Options &options : formats) {
        if (NamesDateMode(options) != dateModes)
            continue;
        const bool incremental = options.front() == "--incremental";
        ExpectSameBlame(h, options,
                        [&](const std::string &out) { return WithoutNow(incremental ? IncrementalLines(out) : out); });
    }
}

TEST(CodeBlameOracle, WorkTreeLinesAreNotCommittedYet) { ExpectWorkTreeBlamed(false); }

TEST(CodeBlameOracle, WorkTreeDatesAreInTheDateMode) { ExpectWorkTreeBlamed(true); }

// Blank lines that a line diff may keep one way or another, beside blank
// lines or at the ends of what an edit adds or removes: git's diff and the
// kit's may keep different ones, and so blame blank lines on different
// commits; every other line must still be blamed as git blames it.
TEST(CodeBlameOracle, LooseBlankLinesAloneMayGoTheirOwnWay) {
    for (const unsigned seed : {11u, 12u, 13u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        auto h = std::make_unique<History>();
        StartRepository(*h);
        h->operand = "loose.cpp";
        LineMaker maker = MakeLines(seed, true, false);
        maker.looseBlanks = true;
        Lines lines = FreshBlock(maker, 14);
        CommitLines(*h, h->operand, lines, true, "Start");
        for (int n = 1; n < 30; n++) {
            Apply(RandomEdit(maker, lines), lines);
            CommitLines(*h, h->operand, lines, true, "Edit " + std::to_string(n));
        }
        const Options options = With({"-s", "-n", "-l", "--root"}, *h);
        const Blamed git = GitBlame(h->directory, options);
        const Blamed kit = CodeBlame(GIT_CODE_BLAME_PATH, h->directory, options);
        ASSERT_EQ(git.status, 0);
        ASSERT_EQ(kit.status, 0) << kit.err;
        const std::vector<std::string> expected = SplitLines(git.out), actual = SplitLines(kit.out);
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t k = 0; k < expected.size(); k++) {
            if (lines[k].kind == LineKind::Blank)
                continue;
            EXPECT_EQ(actual[k], expected[k]) << "line " << k + 1 << ", " << FirstDifference(git.out, kit.out);
        }
    }
}

} // namespace
