// SPDX-License-Identifier: MIT
// Histories of one C or C++ file whose commits delete, add or replace
// whole lines, every new line made of tokens and comment words that the
// file never held before: on such a history, blame by tokens must say
// what git blame says, line for line. Blank lines come too, but only
// where every line diff keeps the same ones: never two together, none at
// either end of the file, and never one that an edit could trade for
// another (see RandomEdit). The tests of git-code-blame build them, and
// run git blame and git-code-blame on them.
#ifndef KIT_TESTS_LINE_HISTORY_H
#define KIT_TESTS_LINE_HISTORY_H

#include <random>
#include <string>
#include <vector>

// What a line holds, for the edits that look for one kind.
enum class LineKind {
    Blank,
    Variable,
    LineComment,
    BlockComment,
    String,
    Prototype,
    Function,
    Struct,
    Namespace,
    Include
};

struct Line {
    int id = 0;       // the same line in every version that keeps it
    std::string text; // without its line end; after a reformat, the lines that it became
    LineKind kind = LineKind::Blank;
};
using Lines = std::vector<Line>;

struct LineMaker {
    std::mt19937 random;
    int fresh = 0;            // the numbers handed out so far, in names and values
    bool cxx = true;          // namespaces too; else C alone
    bool messy = false;       // laid out as no formatter lays code out, so that each has work to do
    bool looseBlanks = false; // blank lines anywhere, also where line diffs may keep different ones
    bool finalNewline = true; // false: the file never ends with a line end, and an edit that reaches
                              // the last line replaces it, as git counts that line end as the line's
};

// Lines from `seed`, of C++ or of C alone, laid out neatly or messily.
LineMaker MakeLines(unsigned seed, bool cxx, bool messy);

// A line of tokens that no line had before.
Line FreshLine(LineMaker &maker);

// `count` lines, or one more where a run of include lines ends them:
// fresh ones, and blank ones between them.
Lines FreshBlock(LineMaker &maker, std::size_t count);

// One edit: the lines `removed` (by id) go, and `added` come after the
// line `after` (-1: at the top).
struct Edit {
    int after = -1;
    std::vector<int> removed;
    Lines added;
};

// A random edit of one run of lines.
Edit RandomEdit(LineMaker &maker, const Lines &lines);

// Applies an edit to the lines by their ids, wherever they stand.
void Apply(const Edit &edit, Lines &lines);

// The number that only the line holds in its value, replaced by a fresh
// one: an edit of one token. Where the line has no such number, nothing.
void EditOneToken(LineMaker &maker, Line &line);

// The file's bytes.
std::string TextOf(const Lines &lines, bool finalNewline = true);

// The text's lines, without their line ends.
std::vector<std::string> SplitLines(const std::string &text);

// The first line at which two outputs differ, shown as a short diff.
std::string FirstDifference(const std::string &expected, const std::string &actual,
                            const std::string &expectedName = "git blame",
                            const std::string &actualName = "git code-blame");

// The options as a shell would show them.
std::string Joined(const std::vector<std::string> &args);

struct Blamed {
    int status = -1;
    std::string out;
    std::string err;
};

// `git blame args...`, run in `directory` on this machine.
Blamed GitBlame(const std::string &directory, const std::vector<std::string> &args);

// git-code-blame, run in `directory` as a program under test.
Blamed CodeBlame(const std::string &program, const std::string &directory, const std::vector<std::string> &args);

#endif
