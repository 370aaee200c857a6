// SPDX-License-Identifier: MIT
#include "sequence_diff.h"

#include <algorithm>
#include <cstddef>

namespace codeblame {
namespace {

// The most edits that one search of the middle snake looks through before
// it splits where it has got to: xdiff's bound, at least 256, about the
// square root of the diagonals.
std::ptrdiff_t CostBound(std::ptrdiff_t diagonals) {
    std::ptrdiff_t root = 1;
    while (root * root < diagonals)
        root <<= 1;
    return std::max<std::ptrdiff_t>(256, root);
}

struct Search {
    const std::vector<Symbol> &a, &b;
    std::vector<std::ptrdiff_t> forward, backward;  // indexed by diagonal k, offset by `offset`
    std::ptrdiff_t offset = 0;
    std::vector<Match> &out;
};

// Where the middle snake of a[lo..hi) and b[lo..hi) lies: from (x, y)
// to (u, v); or, past the cost bound, a point of the furthest path found,
// with an empty snake.
struct Snake {
    std::ptrdiff_t x, y, u, v;
};

Snake MiddleSnake(Search &s, std::ptrdiff_t aLo, std::ptrdiff_t aHi, std::ptrdiff_t bLo, std::ptrdiff_t bHi) {
    const std::ptrdiff_t n = aHi - aLo, m = bHi - bLo;
    const std::ptrdiff_t delta = n - m;
    const bool odd = (delta & 1) != 0;
    const std::ptrdiff_t most = (n + m + 1) / 2;
    const std::ptrdiff_t bound = CostBound(n + m + 1);
    const std::ptrdiff_t o = s.offset;
    // forward[o + k]: the furthest x on diagonal k = x - y (relative to
    // the low corner); backward[o + k]: the least x on diagonal k, from
    // the high corner, k relative to the low corner too.
    s.forward[o + 1] = 0;
    s.backward[o + delta - 1] = n;
    for (std::ptrdiff_t d = 0; d <= most; d++) {
        for (std::ptrdiff_t k = -d; k <= d; k += 2) {
            std::ptrdiff_t x = (k == -d || (k != d && s.forward[o + k - 1] < s.forward[o + k + 1]))
                                   ? s.forward[o + k + 1]
                                   : s.forward[o + k - 1] + 1;
            std::ptrdiff_t y = x - k;
            const std::ptrdiff_t x0 = x, y0 = y;
            while (x < n && y < m && s.a[static_cast<std::size_t>(aLo + x)] == s.b[static_cast<std::size_t>(bLo + y)]) {
                x++;
                y++;
            }
            s.forward[o + k] = x;
            if (odd && k >= delta - (d - 1) && k <= delta + (d - 1) && x >= s.backward[o + k])
                return {aLo + x0, bLo + y0, aLo + x, bLo + y};
        }
        for (std::ptrdiff_t k = -d + delta; k <= d + delta; k += 2) {
            std::ptrdiff_t x =
                (k == d + delta || (k != -d + delta && s.backward[o + k - 1] < s.backward[o + k + 1]))
                    ? s.backward[o + k - 1]
                    : s.backward[o + k + 1] - 1;
            std::ptrdiff_t y = x - k;
            const std::ptrdiff_t u = x, v = y;
            while (x > 0 && y > 0 &&
                   s.a[static_cast<std::size_t>(aLo + x - 1)] == s.b[static_cast<std::size_t>(bLo + y - 1)]) {
                x--;
                y--;
            }
            s.backward[o + k] = x;
            if (!odd && k >= -d && k <= d && x <= s.forward[o + k])
                return {aLo + x, bLo + y, aLo + u, bLo + v};
        }
        if (d >= bound) {
            // The diagonal that reaches furthest: split there.
            std::ptrdiff_t best = -d, reach = -1;
            for (std::ptrdiff_t k = -d; k <= d; k += 2) {
                const std::ptrdiff_t x = std::min(s.forward[o + k], n), y = x - k;
                if (y >= 0 && y <= m && x + y > reach) {
                    reach = x + y;
                    best = k;
                }
            }
            const std::ptrdiff_t x = std::min(s.forward[o + best], n);
            const std::ptrdiff_t y = std::clamp<std::ptrdiff_t>(x - best, 0, m);
            return {aLo + x, bLo + y, aLo + x, bLo + y};
        }
    }
    return {aLo, bLo, aLo, bLo};
}

void Compare(Search &s, std::ptrdiff_t aLo, std::ptrdiff_t aHi, std::ptrdiff_t bLo, std::ptrdiff_t bHi) {
    while (aLo < aHi && bLo < bHi && s.a[static_cast<std::size_t>(aLo)] == s.b[static_cast<std::size_t>(bLo)]) {
        s.out.push_back({static_cast<std::uint32_t>(aLo), static_cast<std::uint32_t>(bLo)});
        aLo++;
        bLo++;
    }
    std::ptrdiff_t same = 0;
    while (aLo < aHi - same && bLo < bHi - same &&
           s.a[static_cast<std::size_t>(aHi - same - 1)] == s.b[static_cast<std::size_t>(bHi - same - 1)])
        same++;
    aHi -= same;
    bHi -= same;
    if (aLo < aHi && bLo < bHi) {
        const Snake snake = MiddleSnake(s, aLo, aHi, bLo, bHi);
        // A split that would leave the whole problem on one side cannot
        // be: the snake or the split point lies strictly within.
        if ((snake.x == aLo && snake.y == bLo && snake.u == aLo && snake.v == bLo) ||
            (snake.x == aHi && snake.y == bHi)) {
            // Nothing in common was found: nothing to match.
        } else {
            Compare(s, aLo, snake.x, bLo, snake.y);
            for (std::ptrdiff_t x = snake.x, y = snake.y; x < snake.u; x++, y++)
                s.out.push_back({static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)});
            Compare(s, snake.u, aHi, snake.v, bHi);
        }
    }
    for (std::ptrdiff_t i = 0; i < same; i++)
        s.out.push_back({static_cast<std::uint32_t>(aHi + i), static_cast<std::uint32_t>(bHi + i)});
}

// The positions of `of` whose symbols `other` holds too: only those can
// be kept, and a search through them alone is shorter, as xdiff leaves out
// the lines that the other file lacks before it searches.
std::vector<std::uint32_t> Matchable(const std::vector<Symbol> &of, const std::vector<Symbol> &other) {
    Symbol most = 0;
    for (const Symbol s : other)
        most = std::max(most, s);
    std::vector<bool> held(static_cast<std::size_t>(most) + 1, false);
    for (const Symbol s : other)
        held[s] = true;
    std::vector<std::uint32_t> kept;
    kept.reserve(of.size());
    for (std::size_t i = 0; i < of.size(); i++)
        if (of[i] <= most && held[of[i]])
            kept.push_back(static_cast<std::uint32_t>(i));
    return kept;
}

std::vector<Symbol> SymbolsAt(const std::vector<Symbol> &of, const std::vector<std::uint32_t> &at) {
    std::vector<Symbol> symbols;
    symbols.reserve(at.size());
    for (const std::uint32_t i : at)
        symbols.push_back(of[i]);
    return symbols;
}

} // namespace

