// SPDX-License-Identifier: MIT
// A line of a list of commits such as .git-blame-ignore-revs, read as git
// reads it: what follows # is a comment, white space around the rest is
// trimmed, and a line left empty says nothing. What is left names a
// commit by its hash, whole or abbreviated (4 hex digits at least).
#ifndef GIT_IGNORE_REVS_H
#define GIT_IGNORE_REVS_H

#include <string_view>

namespace git {

enum class ListLineKind {
    Empty,    // blank, or a comment alone
    Hash,     // `name` is a hash, whole or abbreviated
    Invalid,  // `name` is what stands there, which names no commit by hash
};

struct ListLine {
    ListLineKind kind = ListLineKind::Empty;
    std::string_view name;  // into the line
};

// Abbreviations shorter than git's shortest are refused, and no hash is
// longer than SHA-256's.
constexpr std::size_t kShortestHash = 4;
constexpr std::size_t kLongestHash = 64;

ListLine ReadListLine(std::string_view line);

} // namespace git

#endif
