// SPDX-License-Identifier: MIT
// One version of the file being blamed: its bytes cut into lines, and its
// units (tokens/units.h: its tokens, and the words of its comments), each
// known by the lines that it stands on, which is what a line says.
#ifndef CODE_BLAME_FILE_VERSION_H
#define CODE_BLAME_FILE_VERSION_H

#include "tokens/dialect.h"
#include "tokens/units.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace codeblame {

struct Version {
    std::string bytes;
    std::vector<std::uint32_t> lineStarts;  // of each line, and the bytes' size after the last
    tokens::Units units;
    // For each line, the units that stand on it: those that start there,
    // and those that began on a line before and run on into it (a raw
    // string, a block comment's word split by a splice).
    std::vector<std::uint32_t> firstUnit;  // the first unit that starts on the line or after
};

// Reads a version of the file from its bytes; where `like` is given, a
// version read before, from what the two share (tokens::ReadUnitsLike).
void ReadVersion(std::string bytes, tokens::Dialect dialect, Version &version, const Version *like = nullptr);

inline std::size_t LineCount(const Version &v) { return v.lineStarts.size() - 1; }

// A line's text, its line end included.
inline std::string_view LineOf(const Version &v, std::size_t line) {
    return std::string_view(v.bytes).substr(v.lineStarts[line], v.lineStarts[line + 1] - v.lineStarts[line]);
}

// The units that start on a line: [first, last).
inline std::uint32_t UnitsFrom(const Version &v, std::size_t line) { return v.firstUnit[line]; }
inline std::uint32_t UnitsTo(const Version &v, std::size_t line) { return v.firstUnit[line + 1]; }

} // namespace codeblame

#endif
