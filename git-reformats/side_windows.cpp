// SPDX-License-Identifier: MIT
#include "side_windows.h"

#include <algorithm>
#include <cstdint>

namespace reformats {
namespace {

// What is kept before the first differing byte, and after the last.
constexpr std::size_t kContextBefore = 256 * 1024;
constexpr std::size_t kContextAfter = 64 * 1024;

// The start of the line that holds the byte at `at`.
std::size_t LineStartAtOrBefore(std::string_view text, std::size_t at) {
    at = std::min(at, text.size());
    const std::size_t end = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
    return end == std::string_view::npos ? 0 : end + 1;
}

// The first line start at `at` or after; the text's size where none.
std::size_t LineStartAtOrAfter(std::string_view text, std::size_t at) {
    if (at == 0 || at >= text.size())
        return std::min(at, text.size());
    if (text[at - 1] == '\n')
        return at;
    const std::size_t end = text.find('\n', at);
    return end == std::string_view::npos ? text.size() : end + 1;
}

std::size_t CommonPrefix(std::string_view a, std::string_view b) {
    const auto parting =
        std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(std::min(a.size(), b.size())), b.begin());
    return static_cast<std::size_t>(parting.first - a.begin());
}

std::size_t CommonSuffix(std::string_view a, std::string_view b, std::size_t most) {
    std::size_t n = 0;
    while (n < most && a[a.size() - 1 - n] == b[b.size() - 1 - n])
        n++;
    return n;
}

} // namespace

void ReadDifferingUnits(std::string_view before, tokens::Dialect beforeDialect, std::string_view after,
                        tokens::Dialect afterDialect, bool words, tokens::Units &a, tokens::Units &b) {
    tokens::UnitWindow wa, wb;
    // Read in two dialects, even the same bytes need not give the same
    // units: both are read whole.
    if (beforeDialect == afterDialect) {
        const std::size_t prefix = CommonPrefix(before, after);
        const std::size_t from = LineStartAtOrBefore(before, prefix);
        wa.keepFrom = wb.keepFrom = LineStartAtOrBefore(before, from > kContextBefore ? from - kContextBefore : 0);
        const std::size_t suffix = CommonSuffix(before, after, std::min(before.size(), after.size()) - prefix);
        // The same place in both: a line start in the bytes that both end
        // with, some lines into them.
        const std::size_t tail = LineStartAtOrAfter(before, before.size() - suffix + std::min(suffix, kContextAfter));
        const std::size_t fromEnd = before.size() - tail;
        if (fromEnd > 0 && fromEnd < suffix) {
            wa.keepTo = tail;
            wb.keepTo = after.size() - fromEnd;
        }
    }
    tokens::ReadUnits(before, beforeDialect, words, a, wa);
    tokens::ReadUnits(after, afterDialect, words, b, wb);
    if (wa.keepTo == SIZE_MAX || (a.stoppedClean && b.stoppedClean))
        return;
    wa.keepTo = wb.keepTo = SIZE_MAX;
    tokens::ReadUnits(before, beforeDialect, words, a, wa);
    tokens::ReadUnits(after, afterDialect, words, b, wb);
}

} // namespace reformats
