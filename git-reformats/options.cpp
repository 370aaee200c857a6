// SPDX-License-Identifier: MIT
#include "options.h"

#include "common/close_stdout.h"
#include "common/command_line.h"
#include "common/line_output.h"
#include "common/program_name.h"
#include "version.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace reformats {
namespace {

// How an option takes its value. git's are read as git 2.39's revision.c
// reads them: by their whole names, never abbreviated, and ours likewise,
// so that no option of ours can stand for one of git's (getopt_long would
// take --all for --allow).
enum class Takes {
    Nothing,         // --first-parent
    Joined,          // --min-parents=<n>: after '=' only
    MaybeJoined,     // --branches, or --branches=<pattern>
    JoinedOrApart,   // --since=<date>, or --since <date> (git's parse_long_opt)
    Apart,           // --default <revision>: the next argument
    AttachedOrApart, // -n<n>, or -n <n>
    Digits,          // -<n>: a dash and a digit, and what follows (git's -5 for -n 5)
};

// What the program does with an option: one of its own, one of git's that
// git rev-list is given in its place, or one of git's that is refused, and
// why.
enum class Use {
    Allow,
    Check,
    Explain,
    Jobs,
    Language,
    Help,
    ShortUsage,
    Version,
    Walk,          // git's: how the walk goes, or which commits it keeps
    Names,         // git's: names commits to walk from or to, as git rev-parse reads
                   // them too (--all, --not)
    Shows,         // refused: how git shows commits
    Objects,       // refused: trees and blobs for packing
    DiffLimits,    // refused: commits limited by their diffs
    ReflogEntries, // refused: the reflog's entries walked
    StandardInput, // refused: revisions read from standard input
    Bisection,     // refused: read otherwise by git rev-list than git log
};

struct Option {
    std::string_view name;
    Takes takes;
    Use use;
};

// Every option of git's revision machinery (revision.c's setup_revisions,
// handle_revision_pseudo_opt and handle_revision_opt, with
// diff_merges_parse_opts), those of git rev-list's own, and git log's that
// limit commits by their diffs, in git's order; then ours.
constexpr Option kOptions[] = {
    // Pseudo-revisions.
    {"--all", Takes::Nothing, Use::Names},
    {"--branches", Takes::MaybeJoined, Use::Names},
    {"--tags", Takes::MaybeJoined, Use::Names},
    {"--remotes", Takes::MaybeJoined, Use::Names},
    {"--glob", Takes::JoinedOrApart, Use::Names},
    {"--exclude", Takes::JoinedOrApart, Use::Names},
    {"--exclude-hidden", Takes::JoinedOrApart, Use::Names},
    {"--reflog", Takes::Nothing, Use::Walk},
    {"--alternate-refs", Takes::Nothing, Use::Walk},
    {"--not", Takes::Nothing, Use::Names},
    {"--bisect", Takes::Nothing, Use::Bisection},
    {"--indexed-objects", Takes::Nothing, Use::Objects},
    {"--no-walk", Takes::MaybeJoined, Use::Walk},
    {"--do-walk", Takes::Nothing, Use::Walk},
    {"--single-worktree", Takes::Nothing, Use::Walk},
    {"--filter", Takes::Joined, Use::Objects},
    {"--no-filter", Takes::Nothing, Use::Objects},
    {"--stdin", Takes::Nothing, Use::StandardInput},
    // Limiting and ordering.
    {"--max-count", Takes::JoinedOrApart, Use::Walk},
    {"--skip", Takes::JoinedOrApart, Use::Walk},
    {"-", Takes::Digits, Use::Walk},
    {"-n", Takes::AttachedOrApart, Use::Walk},
    {"--max-age", Takes::JoinedOrApart, Use::Walk},
    {"--since", Takes::JoinedOrApart, Use::Walk},
    {"--since-as-filter", Takes::JoinedOrApart, Use::Walk},
    {"--after", Takes::JoinedOrApart, Use::Walk},
    {"--min-age", Takes::JoinedOrApart, Use::Walk},
    {"--before", Takes::JoinedOrApart, Use::Walk},
    {"--until", Takes::JoinedOrApart, Use::Walk},
    {"--first-parent", Takes::Nothing, Use::Walk},
    {"--exclude-first-parent-only", Takes::Nothing, Use::Walk},
    {"--ancestry-path", Takes::MaybeJoined, Use::Walk},
    {"-g", Takes::Nothing, Use::ReflogEntries},
    {"--walk-reflogs", Takes::Nothing, Use::ReflogEntries},
    {"--default", Takes::Apart, Use::Names},
    {"--merge", Takes::Nothing, Use::Walk},
    {"--topo-order", Takes::Nothing, Use::Walk},
    {"--simplify-merges", Takes::Nothing, Use::Walk},
    {"--simplify-by-decoration", Takes::Nothing, Use::Walk},
    {"--date-order", Takes::Nothing, Use::Walk},
    {"--author-date-order", Takes::Nothing, Use::Walk},
    {"--early-output", Takes::MaybeJoined, Use::Shows},
    {"--parents", Takes::Nothing, Use::Shows},
    {"--dense", Takes::Nothing, Use::Walk},
    {"--sparse", Takes::Nothing, Use::Walk},
    {"--in-commit-order", Takes::Nothing, Use::Objects},
    {"--remove-empty", Takes::Nothing, Use::Walk},
    {"--merges", Takes::Nothing, Use::Walk},
    {"--no-merges", Takes::Nothing, Use::Walk},
    {"--min-parents", Takes::Joined, Use::Walk},
    {"--no-min-parents", Takes::Nothing, Use::Walk},
    {"--max-parents", Takes::Joined, Use::Walk},
    {"--no-max-parents", Takes::Nothing, Use::Walk},
    {"--boundary", Takes::Nothing, Use::Shows},
    {"--left-right", Takes::Nothing, Use::Shows},
    {"--left-only", Takes::Nothing, Use::Walk},
    {"--right-only", Takes::Nothing, Use::Walk},
    {"--cherry", Takes::Nothing, Use::Shows},
    {"--count", Takes::Nothing, Use::Shows},
    {"--cherry-mark", Takes::Nothing, Use::Shows},
    {"--cherry-pick", Takes::Nothing, Use::Walk},
    {"--objects", Takes::Nothing, Use::Objects},
    {"--objects-edge", Takes::Nothing, Use::Objects},
    {"--objects-edge-aggressive", Takes::Nothing, Use::Objects},
    {"--verify-objects", Takes::Nothing, Use::Objects},
    {"--unpacked", Takes::Nothing, Use::Objects},
    {"--no-kept-objects", Takes::MaybeJoined, Use::Objects},
    {"-r", Takes::Nothing, Use::Shows},
    {"-t", Takes::Nothing, Use::Shows},
    {"-m", Takes::Nothing, Use::Shows},
    {"-c", Takes::Nothing, Use::Shows},
    {"--cc", Takes::Nothing, Use::Shows},
    {"--remerge-diff", Takes::Nothing, Use::Shows},
    {"--no-diff-merges", Takes::Nothing, Use::Shows},
    {"--combined-all-paths", Takes::Nothing, Use::Shows},
    {"--diff-merges", Takes::JoinedOrApart, Use::Shows},
    {"-v", Takes::Nothing, Use::Shows},
    {"--pretty", Takes::MaybeJoined, Use::Shows},
    {"--format", Takes::Joined, Use::Shows},
    {"--expand-tabs", Takes::MaybeJoined, Use::Shows},
    {"--no-expand-tabs", Takes::Nothing, Use::Shows},
    {"--show-notes", Takes::MaybeJoined, Use::Shows},
    {"--notes", Takes::MaybeJoined, Use::Shows},
    {"--show-signature", Takes::Nothing, Use::Shows},
    {"--no-show-signature", Takes::Nothing, Use::Shows},
    {"--show-linear-break", Takes::MaybeJoined, Use::Shows},
    {"--no-notes", Takes::Nothing, Use::Shows},
    {"--standard-notes", Takes::Nothing, Use::Shows},
    {"--no-standard-notes", Takes::Nothing, Use::Shows},
    {"--oneline", Takes::Nothing, Use::Shows},
    {"--graph", Takes::Nothing, Use::Shows},
    {"--no-graph", Takes::Nothing, Use::Shows},
    {"--encode-email-headers", Takes::Nothing, Use::Shows},
    {"--no-encode-email-headers", Takes::Nothing, Use::Shows},
    {"--root", Takes::Nothing, Use::Shows},
    {"--no-commit-id", Takes::Nothing, Use::Shows},
    {"--always", Takes::Nothing, Use::Shows},
    {"--no-abbrev", Takes::Nothing, Use::Shows},
    {"--abbrev", Takes::MaybeJoined, Use::Shows},
    {"--abbrev-commit", Takes::Nothing, Use::Shows},
    {"--no-abbrev-commit", Takes::Nothing, Use::Shows},
    {"--full-diff", Takes::Nothing, Use::Shows},
    {"--show-pulls", Takes::Nothing, Use::Walk},
    {"--full-history", Takes::Nothing, Use::Walk},
    {"--relative-date", Takes::Nothing, Use::Shows},
    {"--date", Takes::JoinedOrApart, Use::Shows},
    {"--log-size", Takes::Nothing, Use::Shows},
    {"--author", Takes::JoinedOrApart, Use::Walk},
    {"--committer", Takes::JoinedOrApart, Use::Walk},
    {"--grep-reflog", Takes::JoinedOrApart, Use::ReflogEntries},
    {"--grep", Takes::JoinedOrApart, Use::Walk},
    {"--basic-regexp", Takes::Nothing, Use::Walk},
    {"--extended-regexp", Takes::Nothing, Use::Walk},
    {"-E", Takes::Nothing, Use::Walk},
    {"--regexp-ignore-case", Takes::Nothing, Use::Walk},
    {"-i", Takes::Nothing, Use::Walk},
    {"--fixed-strings", Takes::Nothing, Use::Walk},
    {"-F", Takes::Nothing, Use::Walk},
    {"--perl-regexp", Takes::Nothing, Use::Walk},
    {"-P", Takes::Nothing, Use::Walk},
    {"--all-match", Takes::Nothing, Use::Walk},
    {"--invert-grep", Takes::Nothing, Use::Walk},
    {"--encoding", Takes::JoinedOrApart, Use::Shows},
    {"--reverse", Takes::Nothing, Use::Walk},
    {"--children", Takes::Nothing, Use::Shows},
    {"--ignore-missing", Takes::Nothing, Use::Walk},
    {"--exclude-promisor-objects", Takes::Nothing, Use::Objects},
    // git rev-list's own.
    {"--header", Takes::Nothing, Use::Shows},
    {"--timestamp", Takes::Nothing, Use::Shows},
    {"--bisect-all", Takes::Nothing, Use::Bisection},
    {"--bisect-vars", Takes::Nothing, Use::Bisection},
    {"--use-bitmap-index", Takes::Nothing, Use::Objects},
    {"--test-bitmap", Takes::Nothing, Use::Objects},
    {"--progress", Takes::Joined, Use::Shows},
    {"--filter-provided-objects", Takes::Nothing, Use::Objects},
    {"--filter-print-omitted", Takes::Nothing, Use::Objects},
    {"--missing", Takes::Joined, Use::Objects},
    {"--object-names", Takes::Nothing, Use::Objects},
    {"--no-object-names", Takes::Nothing, Use::Objects},
    {"--commit-header", Takes::Nothing, Use::Shows},
    {"--no-commit-header", Takes::Nothing, Use::Shows},
    {"--disk-usage", Takes::MaybeJoined, Use::Objects},
    {"--quiet", Takes::Nothing, Use::Shows},
    // git log's, through its diff options.
    {"-S", Takes::AttachedOrApart, Use::DiffLimits},
    {"-G", Takes::AttachedOrApart, Use::DiffLimits},
    {"--pickaxe-regex", Takes::Nothing, Use::DiffLimits},
    {"--pickaxe-all", Takes::Nothing, Use::DiffLimits},
    {"--find-object", Takes::JoinedOrApart, Use::DiffLimits},
    {"--diff-filter", Takes::JoinedOrApart, Use::DiffLimits},
    {"--follow", Takes::Nothing, Use::DiffLimits},
    {"-L", Takes::AttachedOrApart, Use::DiffLimits},
    // Ours.
    {"--allow", Takes::JoinedOrApart, Use::Allow},
    {"--check", Takes::JoinedOrApart, Use::Check},
    {"--explain", Takes::Nothing, Use::Explain},
    {"--jobs", Takes::JoinedOrApart, Use::Jobs},
    {"-j", Takes::AttachedOrApart, Use::Jobs},
    {"-x", Takes::AttachedOrApart, Use::Language},
    {"--help", Takes::Nothing, Use::Help},
    {"-h", Takes::Nothing, Use::ShortUsage},
    {"--version", Takes::Nothing, Use::Version},
};

// Each argument names one option at most: two options of one name would
// not, nor would one whose name begins with that of an option that takes
// its value attached (-n5).
constexpr bool EachOptionIsReadAsItself() {
    for (const Option &one : kOptions) {
        for (const Option &other : kOptions) {
            if (&one == &other)
                continue;
            if (one.name == other.name)
                return false;
            if (one.takes == Takes::AttachedOrApart && other.name.substr(0, one.name.size()) == one.name)
                return false;
        }
    }
    return true;
}
static_assert(EachOptionIsReadAsItself(), "an option's name stands for another's");

// The most threads that -j takes, as codeprintsum's: each runs a git
// cat-file of its own, and more would only wait on one another.
constexpr long kMostJobs = 256;

[[noreturn]] void UsageError(const std::string &problem) { kit::UsageError(problem, kTrouble); }

void PrintUsageLines() {
    const char *name = kit::ProgramName();
    std::printf("Usage: %s [OPTION]... [<revision range>...] [-- <path>...]\n", name);
    std::printf("  or:  %s --check=FILE [OPTION]...\n", name);
}

void PrintOptionList() {
    std::fputs("      --allow=EDITS     count these edits as reformats too, a comma-separated\n"
               "                          list of: includes (#include lines reordered within\n"
               "                          a block), usings (the same for using-declarations),\n"
               "                          braces (around the single statement of an if,\n"
               "                          else, for, while or do, and semicolons that do\n"
               "                          nothing), namespace-comments (the comments after\n"
               "                          the brace that closes a namespace), comments (any\n"
               "                          change of a comment's words)\n"
               "      --check=FILE      check the commits listed in FILE (such as\n"
               "                          .git-blame-ignore-revs; - for standard input):\n"
               "                          print those that are no reformat, and why\n"
               "      --explain         print the verdict of every commit that changes C or\n"
               "                          C++ files, and what each file did\n"
               "  -j, --jobs=N          read files on N threads; by default, as many as the\n"
               "                          processors that may run this; the output is the\n"
               "                          same whatever N\n"
               "  -x LANG               read every file's tokens as LANG: c (C17) or c++\n"
               "                          (C++20)\n"
               "  -h                    display the usage and the options, and exit\n"
               "      --help            display this help and exit\n"
               "      --version         output version information and exit\n",
               stdout);
}

// -h, as git's commands take it: the usage and the options on standard
// output, and status 129.
[[noreturn]] void PrintShortUsage() {
    PrintUsageLines();
    std::fputs("\n", stdout);
    PrintOptionList();
    std::fputs("\nRevisions, and git's options that choose and order the commits, are taken\n"
               "as git log takes them (see --help).\n",
               stdout);
    // A write error is said; the status is git's all the same.
    kit::NoteWriteError();
    kit::CloseStdout();
    std::exit(kShortUsageStatus);
}

[[noreturn]] void PrintHelp() {
    PrintUsageLines();
    std::fputs("Print the commits that only reformatted C and C++ code, one a line, as\n"
               "\"<hash> # <subject>\": the lines that .git-blame-ignore-revs takes.\n"
               "A reformat changes the bytes of at least one C or C++ file, and neither\n"
               "the tokens (the fingerprint of codeprintsum --tokens) nor the words of the\n"
               "comments of any; adds and deletes no C or C++ file; and changes no other\n"
               "file but a formatter's settings (.clang-format, uncrustify.cfg,\n"
               ".astylerc, .editorconfig, ...) or a binary one. Each file is read as its\n"
               "project reads it: *.c, *.i and *.m as C, *.h as C where the commit holds\n"
               "no C++ file, C++ files as C++. Merges and root commits never are.\n"
               "Symlinks and submodules are passed over. Paths are printed as\n"
               "core.quotePath says.\n"
               "\n"
               "Revisions are taken as git log takes them (v1.0..HEAD, A ^B, --all,\n"
               "--branches, --tags, --not), and so are git log's options that choose and\n"
               "order the commits (--first-parent, --since, --author, --grep, -n,\n"
               "--no-merges, --topo-order, --reverse, ...), which git rev-list is given\n"
               "where they stand; HEAD when nothing else names a commit. Those that say\n"
               "how git shows commits (--oneline, --graph, ...) are refused. Paths after\n"
               "-- limit the commits to changes under them.\n"
               "\n",
               stdout);
    PrintOptionList();
    std::fputs("\n"
               "Options are taken by their whole names only, as git takes its walking\n"
               "options: --all is never --allow.\n"
               "\n"
               "Exit status: 0 on success (with --check: every listed commit is a\n"
               "reformat), 1 when --check finds one that is not, 2 on trouble.\n",
               stdout);
    kit::ExitAfterOutput(kTrouble);
}

int ParseJobs(const std::string &text) {
    int jobs = 0;
    if (!kit::ReadJobs(text.c_str(), kMostJobs, jobs))
        UsageError("invalid number of jobs: '" + text + "' (1 to " + std::to_string(kMostJobs) + ")");
    return jobs;
}

tokens::Dialect ParseLanguage(const std::string &text) {
    tokens::Dialect dialect = tokens::Dialect::Cxx;
    if (!tokens::DialectNamed(text.c_str(), dialect))
        UsageError("invalid language: '" + text + "' (c or c++)");
    return dialect;
}

edits::Edits ParseAllowed(const std::string &list) {
    edits::Edits allowed = 0;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = list.find(',', from);
        const std::string word = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (word == "includes")
            allowed |= edits::kIncludes;
        else if (word == "usings")
            allowed |= edits::kUsings;
        else if (word == "braces")
            allowed |= edits::kBraces;
        else if (word == "namespace-comments")
            allowed |= edits::kNamespaceComments;
        else if (word == "comments")
            allowed |= edits::kComments;
        else
            UsageError("invalid edit for --allow: '" + word +
                       "' (includes, usings, braces, namespace-comments or comments)");
        if (comma == std::string::npos)
            return allowed;
        from = comma + 1;
    }
}

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

