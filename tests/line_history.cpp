// SPDX-License-Identifier: MIT
#include "line_history.h"

#include "git_repository.h"
#include "run_program.h"

#include <stdio.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace {

// Lines that the edits keep between a few and a few dozen.
constexpr std::size_t kFewestLines = 12;
constexpr std::size_t kMostLines = 60;

// Incremented before use, so the first number is 1. Line ids and the numbers in names and values
// share this counter, so none recurs within one maker.
int Fresh(LineMaker &m) { return ++m.fresh; }

std::string N(LineMaker &m) { return std::to_string(Fresh(m)); }

// n must be at least 1: with 0, n - 1 would wrap round to the largest unsigned value.
bool OneIn(LineMaker &m, unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(m.random) == 0; }

// Both ends can be drawn, and from must not exceed to.
std::size_t Between(LineMaker &m, std::size_t from, std::size_t to) {
    return std::uniform_int_distribution<std::size_t>(from, to)(m.random);
}

// The text of a line of the kind, laid out as formatters lay it out, or
// as none would.
std::string TextOfKind(LineMaker &m, LineKind kind) {
    const bool messy = m.messy;
    switch (kind) {
    case LineKind::Variable: {
        // Declarators are evaluated one after another, so the name takes its number before the
        // value does: a counter at 5 gives "int v6 = 7;". Calls to N inside one concatenation
        // would have no such fixed order.
        const std::string name = "v" + N(m), value = N(m);
        return messy ? "int  " + name + "=" + value + " ;" : "int " + name + " = " + value + ";";
    }
    case LineKind::LineComment: {
        const std::string first = "w" + N(m), second = "w" + N(m);
        return (messy ? "//" : "// ") + first + " " + second;
    }
    case LineKind::BlockComment: {
        const std::string first = "w" + N(m), second = "w" + N(m);
        return messy ? "/*" + first + " " + second + "*/" : "/* " + first + " " + second + " */";
    }
    case LineKind::String: {
        const std::string name = "s" + N(m), word = "w" + N(m);
        return messy ? "static const char*" + name + "=\"" + word + "\";"
                     : "static const char *" + name + " = \"" + word + "\";";
    }
    case LineKind::Prototype: {
        const std::string name = "f" + N(m), parameter = "a" + N(m);
        return messy ? "int " + name + "( int " + parameter + " );" : "int " + name + "(int " + parameter + ");";
    }
    case LineKind::Function: {
        const std::string name = "g" + N(m), parameter = "a" + N(m), value = N(m);
        return messy ? "int " + name + "(int " + parameter + "){return " + parameter + "+" + value + ";}"
                     : "int " + name + "(int " + parameter + ") { return " + parameter + " + " + value + "; }";
    }
    case LineKind::Struct: {
        const std::string name = "S" + N(m), member = "m" + N(m);
        return messy ? "struct " + name + "{int " + member + ";};" : "struct " + name + " { int " + member + "; };";
    }
    case LineKind::Namespace: {
        const std::string name = "n" + N(m), first = "v" + N(m), one = N(m), second = "v" + N(m), two = N(m);
        return messy ? "namespace " + name + "{int " + first + "=" + one + ";int " + second + "=" + two + ";}"
                     : "namespace " + name + " { int " + first + " = " + one + "; int " + second + " = " + two + "; }";
    }
    case LineKind::Include: {
        const std::string header = "h" + N(m) + ".h";
        return OneIn(m, 2) ? "#include <" + header + ">" : "#include \"" + header + "\"";
    }
    case LineKind::Blank: break;
    }
    return "";
}

LineKind RandomKind(LineMaker &m) {
    // Repeated entries are weights: of the eleven, Variable has three and LineComment two. Blank
    // and Include are left out because FreshBlock places those itself.
    static const LineKind kinds[] = {LineKind::Variable,    LineKind::Variable,    LineKind::Variable,
                                     LineKind::LineComment, LineKind::LineComment, LineKind::BlockComment,
                                     LineKind::String,      LineKind::Prototype,   LineKind::Function,
                                     LineKind::Struct,      LineKind::Namespace};
    // In C, a drawn Namespace is thrown back and drawn again, which leaves the weights among the
    // other kinds as they were.
    for (;;) {
        const LineKind kind = kinds[Between(m, 0, std::size(kinds) - 1)];
        if (kind != LineKind::Namespace || m.cxx)
            return kind;
    }
}

