// SPDX-License-Identifier: MIT
#include "line_ranges.h"

#include "git/process.h"

#include <regex.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace codeblame {
namespace {

struct Lines {
    std::string text;                 // the bytes, NUL-ended, for regexec
    std::vector<std::size_t> starts;  // of each line, and the size after the last
    long count = 0;
};

// Line numbers and counts past this one are read as it: no file has so
// many lines, so they name the same lines, and the sums below cannot
// overflow.
constexpr long kFarPastTheEnd = std::numeric_limits<long>::max() / 4;

Lines CutLines(std::string_view bytes) {
    Lines l;
    l.text.assign(bytes);
    l.starts.push_back(0);
    for (std::size_t i = 0; i < bytes.size(); i++)
        if (bytes[i] == '\n')
            l.starts.push_back(i + 1);
    if (l.starts.back() != bytes.size())
        l.starts.push_back(bytes.size());
    l.count = static_cast<long>(l.starts.size() - 1);
    return l;
}

// The line, from 1, of the first match of `pattern` at or after line
// `from` (from 1); throws Trouble where there is none.
long SearchFrom(const Lines &l, const std::string &pattern, long from) {
    const std::size_t start = l.starts[static_cast<std::size_t>(std::min(from - 1, l.count))];
    regex_t regex;
    const int refused = regcomp(&regex, pattern.c_str(), REG_NEWLINE);
    regmatch_t match[1];
    const int error = refused != 0 ? refused : regexec(&regex, l.text.c_str() + start, 1, match, 0);
    char said[1024];
    if (error != 0)
        regerror(error, &regex, said, sizeof said);
    // Only what regcomp compiled may be freed.
    if (refused == 0)
        regfree(&regex);
    if (error == 0) {
        const std::size_t at = start + static_cast<std::size_t>(match[0].rm_so);
        const auto next = std::upper_bound(l.starts.begin(), l.starts.end(), at);
        return std::min(static_cast<long>(next - l.starts.begin()), std::max(l.count, 1L));
    }
    throw git::Trouble("-L parameter '" + pattern + "' starting at line " + std::to_string(from) + ": " + said);
}

// Reads one end of a range at the start of `range`; `begin` is the
// start's line (from 1) when reading the end, and minus the line to search
// from when reading the start. Gives what follows it; `at` is 0 where
// nothing was read.
std::string_view ReadEnd(const Lines &l, std::string_view range, long begin, long &at) {
    if (begin >= 1 && !range.empty() && (range[0] == '+' || range[0] == '-')) {
        std::string digits(range.substr(1));
        char *stop = nullptr;
        long n = std::clamp(std::strtol(digits.c_str(), &stop, 10), -kFarPastTheEnd, kFarPastTheEnd);
        if (stop == digits.c_str())
            return range;
        if (n == 0)
            throw git::Trouble("-L invalid empty range");
        if (range[0] == '-')
            n = -n;
        at = n > 0 ? begin + n - 2 : (begin + n > 0 ? begin + n : 1);
        return range.substr(1 + static_cast<std::size_t>(stop - digits.c_str()));
    }
    const std::string number(range);
    char *stop = nullptr;
    const long n = std::strtol(number.c_str(), &stop, 10);
    if (stop != number.c_str()) {
        if (n <= 0)
            throw git::Trouble("-L invalid line number: " + std::to_string(n));
        at = std::min(n, kFarPastTheEnd);
        return range.substr(static_cast<std::size_t>(stop - number.c_str()));
    }
    if (begin < 0) {
        if (!range.empty() && range[0] == '^') {
            begin = 1;
            range.remove_prefix(1);
        } else {
            begin = -begin;
        }
    }
    if (range.empty() || range[0] != '/')
        return range;
    std::size_t close = 1;
    while (close < range.size() && range[close] != '/')
        close += range[close] == '\\' ? 2 : 1;
    if (close >= range.size())
        return range;
    at = SearchFrom(l, std::string(range.substr(1, close - 1)), begin);
    return range.substr(close + 1);
}

} // namespace

LineRanges ReadLineRanges(const std::vector<std::string> &asked, std::string_view bytes, const std::string &path) {
    const Lines l = CutLines(bytes);
    LineRanges ranges;
    if (asked.empty()) {
        if (l.count > 0)
            ranges.emplace_back(0, l.count);
        return ranges;
    }
    long anchor = 1;
    for (const std::string &range : asked) {
        if (!range.empty() && (range[0] == ':' || range.compare(0, 2, "^:") == 0))
            throw git::Trouble("-L :<funcname> is git blame's; give git code-blame line numbers or /regex/");
        anchor = std::min(std::max(anchor, 1L), l.count + 1);
        long bottom = 0, top = 0;
        std::string_view rest = ReadEnd(l, range, -anchor, bottom);
        if (!rest.empty() && rest[0] == ',')
            rest = ReadEnd(l, rest.substr(1), bottom + 1, top);
        if (!rest.empty())
            throw BadLineRange{};
        if (bottom && top && top < bottom)
            std::swap(bottom, top);
        if ((l.count == 0 && (top || bottom)) || l.count < bottom)
            throw git::Trouble("file " + path + " has only " + std::to_string(l.count) +
                               (l.count == 1 ? " line" : " lines"));
        bottom = std::max(bottom, 1L);
        if (top < 1 || l.count < top)
            top = l.count;
        ranges.emplace_back(bottom - 1, top);
        anchor = top + 1;
    }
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

} // namespace codeblame