bool HasJoinedValue(std::string_view arg, std::string_view name) {
    return StartsWith(arg, name) && arg.size() > name.size() && arg[name.size()] == '=';
}

bool Matches(const Option &option, std::string_view arg) {
    switch (option.takes) {
    case Takes::Nothing:
    case Takes::Apart: return arg == option.name;
    // One that takes its value joined only is matched alone too, to be
    // told that it wants one.
    case Takes::Joined:
    case Takes::MaybeJoined:
    case Takes::JoinedOrApart: return arg == option.name || HasJoinedValue(arg, option.name);
    case Takes::AttachedOrApart: return StartsWith(arg, option.name);
    case Takes::Digits: return arg.size() > 1 && arg[0] == '-' && arg[1] >= '0' && arg[1] <= '9';
    }
    return false;
}

const Option *OptionOf(std::string_view arg) {
    for (const Option &option : kOptions)
        if (Matches(option, arg))
            return &option;
    return nullptr;
}

// An option as it was given: the argument that names it, and its value
// where it takes one.
struct Given {
    std::string arg;
    std::string value;
    bool apart = false; // the value is the argument after it
    std::string lacks;  // why it lacks a value that it wants, or nothing
};

// Reads the option that args[at] names, and its value, which may be the
// next argument, before `end`; `at` is left on the last argument read.
Given ReadGiven(const Option &option, const std::vector<std::string> &args, std::size_t &at, std::size_t end) {
    Given given;
    given.arg = args[at];
    const bool named = given.arg == option.name;
    given.apart = option.takes == Takes::Apart ||
                  (named && (option.takes == Takes::JoinedOrApart || option.takes == Takes::AttachedOrApart));
    if (given.apart && at + 1 < end)
        given.value = args[++at];
    else if (given.apart)
        given.lacks = "option '" + given.arg + "' requires an argument";
    else if (named && option.takes == Takes::Joined)
        given.lacks = "option '" + given.arg + "' requires an argument, after '='";
    else if (option.takes == Takes::AttachedOrApart)
        given.value = given.arg.substr(option.name.size());
    else if (!named && option.takes != Takes::Digits)
        given.value = given.arg.substr(option.name.size() + 1);
    return given;
}

