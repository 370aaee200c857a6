// SPDX-License-Identifier: MIT
#include "options.h"

#include "common/command_line.h"
#include "common/line_output.h"
#include "common/program_name.h"
#include "codeprintsum/quote.h"
#include "version.h"

#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace codeprintsum {
namespace {

// More threads than this would only wait for each other; each holds a few
// mebibytes of its own.
constexpr long kMostJobs = 256;

// The options that have no letter, numbered past every letter.
enum LongOnly {
    // Starting at 256 keeps these values clear of the letters, which getopt_long returns as
    // character codes: 'b' is 98, so no case of the switch in ParseOptions can stand for two
    // options.
    FilesFromOption = 256,
    IgnoreMissingOption,
    NormalizedOption,
    QuietOption,
    StatusOption,
    StrictOption,
    TagOption,
    TokensOption,
    HelpOption,
    VersionOption,
};

// The null third member makes getopt_long return the fourth, so --jobs=4 and -j4 reach the same
// case with "4" in optarg. The entry of zeros ends the table and must stay last.
const option kLongOptions[] = {
    {"binary", no_argument, nullptr, 'b'},
    {"check", no_argument, nullptr, 'c'},
    {"files0-from", required_argument, nullptr, FilesFromOption},
    {"ignore-missing", no_argument, nullptr, IgnoreMissingOption},
    {"jobs", required_argument, nullptr, 'j'},
    {"normalized", no_argument, nullptr, NormalizedOption},
    {"quiet", no_argument, nullptr, QuietOption},
    {"status", no_argument, nullptr, StatusOption},
    {"strict", no_argument, nullptr, StrictOption},
    {"tag", no_argument, nullptr, TagOption},
    {"text", no_argument, nullptr, 't'},
    {"tokens", no_argument, nullptr, TokensOption},
    {"warn", no_argument, nullptr, 'w'},
    {"zero", no_argument, nullptr, 'z'},
    {"help", no_argument, nullptr, HelpOption},
    {"version", no_argument, nullptr, VersionOption},
    {nullptr, 0, nullptr, 0},
};

[[noreturn]] void TryHelp() { kit::TryHelp(EXIT_FAILURE); }

[[noreturn]] void UsageError(const std::string &problem) { kit::UsageError(problem, EXIT_FAILURE); }

// Only the first line goes through printf, as it alone holds a value to fill in. The rest goes
// through fputs, where a percent sign would need no doubling.
[[noreturn]] void PrintHelp() {
    const char *name = kit::ProgramName();
    std::printf("Usage: %s [OPTION]... [FILE]...\n", name);
    std::fputs("Print or check codeprint fingerprints: the MD5 digest of each file's text\n"
               "once normalized as codeprint normalizes it, comments dropped, white space\n"
               "collapsed and literals kept. For every file, the fingerprint is what\n"
               "codeprint prints for its bytes. It survives re-indenting, re-wrapping lines\n"
               "and editing comments, but a blank added or removed between two tokens, as\n"
               "in 'f(x)' and 'f (x)', changes it.\n"
               "With --tokens, the fingerprint is of the file's C or C++ tokens instead,\n"
               "whatever separates them: it survives indent and clang-format too. Files\n"
               "named *.c or *.i are read as C (C17), others as C++ (C++20), unless -x\n"
               "says otherwise.\n"
               "\n"
               "With no FILE, or when FILE is -, read standard input.\n"
               "\n"
               "  -b, --binary          mark each line with '*', as md5sum -b does; the\n"
               "                          fingerprint is the same\n"
               "  -c, --check           read fingerprints from the FILEs and check them\n"
               "      --files0-from=F   fingerprint the files named in F, each name ended by\n"
               "                          a NUL byte; F - reads the names on standard input\n"
               "  -j, --jobs=N          fingerprint on N threads; by default, as many as the\n"
               "                          processors that may run this; the output is the\n"
               "                          same whatever N\n"
               "      --normalized      print each file's normalized text, the bytes whose\n"
               "                          MD5 is its fingerprint, instead of the fingerprint\n"
               "      --tag             print BSD-style lines, tagged CODEPRINT, or with\n"
               "                          --tokens CODEPRINT-TOKENS\n"
               "  -t, --text            mark each line with ' ' (the default)\n"
               "      --tokens          fingerprint the tokens of each file; with --check,\n"
               "                          read untagged lines as such fingerprints\n"
               "  -x LANG               read every file's tokens as LANG: c (C17) or c++\n"
               "                          (C++20)\n"
               "  -z, --zero            end each line with NUL, not newline, and escape no\n"
               "                          file name\n"
               "\n"
               "Only when checking fingerprints:\n"
               "      --ignore-missing  say nothing of, and do not fail for, listed files\n"
               "                          that do not exist\n"
               "      --quiet           print no line for a file that verifies\n"
               "      --status          print nothing: the exit status tells the outcome\n"
               "      --strict          fail when a line is improperly formatted\n"
               "  -w, --warn            warn of each improperly formatted line\n"
               "\n"
               "      --help            display this help and exit\n"
               "      --version         output version information and exit\n"
               "\n"
               "The lines come in the order of the files, whatever the number of jobs.\n"
               "Exit status: 0 when every file was fingerprinted (with --check: verified),\n"
               "1 otherwise.\n",
               stdout);
    kit::ExitAfterOutput(EXIT_FAILURE);
}

// The first value of `dialect` is only a placeholder: UsageError does not return, so the function
// returns only after DialectNamed has accepted the text.
tokens::Dialect ParseLanguage(const char *text) {
    tokens::Dialect dialect = tokens::Dialect::Cxx;
    if (!tokens::DialectNamed(text, dialect))
        UsageError("invalid language: " + QuoteAlways(text) + " (c or c++)");
    return dialect;
}

// The same limit goes to the reader and into the message, so that a change of kMostJobs changes
// both.
int ParseJobs(const char *text) {
    int jobs = 0;
    if (!kit::ReadJobs(text, kMostJobs, jobs))
        UsageError("invalid number of jobs: " + QuoteAlways(text) + " (1 to " + std::to_string(kMostJobs) + ")");
    return jobs;
}

// Refuses what does not go together, in md5sum's order of refusals.
void RefuseWhatDoesNotApply(const Options &o, bool quietSet, bool statusSet, bool warnSet, bool tagSet, bool textSet,
                            bool zeroSet) {
    // The first refusal that applies ends the run, so the order of the tests decides the message:
    // -c --tag -z complains of --tag and never reaches the test of --zero.
    const bool checking = o.mode == Mode::Check;
    if (o.ignoreMissing && !checking)
        UsageError("the --ignore-missing option is meaningful only when verifying checksums");
    // ParseOptions leaves at most one of statusSet, warnSet and quietSet true, so --quiet --warn
    // without -c complains of --warn.
    if (statusSet && !checking)
        UsageError("the --status option is meaningful only when verifying checksums");
    if (warnSet && !checking)
        UsageError("the --warn option is meaningful only when verifying checksums");
    if (quietSet && !checking)
        UsageError("the --quiet option is meaningful only when verifying checksums");
    if (o.strict && !checking)
        UsageError("the --strict option is meaningful only when verifying checksums");
    if (tagSet && checking)
        UsageError("the --tag option is meaningless when verifying checksums");
    // Both -b and -t set binarySet, whichever mode they choose, which is why one test and one
    // message serve the two.
    if (o.binarySet && checking)
        UsageError("the --binary and --text options are meaningless when verifying checksums");
    if (zeroSet && checking)
        UsageError("the --zero option is not supported when verifying checksums");
    if (tagSet && textSet)
        UsageError("--tag does not support --text mode");
    if (o.filesFromFile && checking)
        UsageError("the --files0-from option is meaningless when verifying checksums");
    // With --check, -x is accepted without --tokens: there --tokens speaks only for untagged
    // lines, so its absence does not show that no token fingerprint is to be checked.
    if (o.dialectSet && !checking && o.style.kind != FingerprintKind::Tokens)
        UsageError("the -x option is meaningful only with --tokens, or when verifying checksums");
    // This relies on ParseOptions having put Normalized into the mode before the call.
    if (o.mode == Mode::Normalized && (tagSet || o.binarySet || zeroSet))
        UsageError("the --tag, --binary, --text and --zero options are meaningless with --normalized");
}

} // namespace

