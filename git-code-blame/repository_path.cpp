// SPDX-License-Identifier: MIT
#include "repository_path.h"

#include "git/process.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <string_view>
#include <vector>

namespace codeblame {
namespace {

// Takes each part of `path` onto `parts`: . stays, .. goes up a folder;
// false where it would go above the top.
bool TakeParts(std::string_view path, std::vector<std::string> &parts) {
    // Each pass cuts one part off the front; without a slash, the rest is the last part and the
    // emptied path ends the loop.
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Empty parts come from doubled slashes, and from the slash left at the front once the top
        // is cut off an absolute path.
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (parts.empty())
                return false;
            parts.pop_back();
            continue;
        }
        parts.emplace_back(part);
    }
    return true;
}

} // namespace

std::string RepositoryPath(const std::string &given, const std::string &prefix, const std::string &top) {
    // Prefix and given fill the same list, so .. in the second climbs out of the first: "src/lib/"
    // with "../a.c" gives "src/a.c".
    std::vector<std::string> parts;
    bool inside = true;
    if (!given.empty() && given[0] == '/') {
        const std::string &root = top;
        // The character after the root must be a slash, or /work/repo2 would pass as inside
        // /work/repo; a root of "/" already ends in one.
        inside = !root.empty() && given.compare(0, root.size(), root) == 0 &&
                 (given.size() == root.size() || given[root.size()] == '/' || root == "/");
        inside = inside && TakeParts(std::string_view(given).substr(root.size()), parts);
        if (!inside)
            throw git::Trouble("'" + given + "' is outside repository at '" + root + "'");
    } else if (!TakeParts(prefix, parts) || !TakeParts(given, parts)) {
        throw git::Trouble("'" + given + "' is outside the repository");
    }
    // Naming the top itself leaves no parts, and so an empty path.
    std::string path;
    for (const std::string &part : parts)
        path += (path.empty() ? "" : "/") + part;
    return path;
}

std::string FromCurrentFolder(const std::string &name) {
    if (name.empty() || name == "-" || name[0] == '/')
        return name;
    char here[PATH_MAX];
    if (getcwd(here, sizeof here) == nullptr)
        throw git::Trouble("cannot find the current folder: " + std::string(std::strerror(errno)));
    // Any . or .. in the name is kept.
    return std::string(here) + "/" + name;
}

} // namespace codeblame
