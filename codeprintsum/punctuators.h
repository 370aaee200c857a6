// SPDX-License-Identifier: MIT
// The punctuators of C and C++, digraphs among them, as they are spelled,
// and the trie that the token lexer walks to take the longest of them,
// derived from the list at compile time.
#ifndef CODEPRINTSUM_PUNCTUATORS_H
#define CODEPRINTSUM_PUNCTUATORS_H

#include <array>
#include <cstdint>
#include <string_view>

namespace codeprintsum {

constexpr std::string_view kPunctuators[] = {
    "{",  "}",   "[",  "]",  "#",  "##", "(",  ")",   "<:",  ":>",  "<%", "%>", "%:", "%:%:", ";",
    ":",  "...", "?",  "::", ".",  ".*", "->", "->*", "~",   "!",   "+",  "-",  "*",  "/",    "%",
    "^",  "&",   "|",  "=",  "+=", "-=", "*=", "/=",  "%=",  "^=",  "&=", "|=", "==", "!=",   "<",
    ">",  "<=",  ">=", "<=>", "&&", "||", "<<", ">>", "<<=", ">>=", "++", "--", ",",
};

// The longest punctuator, in bytes.
constexpr std::size_t kLongestPunctuator = 4;

// A node of the trie is a prefix of some punctuator; node 0 is the empty
// one. `next[node][byte]` is the node of the prefix one byte longer, or 0.
struct PunctuatorTrie {
    static constexpr int kMostNodes = 64;
    std::uint8_t next[kMostNodes][256] = {};
    bool isPunctuator[kMostNodes] = {};
    bool hasNext[kMostNodes] = {};
    int nodes = 1;
};

constexpr PunctuatorTrie BuildPunctuatorTrie() {
    PunctuatorTrie trie;
    for (std::string_view spelling : kPunctuators) {
        int node = 0;
        for (char c : spelling) {
            const auto byte = static_cast<unsigned char>(c);
            if (trie.next[node][byte] == 0) {
                trie.hasNext[node] = true;
                trie.next[node][byte] = static_cast<std::uint8_t>(trie.nodes++);
            }
            node = trie.next[node][byte];
        }
        trie.isPunctuator[node] = true;
    }
    return trie;
}

inline constexpr PunctuatorTrie kPunctuatorTrie = BuildPunctuatorTrie();
static_assert(kPunctuatorTrie.nodes <= PunctuatorTrie::kMostNodes, "the trie has room for every prefix");

// The node of a spelling, or -1 where it is no prefix of a punctuator.
constexpr int PunctuatorNode(std::string_view spelling) {
    int node = 0;
    for (char c : spelling) {
        node = kPunctuatorTrie.next[node][static_cast<unsigned char>(c)];
        if (node == 0)
            return -1;
    }
    return node;
}

static_assert(kPunctuatorTrie.isPunctuator[PunctuatorNode("<=>")], "the longest match takes <=>");
static_assert(!kPunctuatorTrie.isPunctuator[PunctuatorNode("..")], ".. is two tokens");
static_assert(!kPunctuatorTrie.isPunctuator[PunctuatorNode("%:%")], "%:% is no token");
static_assert(PunctuatorNode("<::") == -1, "<:: is decided by the byte after it");

} // namespace codeprintsum

#endif
