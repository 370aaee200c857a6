// SPDX-License-Identifier: MIT
// The longest common subsequence of two sequences of symbols, by Myers'
// O(ND) algorithm in linear space (the middle snake, as xdiff finds it):
// what two versions of a file keep, line by line or token by token. The
// symbols are numbers, equal where their elements are: the caller numbers
// lines or tokens by their content (Interner), so that no hash can make
// two different ones the same.
//
// Where the two differ so much that the search would cost more than a
// bound, it splits them where it has got to, as xdiff does, and goes on:
// the subsequence found is then long, if not the longest.
#ifndef CODE_BLAME_SEQUENCE_DIFF_H
#define CODE_BLAME_SEQUENCE_DIFF_H

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace codeblame {

using Symbol = std::uint32_t;

// A pair of positions, one in each sequence, whose symbols are kept.
struct Match {
    std::uint32_t a = 0, b = 0;
};

// The matches of a longest common subsequence of a and b, in order.
std::vector<Match> CommonSubsequence(const std::vector<Symbol> &a, const std::vector<Symbol> &b);

// Numbers for contents: the same content, the same number.
struct Interner {
    std::unordered_map<std::string_view, Symbol> numbers;
};

Symbol SymbolOf(Interner &interner, std::string_view content);

} // namespace codeblame

#endif
