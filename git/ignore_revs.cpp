// SPDX-License-Identifier: MIT
#include "git/ignore_revs.h"

#include <algorithm>

namespace git {
namespace {

// git trims what isspace() calls white space, in the C locale.
bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

} // namespace

ListLine ReadListLine(std::string_view line) {
    line = line.substr(0, line.find('#'));
    while (!line.empty() && IsWhiteSpace(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && IsWhiteSpace(line.back()))
        line.remove_suffix(1);
    if (line.empty())
        return {};
    const bool hash = line.size() >= kShortestHash && line.size() <= kLongestHash &&
                      std::all_of(line.begin(), line.end(), IsHexDigit);
    return {hash ? ListLineKind::Hash : ListLineKind::Invalid, line};
}

} // namespace git
