// SPDX-License-Identifier: MIT
#include "ignored_commits.h"

#include "git/ignore_revs.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace codeblame {
namespace {

// Adds one list's commits to `ids`, on top of what earlier lists left there. The first bad line
// throws, so no name after it is read.
void ReadList(const ListFile &file, std::size_t digits, git::ObjectReader &objects, std::set<std::string> &ids) {
    std::ifstream list(file.path, std::ios::binary);
    if (!list)
        throw git::Trouble("could not open object name list: " + file.given);
    std::string line;
    while (std::getline(list, line)) {
        const git::ListLine entry = git::ReadListLine(line, digits);
        if (entry.kind == git::ListLineKind::Empty)
            continue;
        if (entry.kind != git::ListLineKind::FullName)
            throw git::Trouble("invalid object name: " + entry.text);
        // The suffix peels an annotated tag to the commit it points at, so `ids` holds only
        // commits' own ids.
        const git::ObjectHeader commit = git::LookUpObject(objects, entry.text + "^{commit}");
        if (commit.found)
            ids.insert(commit.id);
    }
    // getline stops the loop alike at the end and on a failed read; only bad() tells a list cut
    // short from a finished one.
    if (list.bad())
        throw git::Trouble("could not read object name list: " + file.given + ": " + std::strerror(errno));
}

} // namespace

std::set<std::string> ReadIgnoredCommits(const std::vector<ListFile> &files, const std::vector<std::string> &revs,
                                         std::size_t digits, git::ObjectReader &objects) {
    std::set<std::string> ids;
    for (const ListFile &file : files) {
        // Given lists A, an empty name, then B, only B's commits stay. The revisions below are
        // added after every list, so no empty name drops them.
        if (file.path.empty())
            ids.clear();
        else
            ReadList(file, digits, objects, ids);
    }
    for (const std::string &rev : revs) {
        const git::ObjectHeader commit = git::LookUpObject(objects, rev + "^{commit}");
        if (!commit.found)
            throw git::Trouble("cannot find revision " + rev + " to ignore");
        ids.insert(commit.id);
    }
    return ids;
}

} // namespace codeblame