const std::string &ValueOf(const Given &given) {
    if (!given.lacks.empty())
        UsageError(given.lacks);
    return given.value;
}

// git is given a value that stood apart joined to its option where git
// takes the joined form too (--glob=refs/heads/x), as git rev-parse, which
// looks for the tips, takes only that; --default and -n keep theirs
// apart, as git takes them.
void PassToGit(std::vector<std::string> &arguments, const Option &option, const Given &given) {
    const std::string &value = ValueOf(given);
    if (given.apart && option.takes == Takes::JoinedOrApart) {
        arguments.push_back(given.arg + "=" + value);
        return;
    }
    arguments.push_back(given.arg);
    if (given.apart)
        arguments.push_back(value);
}

[[noreturn]] void Refuse(const Given &given, const std::string &why) {
    UsageError("option '" + given.arg + "' is not taken: " + why);
}

void TakeOption(Options &o, const Option &option, const Given &given) {
    switch (option.use) {
    case Use::Allow: o.judging.allowed = ParseAllowed(ValueOf(given)); break;
    case Use::Check:
        o.check = true;
        o.checkList = ValueOf(given);
        break;
    case Use::Explain: o.explain = true; break;
    case Use::Jobs: o.jobs = ParseJobs(ValueOf(given)); break;
    case Use::Language:
        o.judging.dialect = ParseLanguage(ValueOf(given));
        o.judging.dialectSet = true;
        break;
    case Use::Help: PrintHelp();
    case Use::ShortUsage: PrintShortUsage();
    case Use::Version: kit::PrintVersion(kKitVersion, kTrouble);
    case Use::Names: PassToGit(o.revisions, option, given); [[fallthrough]];
    case Use::Walk: PassToGit(o.walk, option, given); break;
    case Use::Shows: Refuse(given, "it says how git shows commits, and the lines printed here are not git's");
    case Use::Objects: Refuse(given, "it is about trees and blobs for packing, not the commits walked here");
    case Use::DiffLimits:
        Refuse(given, "git log limits commits by their diffs with it, and git rev-list, which walks the range "
                      "here, does not");
    case Use::ReflogEntries:
        Refuse(given, "it walks the reflog's entries, which name a commit as many times as it stands there");
    case Use::StandardInput: Refuse(given, "revisions are taken from the command line only");
    case Use::Bisection:
        Refuse(given, "git rev-list, which walks the range here, takes it for the next step of a bisection, not "
                      "for its range");
    }
}

