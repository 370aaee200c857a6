// SPDX-License-Identifier: MIT
#include "git/file_kinds.h"

#include <algorithm>
#include <iterator>

namespace git {
namespace {

struct Ending {
    std::string_view ending; // what the name ends with, its dot included
    SourceName kind;
};

// C: .c, .i (preprocessed) and .m (Objective-C); C++ by GCC's rules the
// rest, upper-case .C, .H, .M and .CPP among them, and Objective-C++'s
// .mm; .h is either. Header templates that a build fills in (config.h.in)
// are read as the header that they become. Longest first, so that
// .hpp.in is not taken for .in's.
constexpr Ending kEndings[] = {
    {".hpp.in", SourceName::Cxx},  {".h.cmake", SourceName::Header},
    {".h.in", SourceName::Header}, {".cppm", SourceName::Cxx},
    {".c++", SourceName::Cxx},     {".cpp", SourceName::Cxx},
    {".CPP", SourceName::Cxx},     {".cxx", SourceName::Cxx},
    {".hpp", SourceName::Cxx},     {".HPP", SourceName::Cxx},
    {".hxx", SourceName::Cxx},     {".h++", SourceName::Cxx},
    {".tcc", SourceName::Cxx},     {".inl", SourceName::Cxx},
    {".ipp", SourceName::Cxx},     {".ixx", SourceName::Cxx},
    {".tpp", SourceName::Cxx},     {".mpp", SourceName::Cxx},
    {".cc", SourceName::Cxx},      {".cp", SourceName::Cxx},
    {".hh", SourceName::Cxx},      {".hp", SourceName::Cxx},
    {".ii", SourceName::Cxx},      {".mm", SourceName::Cxx},
    {".C", SourceName::Cxx},       {".H", SourceName::Cxx},
    {".M", SourceName::Cxx},       {".c", SourceName::C},
    {".i", SourceName::C},         {".m", SourceName::C},
    {".h", SourceName::Header},
};

// The names under which projects keep the settings of clang-format,
// astyle, uncrustify and indent, and of editors that lay code out.
constexpr std::string_view kFormatterSettings[] = {
    ".clang-format",     "_clang-format",      ".clang-format-ignore",
    ".clang-format.yml", ".clang-format.yaml", ".astylerc",
    "_astylerc",         "astylerc",           "astyle.cfg",
    "astyle.conf",       "astyle.options",     ".astyle",
    "uncrustify.cfg",    ".uncrustify.cfg",    ".uncrustify",
    "uncrustify.conf",   ".uncrustifyrc",      "uncrustify.ini",
    ".indent.pro",       "indent.pro",         ".editorconfig",
    ".dir-locals.el",
};

std::string_view BaseName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool EndsWith(std::string_view name, std::string_view ending) {
    return name.size() > ending.size() && name.substr(name.size() - ending.size()) == ending;
}

} // namespace

SourceName SourceNameOf(std::string_view path) {
    const std::string_view name = BaseName(path);
    for (const Ending &e : kEndings)
        if (EndsWith(name, e.ending))
            return e.kind;
    return SourceName::None;
}

bool HasNoEnding(std::string_view path) {
    const std::string_view name = BaseName(path);
    return !name.empty() && name.find('.') == std::string_view::npos;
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

} // namespace git
