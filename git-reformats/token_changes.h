// SPDX-License-Identifier: MIT
// What changed between two sides of a file whose tokens differ, in the
// terms of the edits that formatters make:
//  - includes reordered: the same #include lines, each where one stood,
//    in another order;
//  - using-declarations reordered: the same for using-declarations (and
//    using-directives), each from `using` to its `;`;
//  - braces or semicolons only: equal once every {, } and ; is set aside;
// or none of these, which then finds the first token that differs.
#ifndef REFORMATS_TOKEN_CHANGES_H
#define REFORMATS_TOKEN_CHANGES_H

#include "token_lines.h"

#include <cstdint>
#include <string>

namespace reformats {

// Kinds of formatters' edits, as bits: what --allow lets through.
using Edits = unsigned;
constexpr Edits kIncludes = 1;
constexpr Edits kUsings = 2;
constexpr Edits kBraces = 4;
constexpr Edits kAllEdits = kIncludes | kUsings | kBraces;

// Whether the two sides are the same once the edits in `allowed` are set
// aside.
bool SameBut(const TokenLines &before, const TokenLines &after, Edits allowed);

struct TokenChange {
    bool formatterEdits = false;  // the sides differ by `edits` alone
    Edits edits = 0;              // the fewest kinds of edit that explain it
    std::uint64_t lineBefore = 0, lineAfter = 0;  // otherwise: the first token that differs
};

TokenChange CompareTokens(const TokenLines &before, const TokenLines &after);

// "includes reordered", "braces or semicolons only", ..., joined by ", ".
std::string DescribeEdits(Edits edits);

} // namespace reformats

#endif
