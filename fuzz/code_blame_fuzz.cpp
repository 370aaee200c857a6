// SPDX-License-Identifier: MIT
// Fuzz target: what git-code-blame reads of its input. The bytes before
// the first NUL are -L's, one a line, read over the bytes after it as the
// file's final version (over an empty file where there is no NUL); the
// whole input is also read as a commit object, and each of its lines as
// an author line.
// Whatever the bytes, nothing crashes or hangs, the -L's are read or
// refused with Trouble or BadLineRange, and:
//  - the ranges are in order, with lines between each two, each of at
//    least one line that the file has (but where it has none: git reads
//    "," or "" there as a range of no line);
//  - without an -L, the whole file is named, or nothing where it has no
//    line;
//  - -L's without a regular expression name together what each names
//    alone, and where any fails, they fail as the first that fails alone;
//  - an -L of line numbers ("A", "A,", ",B", "A,B", "A,+K", "A,-K") names
//    what git's documentation of line ranges says, and is Trouble where
//    it names line 0, no line, or begins past the file's end;
//  - "/text/", of letters, digits and blanks, names the first line that
//    holds the text and those after it, as far as regexec reads (to a
//    NUL), and is Trouble where no line holds it;
//  - an author line reads the same written back as "name mail time zone";
//    its mail is the line's first '<' up to the first '>' after it, and
//    its name has no '<' and no blank or tab at either end;
//  - a commit object's subject is one line, never empty: a line of its
//    message, or "(<id>)"; each parent is what follows "parent " on a line
//    of its header.
#include "code_blame_fuzz.h"

#include "git-code-blame/commits.h"
#include "git-code-blame/line_ranges.h"
#include "git/process.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using codeblame::LineRanges;

[[noreturn]] void Broken(const char *promise) {
    std::fprintf(stderr, "code_blame_fuzz: %s\n", promise);
    std::abort();
}

enum class Kind { Read, Trouble, BadRange };

struct Outcome {
    Kind kind;
    LineRanges ranges;
    std::string message;
};

bool Same(const Outcome &a, const Outcome &b) {
    return a.kind == b.kind && a.ranges == b.ranges && a.message == b.message;
}

Outcome ReadRanges(const std::vector<std::string> &asked, std::string_view file) {
    try {
        return {Kind::Read, codeblame::ReadLineRanges(asked, file, "f.c"), {}};
    } catch (const git::Trouble &trouble) {
        return {Kind::Trouble, {}, trouble.what()};
    } catch (const codeblame::BadLineRange &) {
        return {Kind::BadRange, {}, {}};
    }
}

