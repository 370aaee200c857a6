// SPDX-License-Identifier: MIT
// What changed between two sides of a file whose tokens or comment words
// differ (tokens/units.h), in the terms of the edits that formatters
// make, each as the formatters make it and no wider:
//  - includes reordered within a block: a run of #include lines (and
//    their kin) with nothing between them but blank lines, each line with
//    the comment that ends it; never across a condition (#if) or another
//    line, nor a line lost or added, but for one that another line of the
//    block repeats, to its comment, which clang-format drops;
//  - using-declarations (using ns::name;) reordered within a block, the
//    same way, a repeated one dropped too; an alias declaration (using A
//    = B;), a using-directive (using namespace) or a using-enum is code;
//  - braces added or taken away around the single statement that is the
//    body of if, else, for, while, do or switch, and semicolons that
//    declare or do nothing added or taken away (after a function's body,
//    a namespace's, or another such semicolon), in code and in #define
//    bodies alike: both sides are read as if every such body were braced
//    and no such semicolon stood, so a brace or a semicolon that moves a
//    statement into or out of a body is code changed;
//  - the comments that clang-format writes after the brace that closes a
//    namespace (// namespace name, // end of namespace name), added,
//    taken away or renamed; a side read as C has no namespaces (there,
//    namespace is a name: int namespace;).
// Whatever these leave is code changed (tokens) or comments changed
// (words), first at the unit where the two sides part.
#ifndef EDITS_FORMATTER_EDITS_H
#define EDITS_FORMATTER_EDITS_H

#include "tokens/units.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace edits {

// Kinds of edit, as bits: the formatters' edits, which --allow lets
// through, and comments, which it may let through too.
using Edits = unsigned;
constexpr Edits kIncludes = 1;
constexpr Edits kUsings = 2;
constexpr Edits kBraces = 4;
constexpr Edits kNamespaceComments = 8;
constexpr Edits kComments = 16;
constexpr Edits kFormatterEdits = kIncludes | kUsings | kBraces | kNamespaceComments;

struct Comparison {
    Edits made = 0;                              // the formatters' edits found
    bool codeChanged = false;                    // tokens that the formatters' edits do not explain
    std::uint32_t codeBefore = 0, codeAfter = 0; // the lines where they first part
    bool commentsChanged = false;                // the same of comments' words
    std::uint32_t commentsBefore = 0, commentsAfter = 0;
};

// Compares the two sides; comments' words only where `compareWords`.
Comparison CompareSides(const tokens::Units &before, const tokens::Units &after, bool compareWords);

// "includes reordered", "braces or semicolons only", ..., joined by ", ".
std::string DescribeEdits(Edits edits);

// Whether a token is one of the braces and semicolons that formatters add
// and take away ({, }, ;, and the digraphs <% and %>).
bool IsFormatterPunctuation(std::string_view token);

// Whether a comment's words are one that clang-format writes or mends
// after a namespace's closing brace: "namespace", or "end namespace",
// "end of namespace", "anonymous namespace", and the namespace's name
// (qualified or not, with a full stop or not).
bool IsNamespaceComment(const std::vector<std::string_view> &words);

} // namespace edits

#endif