// A braced list is evaluated left to right, so the id is taken before the numbers in the text:
// from 4, a Variable gets id 5 and "int v6 = 7;".
Line MakeLine(LineMaker &m, LineKind kind) { return {Fresh(m), TextOfKind(m, kind), kind}; }

// The index is signed so that callers can ask about the neighbours of a run at either edge: -1 and
// lines.size() both answer false.
bool IsBlank(const Lines &lines, std::ptrdiff_t at) {
    return at >= 0 && static_cast<std::size_t>(at) < lines.size() &&
           lines[static_cast<std::size_t>(at)].kind == LineKind::Blank;
}

bool HasBlank(const Lines &lines) {
    return std::any_of(lines.begin(), lines.end(), [](const Line &l) { return l.kind == LineKind::Blank; });
}

// Whether lines [from, to) replaced by `added` leave the blank lines that
// every line diff keeps the same: where a blank line that goes, or one
// that comes, stands next to another blank line that stays or goes, a
// diff may keep either, and git's and the kit's may choose differently.
bool BlanksStayPlain(const Lines &lines, std::size_t from, std::size_t to, const Lines &added) {
    const Lines removed(lines.begin() + static_cast<std::ptrdiff_t>(from),
                        lines.begin() + static_cast<std::ptrdiff_t>(to));
    // A blank line may go only from the inside of a removed run, with lines of other kinds going
    // on both sides of it.
    if (!removed.empty() && (removed.front().kind == LineKind::Blank || removed.back().kind == LineKind::Blank))
        return false;
    // The two lines next to the run, which stay: from - 1 above it and to below it.
    const bool beside =
        IsBlank(lines, static_cast<std::ptrdiff_t>(from) - 1) || IsBlank(lines, static_cast<std::ptrdiff_t>(to));
    if ((HasBlank(added) && (HasBlank(removed) || beside)) || (HasBlank(removed) && beside))
        return false;
    // No two blank lines together, and none at either end.
    Lines after(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(from));
    after.insert(after.end(), added.begin(), added.end());
    after.insert(after.end(), lines.begin() + static_cast<std::ptrdiff_t>(to), lines.end());
    // front and back need a line to look at. Acceptable has already refused any result shorter
    // than kFewestLines, so this check must stay behind that one.
    if (after.front().kind == LineKind::Blank || after.back().kind == LineKind::Blank)
        return false;
    for (std::size_t k = 1; k < after.size(); k++)
        if (after[k].kind == LineKind::Blank && after[k - 1].kind == LineKind::Blank)
            return false;
    return true;
}

bool Acceptable(const LineMaker &m, const Lines &lines, std::size_t from, std::size_t to, const Lines &added) {
    // The size after the edit. The removed count is subtracted first, which cannot wrap as from <=
    // to <= lines.size(). With 12 lines, two removed and one added give 11, which is refused.
    const std::size_t size = lines.size() - (to - from) + added.size();
    if (size < kFewestLines || size > kMostLines)
        return false;
    // Without a final line end, git takes the last line for another once
    // a line comes after it, or once the line after it goes.
    if (!m.finalNewline && to == lines.size() && (to == from || added.empty()))
        return false;
    // With looseBlanks the blank-line rules are skipped, but the size and last-line rules above
    // still hold.
    return m.looseBlanks || BlanksStayPlain(lines, from, to, added);
}

} // namespace

// looseBlanks and finalNewline keep their defaults, and a caller that wants others sets them on
// the result. The engine's sequence for a seed is fixed by the standard, but the distributions'
// use of it is not, so another standard library may make other lines from the same seed.
LineMaker MakeLines(unsigned seed, bool cxx, bool messy) {
    LineMaker m;
    m.random.seed(seed);
    m.cxx = cxx;
    m.messy = messy;
    return m;
}

