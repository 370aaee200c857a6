// SPDX-License-Identifier: MIT
// The punctuators of C++20 and of C17, digraphs among them, as they are
// spelled, and for each dialect the trie that the lexer walks to take the
// longest of them, derived from the list at compile time.
#ifndef TOKENS_PUNCTUATORS_H
#define TOKENS_PUNCTUATORS_H

#include "tokens/dialect.h"

#include <cstdint>
#include <string_view>

namespace tokens {

struct PunctuatorSpelling {
    std::string_view spelling;
    bool cxxOnly;
};

constexpr PunctuatorSpelling kPunctuators[] = {
    {"{", false},  {"}", false},  {"[", false},   {"]", false},  {"#", false},   {"##", false},  {"(", false},
    {")", false},  {"<:", false}, {":>", false},  {"<%", false}, {"%>", false},  {"%:", false},  {"%:%:", false},
    {";", false},  {":", false},  {"...", false}, {"?", false},  {"::", true},   {".", false},   {".*", true},
    {"->", false}, {"->*", true}, {"~", false},   {"!", false},  {"+", false},   {"-", false},   {"*", false},
    {"/", false},  {"%", false},  {"^", false},   {"&", false},  {"|", false},   {"=", false},   {"+=", false},
    {"-=", false}, {"*=", false}, {"/=", false},  {"%=", false}, {"^=", false},  {"&=", false},  {"|=", false},
    {"==", false}, {"!=", false}, {"<", false},   {">", false},  {"<=", false},  {">=", false},  {"<=>", true},
    {"&&", false}, {"||", false}, {"<<", false},  {">>", false}, {"<<=", false}, {">>=", false}, {"++", false},
    {"--", false}, {",", false},
};

// The index of a spelling in kPunctuators, or -1.
constexpr int PunctuatorIndex(std::string_view spelling) {
    for (std::size_t i = 0; i < std::size(kPunctuators); i++)
        if (kPunctuators[i].spelling == spelling)
            return static_cast<int>(i);
    return -1;
}

// A node of a trie is a prefix of some punctuator; node 0 is the empty
// one. `next[node][byte]` is the node one byte longer, or 0; `index[node]`
// the punctuator that the node spells, or -1.
struct PunctuatorTrie {
    static constexpr int kMostNodes = 64;
    std::uint8_t next[kMostNodes][256] = {};
    std::int8_t index[kMostNodes] = {};
    bool hasNext[kMostNodes] = {};
    int nodes = 1;
};

constexpr PunctuatorTrie BuildPunctuatorTrie(Dialect dialect) {
    PunctuatorTrie trie;
    for (int node = 0; node < PunctuatorTrie::kMostNodes; node++)
        trie.index[node] = -1;
    for (std::size_t i = 0; i < std::size(kPunctuators); i++) {
        if (kPunctuators[i].cxxOnly && dialect == Dialect::C)
            continue;
        int node = 0;
        for (char c : kPunctuators[i].spelling) {
            const auto byte = static_cast<unsigned char>(c);
            if (trie.next[node][byte] == 0) {
                trie.hasNext[node] = true;
                trie.next[node][byte] = static_cast<std::uint8_t>(trie.nodes++);
            }
            node = trie.next[node][byte];
        }
        trie.index[node] = static_cast<std::int8_t>(i);
    }
    return trie;
}

inline constexpr PunctuatorTrie kCxxPunctuators = BuildPunctuatorTrie(Dialect::Cxx);
inline constexpr PunctuatorTrie kCPunctuators = BuildPunctuatorTrie(Dialect::C);

constexpr const PunctuatorTrie &PunctuatorsOf(Dialect dialect) {
    return dialect == Dialect::C ? kCPunctuators : kCxxPunctuators;
}

// The punctuator that a trie takes for the longest start of `text`, or -1.
constexpr int LongestPunctuator(const PunctuatorTrie &trie, std::string_view text) {
    int node = 0, longest = -1;
    for (char c : text) {
        node = trie.next[node][static_cast<unsigned char>(c)];
        if (node == 0)
            break;
        if (trie.index[node] >= 0)
            longest = trie.index[node];
    }
    return longest;
}

static_assert(kCxxPunctuators.nodes <= PunctuatorTrie::kMostNodes, "the trie has room for every prefix");
static_assert(LongestPunctuator(kCxxPunctuators, "<=>") == PunctuatorIndex("<=>"), "the longest match");
static_assert(LongestPunctuator(kCPunctuators, "<=>") == PunctuatorIndex("<="), "no <=> in C");
static_assert(LongestPunctuator(kCPunctuators, "::") == PunctuatorIndex(":"), "no :: in C");
static_assert(LongestPunctuator(kCxxPunctuators, "..") == PunctuatorIndex("."), ".. is two tokens");
static_assert(LongestPunctuator(kCxxPunctuators, "%:%") == PunctuatorIndex("%:"), "%:% is no token");

} // namespace tokens

#endif