void AddRevision(Options &o, const std::string &revision) {
    o.walk.push_back(revision);
    o.revisions.push_back(revision);
}

} // namespace

Options ParseOptions(int argc, char *argv[]) {
    Options o;
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    // As in git's setup_revisions, the first -- ends the options wherever
    // it stands, even right after an option that wants a value.
    std::size_t end = 0;
    while (end < args.size() && args[end] != "--")
        end++;
    if (end < args.size())
        o.paths.assign(args.begin() + static_cast<std::ptrdiff_t>(end) + 1, args.end());
    bool optionsEnded = false;
    for (std::size_t i = 0; i < end; i++) {
        const std::string &arg = args[i];
        if (optionsEnded || arg.empty() || arg[0] != '-') {
            AddRevision(o, arg);
            continue;
        }
        // Neither an option nor a revision, as git log says (git rev-list
        // would give its usage for it).
        if (arg == "-")
            UsageError("unrecognized argument: -");
        // git reads what follows as revisions, whatever they look like.
        if (arg == "--end-of-options") {
            optionsEnded = true;
            AddRevision(o, arg);
            continue;
        }
        const Option *option = OptionOf(arg);
        if (option == nullptr)
            UsageError("unrecognized option '" + arg + "'");
        TakeOption(o, *option, ReadGiven(*option, args, i, end));
    }
    if (o.check && (!o.walk.empty() || !o.paths.empty()))
        UsageError("--check takes no revisions, walking options or paths: the list names the commits");
    if (o.check && o.explain)
        UsageError("--check and --explain do not go together");
    if (!o.check) {
        o.walk.insert(o.walk.begin(), {"--default", "HEAD"});
        o.revisions.insert(o.revisions.begin(), {"--default", "HEAD"});
    }
    // Explaining, and checking, say what every file did.
    o.judging.everyFile = o.explain || o.check;
    if (o.jobs == 0)
        o.jobs = kit::ProcessorsAvailable();
    return o;
}

} // namespace reformats