Line FreshLine(LineMaker &m) { return MakeLine(m, RandomKind(m)); }

Lines FreshBlock(LineMaker &m, std::size_t count) {
    Lines block;
    // This blank line counts towards count, so with a count of 1 the loop below may add nothing.
    if (m.looseBlanks && OneIn(m, 3))
        block.push_back({Fresh(m), "", LineKind::Blank});
    while (block.size() < count) {
        const bool afterLine = !block.empty() && block.back().kind != LineKind::Blank;
        // The size test keeps room for a line after the blank one, so the loop never ends on a
        // blank line: with count 4, a blank can be third but not fourth. Without looseBlanks,
        // afterLine also keeps blanks from starting the block or standing together.
        if ((afterLine || m.looseBlanks) && block.size() + 1 < count && OneIn(m, 4)) {
            block.push_back({Fresh(m), "", LineKind::Blank});
        } else if (block.size() + 2 <= count && OneIn(m, 8)) {
            // A run of include lines out of order, for a formatter to sort.
            Lines run;
            for (std::size_t k = Between(m, 2, 3); k > 0; k--)
                run.push_back(MakeLine(m, LineKind::Include));
            // Made in rising order and inserted backwards, each line keeping its own id: from 4,
            // ids 5 and 7 hold h6.h and h8.h, and h8.h goes in first. A run of three begun with
            // two places left makes the block one line longer than count.
            block.insert(block.end(), run.rbegin(), run.rend());
        } else {
            block.push_back(FreshLine(m));
        }
    }
    // This one comes on top of count, unlike the leading blank line.
    if (m.looseBlanks && OneIn(m, 3))
        block.push_back({Fresh(m), "", LineKind::Blank});
    return block;
}

Edit RandomEdit(LineMaker &m, const Lines &lines) {
    // Edits are drawn blindly and the unacceptable ones thrown away. A refused attempt still uses
    // up fresh numbers and random draws, which leaves gaps in the ids but never a repeat.
    for (int attempt = 0; attempt < 1000; attempt++) {
        // lines.size() is a valid draw too: nothing is removed then, and the new lines go at the
        // end.
        const std::size_t from = Between(m, 0, lines.size());
        // Clipped at the end of the file: with 12 lines, from 11 and a draw of 3, to is 12 and one
        // line goes.
        const std::size_t to = std::min(lines.size(), from + Between(m, 0, 3));
        // Where nothing is removed, at least one line must be added, so no edit is empty.
        const std::size_t count = Between(m, to > from ? 0 : 1, 4);
        // A count of 0 is a plain deletion. FreshBlock is not asked for it, since with looseBlanks
        // it could return blank lines even then.
        const Lines added = count == 0 ? Lines() : FreshBlock(m, count);
        if (!Acceptable(m, lines, from, to, added))
            continue;
        Edit edit;
        // The place is kept as the id of the line above, not as an index, so the edit can still be
        // applied to a version in which the lines have moved.
        edit.after = from == 0 ? -1 : lines[from - 1].id;
        for (std::size_t k = from; k < to; k++)
            edit.removed.push_back(lines[k].id);
        edit.added = added;
        return edit;
    }
    throw std::runtime_error("no edit of these lines keeps their blank lines plain");
}

void Apply(const Edit &edit, Lines &lines) {
    // Removal comes first because erasing invalidates iterators, so the place to insert is looked
    // up afterwards. The line named by after must not be among the removed ones. An id in removed
    // that the lines do not hold is passed over silently.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [&](const Line &l) {
                                   return std::find(edit.removed.begin(), edit.removed.end(), l.id) !=
                                          edit.removed.end();
                               }),
                lines.end());
    auto at = lines.begin();
    if (edit.after >= 0) {
        at = std::find_if(lines.begin(), lines.end(), [&](const Line &l) { return l.id == edit.after; });
        if (at == lines.end())
            throw std::runtime_error("an edit after a line that is gone");
        // insert puts lines before its iterator, so it has to step past the line that they follow.
        ++at;
    }
    lines.insert(at, edit.added.begin(), edit.added.end());
}