// The lines of `text`, each ended by a line feed or by the end.
std::vector<std::string> LinesOf(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

long CountLines(std::string_view file) {
    const long feeds = static_cast<long>(std::count(file.begin(), file.end(), '\n'));
    return feeds + (!file.empty() && file.back() != '\n' ? 1 : 0);
}

LineRanges Whole(long lines) { return lines > 0 ? LineRanges{{0, lines}} : LineRanges{}; }

// The lines that any of `ranges` names, as sorted ranges with lines
// between each two.
LineRanges Union(LineRanges ranges) {
    std::sort(ranges.begin(), ranges.end());
    LineRanges joined;
    for (const auto &r : ranges) {
        if (!joined.empty() && r.first <= joined.back().second)
            joined.back().second = std::max(joined.back().second, r.second);
        else
            joined.push_back(r);
    }
    return joined;
}

void CheckInOrder(const LineRanges &ranges, long lines) {
    long previousEnd = -1;
    for (const auto &[from, to] : ranges) {
        // A file of no line, as git reads it, has a range of none.
        if (from < 0 || to > lines || (from >= to && lines > 0))
            Broken("a range of no line, or of lines that the file lacks");
        if (from <= previousEnd)
            Broken("ranges out of order, or touching");
        previousEnd = to;
    }
}

enum class Number { None, Given, Other };

// A line number or count of up to nine digits, few enough for the
// arithmetic below.
Number ReadNumber(std::string_view text, long &n) {
    if (text.empty())
        return Number::None;
    if (text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return Number::Other;
    n = std::stol(std::string(text));
    return Number::Given;
}

// What an -L of line numbers names in a file of `lines` lines, as git's
// documentation of line ranges says: "A" and "A," from A to the end, ",B"
// from the first line to B, "A,B" from A to B in either order, "A,+K" K
// lines from A on, "A,-K" K lines up to A. False where `range` is none of
// these.
bool Documented(std::string_view range, long lines, Outcome &expected) {
    const std::size_t comma = range.find(',');
    std::string_view end = comma == std::string_view::npos ? std::string_view() : range.substr(comma + 1);
    const char sign = !end.empty() && (end[0] == '+' || end[0] == '-') ? end[0] : '\0';
    if (sign != '\0')
        end.remove_prefix(1);
    long a = 0, b = 0;
    const Number start = ReadNumber(range.substr(0, comma), a), second = ReadNumber(end, b);
    long first = 0, last = 0;
    if (start == Number::Given && second == Number::None && sign == '\0') {
        first = a;
        last = lines;
    } else if (start == Number::None && second == Number::Given && sign == '\0') {
        first = 1;
        last = b;
    } else if (start == Number::Given && second == Number::Given) {
        first = sign == '-' ? std::max(1L, a - b + 1) : sign == '+' ? a : std::min(a, b);
        last = sign == '+' ? a + b - 1 : sign == '-' ? a : std::max(a, b);
    } else {
        return false;
    }
    const bool zero = (start == Number::Given && a == 0) || (second == Number::Given && b == 0);
    if (zero || first > lines)
        expected = {Kind::Trouble, {}, {}};
    else
        expected = {Kind::Read, {{first - 1, std::min(last, lines)}}, {}};
    return true;
}

bool IsPlainText(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
}

// What "/text/" names, where text is plain; false where `range` is not so.
bool PlainSearch(std::string_view range, std::string_view file, long lines, Outcome &expected) {
    if (range.size() < 3 || range.front() != '/' || range.back() != '/')
        return false;
    const std::string_view text = range.substr(1, range.size() - 2);
    if (!std::all_of(text.begin(), text.end(), IsPlainText))
        return false;
    const std::string_view searched = file.substr(0, file.find('\0'));
    const std::size_t at = searched.find(text);
    if (at == std::string_view::npos) {
        expected = {Kind::Trouble, {}, {}};
    } else {
        const long line = static_cast<long>(std::count(searched.begin(), searched.begin() + at, '\n'));
        expected = {Kind::Read, {{line, lines}}, {}};
    }
    return true;
}

// Each -L that the documentation or a plain search says the meaning of,
// read alone.
void CheckEachAsDocumented(const std::vector<std::string> &asked, std::string_view file, long lines) {
    for (const std::string &range : asked) {
        Outcome expected;
        if (!Documented(range, lines, expected) && !PlainSearch(range, file, lines, expected))
            continue;
        const Outcome alone = ReadRanges({range}, file);
        if (alone.kind != expected.kind || alone.ranges != expected.ranges)
            Broken("an -L that names other lines than its documentation says");
    }
}

void CheckAsEachAlone(const std::vector<std::string> &asked, std::string_view file, const Outcome &together) {
    LineRanges each;
    for (const std::string &range : asked) {
        const Outcome alone = ReadRanges({range}, file);
        if (alone.kind != Kind::Read) {
            if (!Same(alone, together))
                Broken("-L's that fail otherwise than the first of them that fails alone");
            return;
        }
        each.insert(each.end(), alone.ranges.begin(), alone.ranges.end());
    }
    if (together.kind != Kind::Read || together.ranges != Union(each))
        Broken("-L's that name together other lines than each alone");
}

void CheckRanges(std::string_view input) {
    const std::size_t nul = input.find('\0');
    const std::vector<std::string> asked = LinesOf(input.substr(0, nul));
    const std::string_view file = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
    const long lines = CountLines(file);
    const Outcome read = ReadRanges(asked, file);
    if (read.kind == Kind::Read)
        CheckInOrder(read.ranges, lines);
    if (asked.empty() && (read.kind != Kind::Read || read.ranges != Whole(lines)))
        Broken("no -L, and not the whole file");
    const bool searches =
        std::any_of(asked.begin(), asked.end(), [](const std::string &s) { return s.find('/') != std::string::npos; });
    if (!asked.empty() && !searches)
        CheckAsEachAlone(asked, file, read);
    CheckEachAsDocumented(asked, file, lines);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool SamePerson(const codeblame::Person &a, const codeblame::Person &b) {
    return a.name == b.name && a.mail == b.mail && a.time == b.time && a.zone == b.zone;
}

void CheckPerson(std::string_view line) {
    const codeblame::Person p = codeblame::ReadPerson(line);
    const std::size_t open = line.find('<');
    if (open == std::string_view::npos || line.find('>', open) == std::string_view::npos) {
        if (p.name != "(unknown)" || p.mail != "(unknown)" || p.zone != "(unknown)" || p.time != 0)
            Broken("an author line without <mail> read as somebody");
        return;
    }
    if (line.substr(open, line.find('>', open) - open + 1) != p.mail)
        Broken("a mail that is not the line's first '<' up to the '>' after it");
    if (p.name.find('<') != std::string::npos || (!p.name.empty() && (IsBlank(p.name.front()) || IsBlank(p.name.back()))))
        Broken("a name with a '<', or with a blank or tab at an end");
    const std::string written = p.name + " " + p.mail + " " + std::to_string(p.time) + " " + p.zone;
    if (!SamePerson(codeblame::ReadPerson(written), p))
        Broken("an author line that reads otherwise written back");
}

bool IsLineOf(std::string_view text, const std::string &line) {
    return text == line || text.substr(0, line.size() + 1) == line + "\n" ||
           (text.size() > line.size() && text.substr(text.size() - line.size() - 1) == "\n" + line) ||
           text.find("\n" + line + "\n") != std::string_view::npos;
}

void CheckCommit(std::string_view object) {
    const codeblame::CommitInfo c = codeblame::ReadCommitObject(object, "id");
    const std::string_view header = object.substr(0, object.find("\n\n"));
    if (c.summary.empty() || c.summary.find('\n') != std::string::npos)
        Broken("a subject that is empty, or more than a line");
    if (c.summary != "(id)" && !IsLineOf(object.substr(header.size()), c.summary))
        Broken("a subject that is no line of the message");
    for (const std::string &parent : c.parents)
        if (!IsLineOf(header, "parent " + parent))
            Broken("a parent that is no line of the header");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    CheckRanges(input);
    CheckCommit(input);
    for (const std::string &line : LinesOf(input))
        CheckPerson(line);
    return 0;
}
