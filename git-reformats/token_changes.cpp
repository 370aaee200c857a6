// SPDX-License-Identifier: MIT
#include "token_changes.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace reformats {
namespace {

// A side reduced for one comparison: the lines that must stand in the same
// order, with a mark where an include or a using-declaration stood, and
// those that may move, sorted.
struct Reduced {
    std::vector<std::string_view> fixed;
    std::vector<std::string> moving[2];  // includes, usings
};

constexpr std::string_view kMovedHere = "\x01";

// A using-declaration's lines, from `using` to its ; (or the end), joined.
std::size_t UsingEnd(const std::vector<TokenLine> &lines, std::size_t from) {
    std::size_t i = from;
    while (i < lines.size() && lines[i].text != ";")
        i++;
    return std::min(i + 1, lines.size());
}

Reduced Reduce(const TokenLines &side, Edits edits) {
    Reduced r;
    const std::vector<TokenLine> &lines = side.lines;
    for (std::size_t i = 0; i < lines.size();) {
        const TokenLine &line = lines[i];
        if (line.kind == LineKind::Include && (edits & kIncludes)) {
            r.fixed.push_back(kMovedHere);
            r.moving[0].emplace_back(line.text);
            i++;
        } else if (line.kind == LineKind::Using && (edits & kUsings)) {
            const std::size_t end = UsingEnd(lines, i);
            std::string whole;
            for (std::size_t k = i; k < end; k++)
                whole.append(lines[k].text).push_back('\n');
            r.fixed.push_back(kMovedHere);
            r.moving[1].push_back(std::move(whole));
            i = end;
        } else {
            if (line.kind != LineKind::Brace || !(edits & kBraces))
                r.fixed.push_back(line.text);
            i++;
        }
    }
    for (std::vector<std::string> &moving : r.moving)
        std::sort(moving.begin(), moving.end());
    return r;
}

// The sets of edits from the fewest kinds to the most, the order in which
// an explanation is looked for.
constexpr Edits kEditSets[] = {kIncludes,          kUsings,          kBraces,          kIncludes | kUsings,
                               kIncludes | kBraces, kUsings | kBraces, kAllEdits};

} // namespace

bool SameBut(const TokenLines &before, const TokenLines &after, Edits allowed) {
    if (allowed == 0)
        return before.text == after.text;
    const Reduced a = Reduce(before, allowed), b = Reduce(after, allowed);
    return a.fixed == b.fixed && a.moving[0] == b.moving[0] && a.moving[1] == b.moving[1];
}

TokenChange CompareTokens(const TokenLines &before, const TokenLines &after) {
    TokenChange change;
    for (const Edits edits : kEditSets) {
        if (SameBut(before, after, edits)) {
            change.formatterEdits = true;
            change.edits = edits;
            return change;
        }
    }
    const std::vector<TokenLine> &a = before.lines, &b = after.lines;
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i].text == b[i].text)
        i++;
    change.lineBefore = i < a.size() ? a[i].sourceLine : before.endLine;
    change.lineAfter = i < b.size() ? b[i].sourceLine : after.endLine;
    return change;
}

std::string DescribeEdits(Edits edits) {
    std::string said;
    const auto add = [&](Edits kind, const char *words) {
        if (!(edits & kind))
            return;
        if (!said.empty())
            said += ", ";
        said += words;
    };
    add(kIncludes, "includes reordered");
    add(kUsings, "using-declarations reordered");
    add(kBraces, "braces or semicolons only");
    return said;
}

} // namespace reformats
