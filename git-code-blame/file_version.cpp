// SPDX-License-Identifier: MIT
#include "file_version.h"

#include <utility>

namespace codeblame {

void ReadVersion(std::string bytes, tokens::Dialect dialect, Version &v, const Version *like) {
    v.bytes = std::move(bytes);
    v.lineStarts.clear();
    v.lineStarts.push_back(0);
    // A line feed that ends the bytes opens no further line: "a\nb\n" gives the starts 0 and 2,
    // then the size 4.
    for (std::size_t at = 0; at < v.bytes.size(); at++)
        if (v.bytes[at] == '\n' && at + 1 < v.bytes.size())
            v.lineStarts.push_back(static_cast<std::uint32_t>(at + 1));
    // Empty bytes have no line, so the size 0 alone is left and LineCount gives 0.
    if (v.bytes.empty())
        v.lineStarts.clear();
    v.lineStarts.push_back(static_cast<std::uint32_t>(v.bytes.size()));
    if (like != nullptr)
        tokens::ReadUnitsLike(v.bytes, dialect, true, like->bytes, like->units, v.units);
    else
        tokens::ReadUnitsNoting(v.bytes, dialect, true, v.units);
    // Units come in the order of their lines.
    const std::size_t lines = LineCount(v);
    v.firstUnit.assign(lines + 1, 0);
    std::size_t unit = 0;
    // Units number lines from 1, `line` from 0, hence the + 1. The round past the last line fills
    // the entry that UnitsTo reads for it.
    for (std::size_t line = 0; line <= lines; line++) {
        while (unit < v.units.units.size() && v.units.units[unit].line < line + 1)
            unit++;
        v.firstUnit[line] = static_cast<std::uint32_t>(unit);
    }
}

} // namespace codeblame