// A language given with -x holds for every file; without it the name decides, so by the help text
// a.c is read as C and a.h as C++.
tokens::Dialect DialectFor(const Options &options, const std::string &name) {
    return options.dialectSet ? options.dialect : tokens::DialectOfName(name);
}

// Works in three steps: the loop records what each option asks for, the combinations are then
// checked, and last the number of jobs and the first operand are filled in. Checking waits for the
// end of the loop because an option may come before or after the one that it conflicts with. The
// local flags record which options still count, for the checks alone. A wrong command line, --help
// and --version end the run here, so a caller gets only options that passed.
Options ParseOptions(int argc, char *argv[]) {
    Options o;
    bool quietSet = false, statusSet = false, warnSet = false, tagSet = false, textSet = false, zeroSet = false;
    bool normalized = false;
    // getopt's own messages name the program by argv[0]: its name as run.
    char *const given = argc > 0 ? argv[0] : nullptr;
    // The name is lent only for the loop, and argv[0] gets its own pointer back below. The cast
    // drops const only to fit the type of argv.
    if (argc > 0)
        argv[0] = const_cast<char *>(kit::ProgramName());
    int c;
    // The colons after j and x say that these letters take an argument, found in optarg. Where
    // getopt_long moves operands behind the options, as it does by default in glibc, optind ends
    // at the first operand.
    while ((c = getopt_long(argc, argv, "bctwzj:x:", kLongOptions, nullptr)) != -1) {
        switch (c) {
        case 'b':
            o.style.binary = true;
            o.binarySet = true;
            // Clearing this lets a later -b undo -t: --tag -t -b is accepted, while --tag -b -t is
            // refused.
            textSet = false;
            break;
        case 't':
            o.style.binary = false;
            o.binarySet = true;
            textSet = true;
            break;
        case 'c': o.mode = Mode::Check; break;
        case 'j': o.jobs = ParseJobs(optarg); break;
        case 'x':
            o.dialect = ParseLanguage(optarg);
            o.dialectSet = true;
            break;
        case 'z':
            o.style.end = '\0';
            zeroSet = true;
            break;
        case FilesFromOption:
            o.files0From = optarg;
            // A flag of its own tells that the option was given, whatever name came with it.
            o.filesFromFile = true;
            break;
        case IgnoreMissingOption: o.ignoreMissing = true; break;
        // The mode is not set yet, since a later -c would overwrite it and the conflict would go
        // unseen. Held apart, --normalized -c and -c --normalized are both refused below.
        case NormalizedOption: normalized = true; break;
        case StrictOption: o.strict = true; break;
        // --tag after -t takes the binary mode back, as in md5sum: only -t
        // after --tag is refused.
        case TagOption:
            o.style.tagged = true;
            tagSet = true;
            textSet = false;
            break;
        case TokensOption: o.style.kind = FingerprintKind::Tokens; break;
        // The last of --quiet, --status and --warn wins.
        case QuietOption:
            o.verbosity = Verbosity::Quiet;
            quietSet = true;
            // The flags of the other two are cleared along with the change of verbosity, so that a
            // refusal names the option that won.
            statusSet = warnSet = false;
            break;
        case StatusOption:
            o.verbosity = Verbosity::Status;
            statusSet = true;
            quietSet = warnSet = false;
            break;
        case 'w':
            o.verbosity = Verbosity::Warn;
            warnSet = true;
            quietSet = statusSet = false;
            break;
        // PrintHelp does not return, so this case cannot run on into the next.
        case HelpOption: PrintHelp();
        case VersionOption: kit::PrintVersion(kKitVersion, EXIT_FAILURE);
        // getopt_long returns '?' for an unknown option or a missing argument and has by then
        // printed its own message, so only the hint is left to give.
        default: TryHelp();
        }
    }
    if (argc > 0)
        argv[0] = given;
    if (normalized) {
        if (o.mode == Mode::Check)
            UsageError("the --normalized option is meaningless when verifying checksums");
        // The mode must change before RefuseWhatDoesNotApply runs, or its last test would not see
        // it and --normalized --tag would pass.
        o.mode = Mode::Normalized;
    }
    RefuseWhatDoesNotApply(o, quietSet, statusSet, warnSet, tagSet, textSet, zeroSet);
    // After the loop optind is the index of the first operand, or argc where there is none. Only
    // the first operand is named in the message, however many there are.
    if (o.filesFromFile && optind < argc) {
        kit::Tell("extra operand " + QuoteAlways(argv[optind]));
        std::fprintf(stderr, "file operands cannot be combined with --files0-from\n");
        TryHelp();
    }
    // A count still at 0 stands for no choice made, and the processors available decide instead.
    if (o.jobs == 0)
        o.jobs = kit::ProcessorsAvailable();
    // Equal to argc when no file was named, so whoever walks the operands must compare it with
    // argc before reading argv there.
    o.firstOperand = optind;
    return o;
}

} // namespace codeprintsum
