// SPDX-License-Identifier: MIT
// What a changed path is, by its name and mode alone: a C or C++ file
// (by the endings that GCC and clang take as C, C++, Objective-C and
// Objective-C++, those that projects give their headers and template
// bodies, and header templates that a build fills in), a formatter's
// settings, or something else; and whether git stores it as a file, a
// symlink or a submodule.
#ifndef GIT_FILE_KINDS_H
#define GIT_FILE_KINDS_H

#include <string_view>

namespace git {

// How a file's name says that it is read.
enum class SourceName {
    None,   // no C or C++ ending
    C,      // .c, .i, .m
    Cxx,    // .cc, .cpp, .hpp, .mm, .hpp.in, ...
    Header, // .h, .h.in, .h.cmake: C in a C project, C++ in a C++ one
};

SourceName SourceNameOf(std::string_view path);

// Whether the last part of the path has no ending at all (C++'s standard
// headers, `vector`), which a project's attributes may mark as C++.
bool HasNoEnding(std::string_view path);

// .clang-format and its kin, whatever folder they stand in.
bool IsFormatterSettings(std::string_view path);

enum class EntryKind { None, File, Symlink, Submodule, Other };

// What a tree entry of this mode is; "000000" is none (an added or deleted
// side).
EntryKind KindOfMode(std::string_view mode);

} // namespace git

#endif
