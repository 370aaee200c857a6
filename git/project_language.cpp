// SPDX-License-Identifier: MIT
#include "git/project_language.h"

#include "git/file_kinds.h"
#include "git/tree.h"

#include <vector>

namespace git {
namespace {

// Past this many trees the answers kept are let go, so that memory stays
// bounded whatever the history; they are read again as needed.
constexpr std::size_t kMostTreesKept = 1 << 20;

bool IsTree(std::string_view mode) { return mode == "40000"; }
bool IsFile(std::string_view mode) { return mode.substr(0, 3) == "100"; }

} // namespace

bool TreeHoldsCxx(ProjectLanguage &known, git::ObjectReader &objects, const std::string &tree) {
    const auto found = known.holdsCxx.find(tree);
    if (found != known.holdsCxx.end())
        return found->second;
    std::string bytes;
    const git::ObjectHeader header = git::ReadWholeObject(objects, tree, bytes);
    std::vector<git::TreeEntry> entries;
    // A hexadecimal id is twice as long as the binary one in the tree.
    if (!header.found || header.type != "tree" || !git::ReadTreeEntries(bytes, tree.size() / 2, entries))
        throw git::Trouble("tree " + tree + " is missing or corrupt", git::TakeSaid(objects));
    bool holds = false;
    for (const git::TreeEntry &entry : entries)
        holds = holds || (IsFile(entry.mode) && SourceNameOf(entry.name) == SourceName::Cxx);
    std::vector<std::string> subtrees;
    for (const git::TreeEntry &entry : entries)
        if (IsTree(entry.mode))
            subtrees.push_back(entry.id);
    for (std::size_t i = 0; i < subtrees.size() && !holds; i++)
        holds = TreeHoldsCxx(known, objects, subtrees[i]);
    if (known.holdsCxx.size() >= kMostTreesKept)
        known.holdsCxx.clear();
    known.holdsCxx.emplace(tree, holds);
    return holds;
}

} // namespace git
