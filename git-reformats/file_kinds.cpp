// SPDX-License-Identifier: MIT
#include "file_kinds.h"

#include <algorithm>
#include <iterator>

namespace reformats {
namespace {

// C: .c, and .i (preprocessed); C++: the rest. Upper-case .C, .H and
// .CPP are C++ by GCC's rules.
constexpr std::string_view kSourceEndings[] = {
    "c",   "i",  "h",   "H",   "hh",  "hp",  "hpp", "HPP", "hxx", "h++", "C",    "cc",  "cp",
    "cpp", "CPP", "cxx", "c++", "ii",  "tcc", "inl", "ipp", "ixx", "tpp", "cppm", "mpp",
};

constexpr std::string_view kFormatterSettings[] = {
    ".clang-format", "_clang-format", ".clang-format-ignore", ".editorconfig", ".astylerc", "uncrustify.cfg",
    ".indent.pro",
};

std::string_view BaseName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

bool IsCOrCxxName(std::string_view path) {
    const std::string_view name = BaseName(path);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return false;
    const std::string_view ending = name.substr(dot + 1);
    return std::find(std::begin(kSourceEndings), std::end(kSourceEndings), ending) != std::end(kSourceEndings);
}

bool IsFormatterSettings(std::string_view path) {
    const std::string_view name = BaseName(path);
    return std::find(std::begin(kFormatterSettings), std::end(kFormatterSettings), name) !=
           std::end(kFormatterSettings);
}

// Git stores a regular file as 100644 or 100755 (and, in old trees,
// 100664), a symlink as 120000 and a submodule (a commit) as 160000.
EntryKind KindOfMode(std::string_view mode) {
    if (mode == "000000")
        return EntryKind::None;
    if (mode.substr(0, 3) == "100")
        return EntryKind::File;
    if (mode == "120000")
        return EntryKind::Symlink;
    if (mode == "160000")
        return EntryKind::Submodule;
    return EntryKind::Other;
}

} // namespace reformats
