// SPDX-License-Identifier: MIT
#include "passing.h"

#include "sequence_diff.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

namespace codeblame {
namespace {

using tokens::Unit;
using tokens::Units;

// What a unit is, beside its text: a token, a directive's token, the
// parenthesis glued to a macro's name, or a word. The same text is
// another unit in another of these: a token moved into a directive, a
// line commented out, are changes.
int CategoryOf(const Unit &u) {
    if (u.kind == tokens::UnitKind::Word)
        return 3;
    if (u.flags & tokens::kGlued)
        return 2;
    return (u.flags & tokens::kInDirective) ? 1 : 0;
}

struct Symbols {
    Interner byCategory[4];
    Interner lines;
};

// A unit is known by its category and its text: two units are the same
// where their symbols are.
Symbol UnitSymbol(Symbols &s, const Units &units, const Unit &u) {
    const int category = CategoryOf(u);
    return SymbolOf(s.byCategory[category], tokens::TextOf(units, u)) << 2 | static_cast<Symbol>(category);
}

std::vector<Symbol> UnitSymbols(Symbols &s, const Units &units) {
    std::vector<Symbol> symbols;
    symbols.reserve(units.units.size());
    for (const Unit &u : units.units)
        symbols.push_back(UnitSymbol(s, units, u));
    return symbols;
}

std::vector<Symbol> LineSymbols(Symbols &s, const Version &v) {
    std::vector<Symbol> symbols;
    symbols.reserve(LineCount(v));
    for (std::size_t line = 0; line < LineCount(v); line++)
        symbols.push_back(SymbolOf(s.lines, LineOf(v, line)));
    return symbols;
}

// Most versions differ from their parents by a few lines: the units of
// the others are compared where they stand, and only those between them
// are given symbols, as they are looked for.
struct Mapping {
    const Version &parent, &child;
    Symbols &symbols;
    Passing &out;
    std::vector<bool> parentTaken;  // by parent unit: some child unit is it
};

bool SameUnit(Mapping &m, std::uint32_t parent, std::uint32_t child) {
    const Unit &p = m.parent.units.units[parent], &c = m.child.units.units[child];
    return CategoryOf(p) == CategoryOf(c) && tokens::TextOf(m.parent.units, p) == tokens::TextOf(m.child.units, c);
}

void Link(Mapping &m, std::size_t child, std::size_t parent) {
    m.out.unitFrom[child] = static_cast<std::int32_t>(parent);
    m.parentTaken[parent] = true;
}

bool StartsLine(const Units &units, std::size_t i) {
    return i == 0 || i == units.units.size() || units.units[i].line > units.units[i - 1].lastLine;
}

// The units that the two versions begin with, and those that they end
// with, the same, cut where a line starts in both: they are one another,
// whatever the lines around them became. A pure reformat keeps every
// unit so, and an edit in the midst of one keeps all but its own; the
// line diff, where a formatter re-laid out every line, may keep a line
// whose text stands once on each side at two places that are not one
// another, and would cut the tokens around it where they do not meet.
void KeepCommonEnds(Mapping &m) {
    const std::size_t parents = m.parent.units.units.size(), children = m.child.units.units.size();
    const std::size_t shorter = std::min(parents, children);
    std::size_t head = 0;
    while (head < shorter && SameUnit(m, static_cast<std::uint32_t>(head), static_cast<std::uint32_t>(head)))
        head++;
    while (head > 0 && !(StartsLine(m.parent.units, head) && StartsLine(m.child.units, head)))
        head--;
    std::size_t tail = 0;
    while (tail < shorter - head && SameUnit(m, static_cast<std::uint32_t>(parents - 1 - tail),
                                              static_cast<std::uint32_t>(children - 1 - tail)))
        tail++;
    while (tail > 0 && !(StartsLine(m.parent.units, parents - tail) && StartsLine(m.child.units, children - tail)))
        tail--;
    for (std::size_t i = 0; i < head; i++)
        Link(m, i, i);
    for (std::size_t i = 1; i <= tail; i++)
        Link(m, children - i, parents - i);
}

// The units of a line that the line diff kept are the parent line's,
// where they are the same units, one for one, and none of either is
// mapped yet.
void KeepLinesUnits(Mapping &m, std::size_t parentLine, std::size_t childLine) {
    const std::uint32_t p = UnitsFrom(m.parent, parentLine), pe = UnitsTo(m.parent, parentLine);
    const std::uint32_t c = UnitsFrom(m.child, childLine), ce = UnitsTo(m.child, childLine);
    if (pe - p != ce - c)
        return;
    for (std::uint32_t i = 0; i < ce - c; i++)
        if (m.parentTaken[p + i] || m.out.unitFrom[c + i] != kNew || !SameUnit(m, p + i, c + i))
            return;
    for (std::uint32_t i = 0; i < ce - c; i++)
        Link(m, c + i, p + i);
}

// Calls `gap` for each stretch between units already mapped: the parent's
// units and the child's, [from, to) each.
template <class Gap> void ForEachGap(const Passing &p, std::size_t parentUnits, Gap gap) {
    std::int64_t lastChild = -1, lastParent = -1;
    const std::size_t children = p.unitFrom.size();
    for (std::size_t c = 0; c <= children; c++) {
        if (c < children && p.unitFrom[c] == kNew)
            continue;
        const std::int64_t parent = c < children ? p.unitFrom[c] : static_cast<std::int64_t>(parentUnits);
        if (parent > lastParent)
            gap(static_cast<std::uint32_t>(lastParent + 1), static_cast<std::uint32_t>(parent),
                static_cast<std::uint32_t>(lastChild + 1), static_cast<std::uint32_t>(c));
        lastChild = static_cast<std::int64_t>(c);
        lastParent = std::max(lastParent, parent);
    }
}

// The stretches between units already mapped, as ForEachGap finds them.
using Gaps = std::vector<std::array<std::uint32_t, 4>>;

Gaps GapsOf(const Passing &p, std::size_t parentUnits) {
    Gaps gaps;
    ForEachGap(p, parentUnits, [&](std::uint32_t pf, std::uint32_t pt, std::uint32_t cf, std::uint32_t ct) {
        gaps.push_back({pf, pt, cf, ct});
    });
    return gaps;
}

Gaps GapsOf(const Mapping &m) { return GapsOf(m.out, m.parent.units.units.size()); }

// A line that a formatter's block may have moved: an #include and the
// comment that ends it, or a using-declaration. Its units [from, to).
struct MovableLine {
    std::uint32_t from, to;
    std::string key;
};

bool IsToken(const Unit &u, const Units &units, std::string_view text) {
    return u.kind == tokens::UnitKind::Token && tokens::TextOf(units, u) == text;
}

// The movable lines of a version that start in [from, before) and of
// which no unit is taken yet, added to `lines`. A line that starts before
// `from` is left out, as one of which a unit is taken: `from` starts a gap
// between units mapped.
template <class Taken>
void AddMovableLines(const Version &v, std::uint32_t from, std::uint32_t before, Taken taken,
                     std::vector<MovableLine> &lines) {
    const Units &units = v.units;
    const std::uint32_t to = static_cast<std::uint32_t>(units.units.size());
    for (std::uint32_t i = from; i < before;) {
        const Unit &u = units.units[i];
        std::uint32_t end = i;
        if (u.kind == tokens::UnitKind::Token && (u.flags & tokens::kStartsDirective) &&
            u.directive == tokens::DirectiveName::Include) {
            end = i + 1;
            std::uint32_t last = u.lastLine;
            while (end < to && ((units.units[end].flags & tokens::kInDirective) &&
                                !(units.units[end].flags & tokens::kStartsDirective))) {
                last = std::max(last, units.units[end].lastLine);
                end++;
            }
            while (end < to && units.units[end].kind == tokens::UnitKind::Word && units.units[end].line <= last)
                end++;
        } else if (IsToken(u, units, "using") && !(u.flags & tokens::kInDirective)) {
            end = i + 1;
            while (end < to && units.units[end].kind == tokens::UnitKind::Token &&
                   !(units.units[end].flags & tokens::kInDirective) && !IsToken(units.units[end], units, ";") &&
                   !IsToken(units.units[end], units, "=") && !IsToken(units.units[end], units, "{"))
                end++;
            if (end < to && IsToken(units.units[end], units, ";"))
                end++;
            else
                end = i;
        }
        if (end == i) {
            i++;
            continue;
        }
        bool free = true;
        std::string key;
        for (std::uint32_t k = i; k < end; k++) {
            free = free && !taken(k);
            key.push_back(static_cast<char>('0' + CategoryOf(units.units[k])));
            key.append(tokens::TextOf(units, units.units[k])).push_back('\n');
        }
        if (free)
            lines.push_back({i, end, std::move(key)});
        i = end;
    }
}

// Include lines and using-declarations that a block reordered: each
// child line that nothing maps is the parent's line of the same units,
// wherever the line diff left that line. Their order is the block's, not
// the file's, so they are matched before the tokens between the lines
// kept, and never bound where those tokens are looked for.
// Only the gaps between the units mapped, `gaps`, hold lines of which no
// unit is taken.
void KeepReorderedLines(Mapping &m, const Gaps &gaps) {
    std::vector<MovableLine> parentLines, childLines;
    for (const auto &[pf, pt, cf, ct] : gaps)
        AddMovableLines(m.parent, pf, pt, [&m](std::uint32_t p) { return m.parentTaken[p]; }, parentLines);
    if (parentLines.empty())
        return;
    for (const auto &[pf, pt, cf, ct] : gaps)
        AddMovableLines(m.child, cf, ct, [&m](std::uint32_t c) { return m.out.unitFrom[c] != kNew; }, childLines);
    std::unordered_multimap<std::string, std::size_t> byKey;
    for (std::size_t i = 0; i < parentLines.size(); i++)
        byKey.emplace(parentLines[i].key, i);
    for (const MovableLine &line : childLines) {
        const auto found = byKey.find(line.key);
        if (found == byKey.end())
            continue;
        const MovableLine &from = parentLines[found->second];
        for (std::uint32_t k = 0; k < line.to - line.from; k++)
            Link(m, line.from + k, from.from + k);
        byKey.erase(found);
    }
}

// Between two units already mapped: the units that both hold, among those
// that nothing maps yet; or the tokens alone.
void MapGap(Mapping &m, std::uint32_t parentFrom, std::uint32_t parentTo, std::uint32_t childFrom,
            std::uint32_t childTo, bool tokensAlone = false) {
    const auto free = [tokensAlone](const Unit &u, bool taken) {
        return !taken && (!tokensAlone || u.kind == tokens::UnitKind::Token);
    };
    std::vector<std::uint32_t> parents, children;
    std::vector<Symbol> a, b;
    for (std::uint32_t p = parentFrom; p < parentTo; p++) {
        if (free(m.parent.units.units[p], m.parentTaken[p])) {
            parents.push_back(p);
            a.push_back(UnitSymbol(m.symbols, m.parent.units, m.parent.units.units[p]));
        }
    }
    for (std::uint32_t c = childFrom; c < childTo; c++) {
        if (free(m.child.units.units[c], m.out.unitFrom[c] != kNew)) {
            children.push_back(c);
            b.push_back(UnitSymbol(m.symbols, m.child.units, m.child.units.units[c]));
        }
    }
    if (a.empty() || b.empty())
        return;
    for (const Match &match : CommonSubsequence(a, b))
        Link(m, children[match.b], parents[match.a]);
}

// How much a run of units says: the letters and digits of its tokens, as
// git blame -M scores lines by their letters and digits.
std::size_t Weight(const Units &units, std::uint32_t from, std::uint32_t to) {
    std::size_t weight = 0;
    for (std::uint32_t i = from; i < to; i++)
        for (const char ch : tokens::TextOf(units, units.units[i]))
            weight += (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
    return weight;
}

// What makes a run of moved tokens one: as git blame -M asks of lines,
// twenty letters and digits, and a few tokens at least.
constexpr std::size_t kMoveWeight = 20;
constexpr std::uint32_t kMoveTokens = 4;

// Code moved elsewhere in the file: runs of the child's new units that
// stand, the same, among the parent's units that nothing maps.
void MapMoves(Mapping &m) {
    const std::vector<Symbol> parentUnits = UnitSymbols(m.symbols, m.parent.units);
    const std::vector<Symbol> childUnits = UnitSymbols(m.symbols, m.child.units);
    const std::size_t parents = parentUnits.size();
    std::unordered_multimap<Symbol, std::uint32_t> starts;
    for (std::uint32_t p = 0; p < parents; p++)
        if (!m.parentTaken[p])
            starts.emplace(parentUnits[p], p);
    const std::size_t children = childUnits.size();
    for (std::uint32_t c = 0; c < children;) {
        if (m.out.unitFrom[c] != kNew) {
            c++;
            continue;
        }
        std::uint32_t best = 0, bestFrom = 0;
        const auto range = starts.equal_range(childUnits[c]);
        for (auto it = range.first; it != range.second; ++it) {
            std::uint32_t n = 0;
            while (c + n < children && it->second + n < parents && m.out.unitFrom[c + n] == kNew &&
                   !m.parentTaken[it->second + n] && childUnits[c + n] == parentUnits[it->second + n])
                n++;
            if (n > best) {
                best = n;
                bestFrom = it->second;
            }
        }
        if (best >= kMoveTokens && Weight(m.child.units, c, c + best) >= kMoveWeight) {
            for (std::uint32_t k = 0; k < best; k++)
                Link(m, c + k, bestFrom + k);
            c += best;
        } else {
            c++;
        }
    }
}

// By lines: the units of the lines kept, then those between them. A line
// that stands more than once on a side (a brace, a return type that a
// formatter put on a line of its own) may be kept for another of its
// copies, far from its own, and would then cut the tokens between the
// lines kept where they do not meet: its units are found among those
// tokens instead, as any other's.
void MapByLines(Mapping &m, const std::vector<Symbol> &parentLines, const std::vector<Symbol> &childLines,
                PassingRules rules) {
    std::unordered_map<Symbol, std::pair<std::uint32_t, std::uint32_t>> copies;  // in the parent, in the child
    for (const Symbol line : parentLines)
        copies[line].first++;
    for (const Symbol line : childLines)
        copies[line].second++;
    for (std::size_t c = 0; c < m.out.lineFrom.size(); c++) {
        const std::int32_t p = m.out.lineFrom[c];
        if (p != kNew && copies[childLines[c]] == std::make_pair(1u, 1u))
            KeepLinesUnits(m, static_cast<std::size_t>(p), c);
    }
    // The gaps are those between the units that the kept lines hold, which
    // come in the same order in both versions.
    const Gaps gaps = GapsOf(m);
    if (rules.keepReordered)
        KeepReorderedLines(m, gaps);
    for (const auto &g : gaps)
        MapGap(m, g[0], g[1], g[2], g[3]);
}

// By tokens, as a diff of the two versions written a token a line keeps
// them, then the words of comments between the tokens kept, so that words
// never outweigh a token.
void MapByTokens(Mapping &m, PassingRules rules) {
    if (rules.keepReordered)
        KeepReorderedLines(m, GapsOf(m));
    for (const auto &g : GapsOf(m))
        MapGap(m, g[0], g[1], g[2], g[3], true);
    for (const auto &g : GapsOf(m))
        MapGap(m, g[0], g[1], g[2], g[3]);
}

// What a mapping leaves to the commit: the lines on which a new unit
// stands, then the new tokens. The fewer, the better the mapping.
std::pair<std::size_t, std::size_t> LeftNew(const Mapping &m) {
    std::size_t lines = 0, tokensNew = 0;
    std::uint32_t lastLine = 0;
    for (std::size_t c = 0; c < m.out.unitFrom.size(); c++) {
        if (m.out.unitFrom[c] != kNew)
            continue;
        const Unit &u = m.child.units.units[c];
        tokensNew += u.kind == tokens::UnitKind::Token;
        lines += u.line != lastLine;
        lastLine = u.line;
    }
    return {lines, tokensNew};
}

bool AnyFree(const Mapping &m) {
    return std::find(m.out.unitFrom.begin(), m.out.unitFrom.end(), kNew) != m.out.unitFrom.end() &&
           std::find(m.parentTaken.begin(), m.parentTaken.end(), false) != m.parentTaken.end();
}

} // namespace

void MapVersions(const Version &parent, const Version &child, PassingRules rules, Passing &out) {
    Symbols symbols;
    Mapping m{parent, child, symbols, out, {}};
    out.unitFrom.assign(child.units.units.size(), kNew);
    out.lineFrom.assign(LineCount(child), kNew);
    m.parentTaken.assign(parent.units.units.size(), false);
    KeepCommonEnds(m);
    const std::vector<Symbol> parentLines = LineSymbols(symbols, parent), childLines = LineSymbols(symbols, child);
    for (const Match &match : CommonSubsequence(parentLines, childLines))
        out.lineFrom[match.b] = static_cast<std::int32_t>(match.a);
    // Lines kept bind their units, which is what keeps whole a line that a
    // commit left alone, rather than give its last tokens to code added
    // after it that ends alike. But where a formatter re-laid out the
    // lines, a line kept can bind tokens that are not one another, and
    // lose those between: the tokens alone then leave fewer lines to the
    // commit, and are taken.
    // The tokens alone start from the ends kept, where units are left on
    // both sides to keep.
    const bool couldKeepMore = AnyFree(m);
    Passing byTokens;
    std::vector<bool> takenByTokens;
    if (couldKeepMore) {
        byTokens.unitFrom = out.unitFrom;
        takenByTokens = m.parentTaken;
    }
    MapByLines(m, parentLines, childLines, rules);
    if (couldKeepMore && AnyFree(m)) {
        Mapping t{parent, child, symbols, byTokens, std::move(takenByTokens)};
        MapByTokens(t, rules);
        if (LeftNew(t) < LeftNew(m)) {
            out.unitFrom = std::move(byTokens.unitFrom);
            m.parentTaken = std::move(t.parentTaken);
        }
    }
    if (rules.moves)
        MapMoves(m);
}

void GuessPastIgnored(const Version &parent, Passing &p) {
    for (const auto &[pf, pt, cf, ct] : GapsOf(p, parent.units.units.size())) {
        if (pf >= pt)
            continue;
        for (std::uint32_t c = cf; c < ct; c++)
            if (p.unitFrom[c] == kNew)
                p.unitFrom[c] = static_cast<std::int32_t>(pf + static_cast<std::uint64_t>(c - cf) * (pt - pf) / (ct - cf));
    }
    // Lines the same way, between those that the line diff kept.
    std::int64_t lastChild = -1, lastParent = -1;
    const std::size_t lines = p.lineFrom.size(), parentLines = LineCount(parent);
    for (std::size_t c = 0; c <= lines; c++) {
        if (c < lines && p.lineFrom[c] == kNew)
            continue;
        const std::int64_t parentLine = c < lines ? p.lineFrom[c] : static_cast<std::int64_t>(parentLines);
        const std::int64_t from = lastParent + 1, span = parentLine - from, children = static_cast<std::int64_t>(c) - lastChild - 1;
        for (std::int64_t k = 0; span > 0 && k < children; k++)
            p.lineFrom[static_cast<std::size_t>(lastChild + 1 + k)] = static_cast<std::int32_t>(from + k * span / children);
        lastChild = static_cast<std::int64_t>(c);
        lastParent = std::max(lastParent, parentLine);
    }
}

} // namespace codeblame