// The line keeps its id and its name, and only the value changes: with the counter at 20, "int v6
// = 7;" becomes "int v6 = 21;". Kinds other than Variable are left alone, even where they hold
// numbers.
void EditOneToken(LineMaker &m, Line &line) {
    // The value is the last number that the line holds.
    const std::size_t end = line.text.find_last_of("0123456789");
    if (line.kind != LineKind::Variable || end == std::string::npos)
        return;
    std::size_t start = end;
    // Walks left from the last digit to the first of the same number. The cast matters because
    // isdigit is undefined for negative char values.
    while (start > 0 && std::isdigit(static_cast<unsigned char>(line.text[start - 1])))
        start--;
    line.text.replace(start, end + 1 - start, N(m));
}

std::string TextOf(const Lines &lines, bool finalNewline) {
    std::string text;
    for (const Line &l : lines)
        text += l.text + "\n";
    // Drops just the last line end. No lines at all give an empty text either way.
    if (!finalNewline && !text.empty())
        text.pop_back();
    return text;
}

std::vector<std::string> SplitLines(const std::string &text) {
    std::vector<std::string> lines;
    for (std::size_t from = 0; from < text.size();) {
        // A last line without a line end is taken up to the end of the text, so "a\nb" and
        // "a\nb\n" both give a and b. An empty text gives no lines.
        const std::size_t end = std::min(text.find('\n', from), text.size());
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

std::string FirstDifference(const std::string &expected, const std::string &actual, const std::string &expectedName,
                            const std::string &actualName) {
    const std::vector<std::string> a = SplitLines(expected), b = SplitLines(actual);
    std::size_t k = 0;
    while (k < a.size() && k < b.size() && a[k] == b[k])
        k++;
    // Both ran out together, so every line matched. Since SplitLines hides whether the last line
    // was ended, the whole texts are compared to tell.
    if (k == a.size() && k == b.size())
        return expected == actual ? "no difference" : "the same lines, but for the last line end";
    std::string diff = "first difference at line " + std::to_string(k + 1) + " (" + expectedName + " wrote " +
                       std::to_string(a.size()) + " lines, " + actualName + " " + std::to_string(b.size()) + "):\n";
    // One line of context, the last that both outputs share. Where one output is shorter, a note
    // stands in for its missing line.
    if (k > 0)
        diff += "    " + a[k - 1] + "\n";
    diff += "  - " + (k < a.size() ? a[k] : "(no more lines)") + "\n";
    diff += "  + " + (k < b.size() ? b[k] : "(no more lines)") + "\n";
    return diff;
}

std::string Joined(const std::vector<std::string> &args) {
    std::string joined;
    // Quote returns at least the two quote marks, so joined is empty only before the first
    // argument, and even an empty argument gets its blank in front.
    for (const std::string &arg : args)
        joined += (joined.empty() ? "" : " ") + Quote(arg);
    return joined;
}

// exec puts git in the shell's place, so the status, a death by signal included, is git's own. If
// cd fails, git does not run and the shell's status is returned. git's error output is discarded,
// so err stays empty here.
Blamed GitBlame(const std::string &directory, const std::vector<std::string> &args) {
    // git is this machine's, never the emulator's.
    const std::string command = "cd " + Quote(directory) + " && exec git blame " + Joined(args) + " 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("popen failed");
    Blamed blamed;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        blamed.out.append(buffer, n);
    const int status = pclose(pipe);
    // A death by signal is given as shells give it, 128 plus the signal's number: SIGKILL, 9,
    // becomes 137.
    blamed.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return blamed;
}

// The program's path goes first, as argv[0], with the options after it. No shell quoting is
// needed, as the arguments are handed over as a list. Unlike GitBlame, this fills err as well.
Blamed CodeBlame(const std::string &program, const std::string &directory, const std::vector<std::string> &args) {
    Invocation how;
    how.argv = {program};
    how.argv.insert(how.argv.end(), args.begin(), args.end());
    how.directory = directory;
    const Outcome outcome = RunProgram(how);
    return {outcome.status, outcome.out, outcome.err};
}