std::vector<Match> CommonSubsequence(const std::vector<Symbol> &a, const std::vector<Symbol> &b) {
    const std::vector<std::uint32_t> aAt = Matchable(a, b), bAt = Matchable(b, a);
    const std::vector<Symbol> aKept = SymbolsAt(a, aAt), bKept = SymbolsAt(b, bAt);
    std::vector<Match> out;
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(aKept.size()), m = static_cast<std::ptrdiff_t>(bKept.size());
    // A diagonal of a part is at most as far from the part's own as the
    // part is long, and the backward search's diagonals are shifted by
    // the difference of the lengths.
    const std::ptrdiff_t reach = 2 * (n + m) + 4;
    Search s{aKept, bKept, {}, {}, reach, out};
    s.forward.assign(static_cast<std::size_t>(2 * reach + 1), 0);
    s.backward.assign(static_cast<std::size_t>(2 * reach + 1), 0);
    Compare(s, 0, n, 0, m);
    for (Match &match : out)
        match = {aAt[match.a], bAt[match.b]};
    return out;
}

Symbol SymbolOf(Interner &interner, std::string_view content) {
    const auto [at, added] = interner.numbers.emplace(content, static_cast<Symbol>(interner.numbers.size()));
    (void)added;
    return at->second;
}

} // namespace codeblame
