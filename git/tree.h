// SPDX-License-Identifier: MIT
// The entries of a tree object as cat-file gives its bytes: for each, its
// mode in octal, a blank, its name, NUL, then its object's id in binary
// (20 bytes in a SHA-1 repository, 32 in a SHA-256 one).
#ifndef GIT_TREE_H
#define GIT_TREE_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace git {

struct TreeEntry {
    std::string_view mode; // "100644", "40000" (a tree), "160000", ...
    std::string_view name;
    std::string id; // in hexadecimal
};

// The entries of a tree's bytes, whose ids are `idBytes` long; false where
// the bytes are not a tree's.
bool ReadTreeEntries(std::string_view bytes, std::size_t idBytes, std::vector<TreeEntry> &entries);

} // namespace git

#endif
