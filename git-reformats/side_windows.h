// SPDX-License-Identifier: MIT
// The two sides of a file read into units (tokens/units.h) where they
// differ, so that one changed token in a file of any size costs memory for
// that place alone: the bytes that both sides begin with, and those that
// both end with, are read but not kept, but for some lines about the
// difference, which the edits that formatters make may reach back into
// (an include block, a statement's head). The window ends where both
// readings stop clean, at the same place in the bytes that they end with:
// what follows is the same in both; where either does not, both sides are
// kept to their ends.
#ifndef REFORMATS_SIDE_WINDOWS_H
#define REFORMATS_SIDE_WINDOWS_H

#include "tokens/dialect.h"
#include "tokens/units.h"

#include <string_view>

namespace reformats {

void ReadDifferingUnits(std::string_view before, tokens::Dialect beforeDialect, std::string_view after,
                        tokens::Dialect afterDialect, bool words, tokens::Units &a, tokens::Units &b);

} // namespace reformats

#endif
