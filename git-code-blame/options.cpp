// SPDX-License-Identifier: MIT
#include "options.h"

#include "version.h"

#include "common/close_stdout.h"
#include "common/command_line.h"
#include "common/line_output.h"
#include "common/program_name.h"
#include "git/process.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace codeblame {
namespace {

// Fixes the status for every complaint below. It never returns, so callers need no else or break
// after it.
[[noreturn]] void UsageError(const std::string &problem) { kit::UsageError(problem, kUsage); }

// Goes to stdout where the usage was asked for, and to stderr where the command line was wrong.
void PrintUsage(std::FILE *to) {
    std::fprintf(to, "usage: git code-blame [<options>] [<rev>] [--] <file>\n");
}

// Shared by -h and --help, so a new option is described once, here.
const char *const kOptionList =
    "    --incremental         show blame entries as we find them, incrementally\n"
    "    -b                    do not show object names of boundary commits\n"
    "    --root                do not treat root commits as boundaries\n"
    "    -f, --show-name       show original filename (Default: auto)\n"
    "    -n, --show-number     show original linenumber\n"
    "    -p, --porcelain       show in a format designed for machine consumption\n"
    "    --line-porcelain      show porcelain format with per-line commit information\n"
    "    -t                    show raw timestamp\n"
    "    -l                    show long commit SHA1\n"
    "    -s                    suppress author name and timestamp\n"
    "    -e, --show-email      show author email instead of name\n"
    "    -w                    ignore whitespace differences (tokens always do)\n"
    "    --ignore-rev <rev>    ignore <rev> when blaming\n"
    "    --ignore-revs-file <file>\n"
    "                          ignore revisions from <file>\n"
    "    --contents <file>     use <file>'s contents as the final image\n"
    "    -M[<score>]           find code moved within the file, by runs of tokens\n"
    "    -L <range>            process only line range <start>,<end>\n"
    "    --abbrev[=<n>]        use <n> digits to display object names\n"
    "    --date <format>       show dates as git log --date does\n"
    "    --first-parent        follow only the first parent of merges\n"
    "    --since <date>        blame no commit older than <date>: a boundary\n"
    "    --formatter-edits     count the edits that formatters make as edits\n";

// -h, as git's commands give it: the usage and the options, status 129.
[[noreturn]] void PrintShortUsage() {
    PrintUsage(stdout);
    std::printf("\n%s", kOptionList);
    kit::NoteWriteError();
    kit::CloseStdout();
    std::exit(kUsage);
}

[[noreturn]] void PrintHelp() {
    PrintUsage(stdout);
    std::fputs(
        "Show, for each line of a C or C++ file, the last commit that changed what\n"
        "it says: its tokens, and the words of its comments, as git reformats reads\n"
        "them. Layout never counts: a commit that only reformatted a line is looked\n"
        "through, with no list of such commits, and a commit that mixed a reformat\n"
        "with real edits shows only on the lines that it edited. The edits that\n"
        "formatters make (includes and using-declarations reordered, braces and\n"
        "semicolons added or taken away, namespace comments) claim no line, but for\n"
        "a line of that punctuation alone. Files that are not C or C++ are blamed by\n"
        "git blame itself. The output is git blame's, in each of its formats.\n"
        "\n",
        stdout);
    std::fputs(kOptionList, stdout);
    // These two are listed here alone; -h does not show them.
    std::fputs("        --help            display this help and exit\n"
               "        --version         output version information and exit\n"
               "\n"
               "Exit status: 0 on success, 128 on trouble, 129 on a usage error.\n",
               stdout);
    kit::ExitAfterOutput(kTrouble);
}

// substr cuts its count to what is there, so a text shorter than `start` just compares unequal.
bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// The place in argv, shared by the parsing loop and the option readers: ValueOf moves `at` on when
// a value is a word of its own, and the loop goes on from there.
struct Reading {
    int argc;
    char **argv;
    int at = 1;
};

// The value of an option: attached after '=' (or, for a short option,
// the rest of the word), else the next argument.
std::string ValueOf(Reading &r, std::string_view given, std::size_t nameLength, const std::string &name) {
    // `nameLength` counts from the start of `given`, dashes included: "--since=x" with 7 gives
    // "x", and "L1,5" with 1 gives "1,5". "--since=" gives an empty value and does not take the
    // next word.
    if (given.size() > nameLength)
        return std::string(given.substr(nameLength + (given[nameLength] == '=' ? 1 : 0)));
    // The next word is taken whatever it looks like, even one that starts with a dash; only the
    // end of argv is refused.
    if (r.at + 1 >= r.argc)
        UsageError("option '" + name + "' requires a value");
    // Leaves `at` on the value, not past it: the loop in ParseOptions steps over it, and copies
    // both words for git blame.
    return r.argv[++r.at];
}

int ParseAbbrev(const std::string &value) {
    char *end = nullptr;
    const long n = std::strtol(value.c_str(), &end, 10);
    // strtol leaves `end` on the final NUL for an empty string too, so that needs its own test.
    // Text after the digits, as in "8x", is refused.
    if (value.empty() || *end != '\0' || n < 0)
        UsageError("option `abbrev' expects a numerical value");
    // As git takes it: at least 4, at most a whole name.
    return n == 0 ? 0 : static_cast<int>(std::max(4L, std::min(n, 64L)));
}

// Takes a bundle of short options ("-sn", "-L1,5", "-M20").
void TakeShort(Reading &r, Options &o, std::string_view word) {
    // Letters take effect from left to right, after the dash. One that takes a value uses up the
    // rest of the word and so returns: "-sL1,5" sets noAuthor, then adds the range "1,5".
    for (std::size_t i = 1; i < word.size(); i++) {
        switch (word[i]) {
        case 'b': o.blankBoundary = true; break;
        case 'f': o.showName = true; break;
        case 'n': o.showNumber = true; break;
        case 'p': o.porcelain = true; break;
        case 't': o.rawTime = true; break;
        case 'l': o.longNames = true; break;
        case 's': o.noAuthor = true; break;
        case 'e': o.showEmail = true; break;
        // Accepted so that git blame's habits work, but it changes nothing here.
        case 'w': break;
        case 'h':
            if (word.size() == 2)
                PrintShortUsage();
            // Help is given for "-h" alone; within a bundle such as "-sh" the letter is an error.
            UsageError("unknown switch `h'");
        case 'M':
            // Its score, attached, is git's; runs of tokens have their own.
            o.moves = true;
            // Leaves the rest of the word unread, so that the digits of "-M20" are not taken for
            // switches.
            return;
        case 'L':
            // The view passed starts at the letter, hence a name length of 1. In "-L 1,5" nothing
            // follows the letter, and the next word is the value.
            o.ranges.push_back(ValueOf(r, word.substr(i), 1, "L"));
            return;
        case 'C': UsageError("-C (copies from other files) is git blame's; git code-blame looks within the file");
        default: UsageError("unknown switch `" + std::string(1, word[i]) + "'");
        }
    }
}

// Takes a long option of git blame's.
void TakeLong(Reading &r, Options &o, std::string_view word) {
    const auto is = [&](std::string_view name) { return word == name; };
    // Matches the bare name or the name with '=', so "--ignore-revs-file" is not mistaken for
    // "--ignore-rev". The index is in range: a word that starts with the name but differs from it
    // is longer.
    const auto valued = [&](std::string_view name) {
        return word == name || (StartsWith(word, name) && word[name.size()] == '=');
    };
    // Names must be whole; shortened ones end as unknown. The numbers given to ValueOf are the
    // lengths of the names with their dashes ("--since" is 7) and must change with them. A bare
    // --abbrev never takes the next word; its digits can only follow '='. The line porcelain sets
    // the plain one as well, so a test of `porcelain` covers both.
    if (is("--incremental"))
        o.incremental = true;
    else if (is("--root"))
        o.root = true;
    else if (is("--show-name"))
        o.showName = true;
    else if (is("--show-number"))
        o.showNumber = true;
    else if (is("--porcelain"))
        o.porcelain = true;
    else if (is("--line-porcelain"))
        o.porcelain = o.linePorcelain = true;
    else if (is("--show-email"))
        o.showEmail = true;
    else if (is("--minimal") || is("--progress") || is("--no-progress"))
        ;
    else if (is("--first-parent"))
        o.walking.emplace_back(word);
    else if (valued("--since"))
        o.walking.push_back("--since=" + ValueOf(r, word, 7, "since"));
    else if (valued("--after"))
        o.walking.push_back("--since=" + ValueOf(r, word, 7, "after"));
    else if (valued("--ignore-rev"))
        o.ignoreRevs.push_back(ValueOf(r, word, 12, "ignore-rev"));
    else if (valued("--ignore-revs-file"))
        o.ignoreRevsFiles.push_back(ValueOf(r, word, 18, "ignore-revs-file"));
    else if (valued("--contents"))
        o.contents = ValueOf(r, word, 10, "contents");
    else if (valued("--date"))
        o.date = ValueOf(r, word, 6, "date");
    else if (is("--abbrev"))
        o.abbrev = -1;
    else if (StartsWith(word, "--abbrev="))
        o.abbrev = ParseAbbrev(std::string(word.substr(9)));
    else if (is("--help"))
        PrintHelp();
    else if (is("--version"))
        kit::PrintVersion(kKitVersion, kTrouble);
    else
        UsageError("unknown option `" + std::string(word.substr(2)) + "'");
}

// Whether a word names an object, as git blame asks of `<file> <rev>`.
bool IsARev(const std::string &name) {
    // `cat-file -e` prints nothing and answers by its exit status, which git::Run turns into
    // Trouble on failure. So any trouble in running it also counts as "not a revision".
    try {
        git::Run({"cat-file", "-e", name}, git::Failing::Quietly);
        return true;
    } catch (const git::Trouble &) {
        return false;
    }
}

// Where the revision and the file stand among the operands, as git blame
// reads them: `<rev> -- <file>`, `-- <file> <rev>`, `<rev> <file>`,
// `<file> <rev>`, `<file>`.
void TakeOperands(Options &o, const std::vector<std::string> &before, const std::vector<std::string> &after,
                  bool dashdash) {
    // With "--" the places alone tell file from revision, and git is not asked.
    if (dashdash) {
        if (after.size() == 1 && before.size() <= 1) {
            o.file = after[0];
            // An empty `rev` stands for none given.
            o.rev = before.empty() ? "" : before[0];
        } else if (after.size() == 2 && before.empty()) {
            o.file = after[0];
            o.rev = after[1];
        } else {
            UsageError("one revision and one file are blamed at a time");
        }
        return;
    }
    // A single word is always the file, even if it would also name a revision.
    if (before.size() == 1) {
        o.file = before[0];
    } else if (before.size() == 2) {
        // The second word is tried first: in "a.c HEAD" it names an object, so a.c is the file. In
        // "HEAD a.c" it normally does not, and the order is turned round. Where both words name
        // objects, the second is the revision.
        if (IsARev(before[1])) {
            o.file = before[0];
            o.rev = before[1];
        } else {
            o.rev = before[0];
            o.file = before[1];
        }
    } else {
        // Reached with no operand at all, or with more than two.
        ExitWithUsage();
    }
}

} // namespace

