// SPDX-License-Identifier: MIT
// What a changed path is, by its name and mode alone: a C or C++ file
// (by the endings that GCC and clang take as C or C++, and those that
// projects give their headers and template bodies), a formatter's
// settings, or something else; and whether git stores it as a file, a
// symlink or a submodule.
#ifndef REFORMATS_FILE_KINDS_H
#define REFORMATS_FILE_KINDS_H

#include <string_view>

namespace reformats {

bool IsCOrCxxName(std::string_view path);

// .clang-format and its kin, whatever folder they stand in.
bool IsFormatterSettings(std::string_view path);

enum class EntryKind { None, File, Symlink, Submodule, Other };

// What a tree entry of this mode is; "000000" is none (an added or deleted
// side).
EntryKind KindOfMode(std::string_view mode);

} // namespace reformats

#endif