// Gives the usage line with no message about what was wrong. main calls it too, for a -L that
// cannot be read.
void ExitWithUsage() {
    PrintUsage(stderr);
    std::exit(kUsage);
}

// Sorts the words into options, applied at once, and operands, judged only when all are read,
// since options may also follow them. Along the way it builds `forGitBlame`, the arguments that
// git blame gets if the file turns out not to be C or C++.
Options ParseOptions(int argc, char *argv[]) {
    Options o;
    Reading r{argc, argv};
    std::vector<std::string> before, after;
    bool dashdash = false;
    for (; r.at < argc; r.at++) {
        // An option may move `at` on to its value; the first word's place is kept so that the copy
        // below takes in both, as for "--date iso".
        const int from = r.at;
        const std::string_view word = argv[r.at];
        if (dashdash) {
            // After "--" every word is an operand, even one that starts with a dash or is another
            // "--".
            after.emplace_back(word);
        } else if (word == "--") {
            dashdash = true;
        } else if (word == "--formatter-edits") {
            o.formatterEdits = true;  // git blame has no such option
            // Passes over the copying below, as git blame would refuse the word.
            continue;
        } else if (StartsWith(word, "--")) {
            TakeLong(r, o, word);
        } else if (word.size() > 1 && word[0] == '-') {
            TakeShort(r, o, word);
        } else {
            // A lone "-" also lands here, being too short for a switch.
            before.emplace_back(word);
        }
        // Copies the words as they were given, "--" and operands included, so git blame reads the
        // same command line.
        for (int i = from; i <= r.at; i++)
            o.forGitBlame.emplace_back(argv[i]);
    }
    TakeOperands(o, before, after, dashdash);
    // Tested after the loop because the two may come in either order.
    if (o.incremental && o.porcelain)
        UsageError("--incremental and the porcelain formats do not go together");
    return o;
}

} // namespace codeblame
