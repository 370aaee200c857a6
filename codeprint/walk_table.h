// SPDX-License-Identifier: MIT
// The automaton run the plain way: one table step for each input byte, then
// one for the end of input. This is the definition of the normalization;
// Normalize gets the same text faster, through runs worked out from the
// table, and the tests and the fuzz target hold it to this walk.
#ifndef CODEPRINT_WALK_TABLE_H
#define CODEPRINT_WALK_TABLE_H

#include <cstddef>
#include <string>

namespace codeprint {

// The normalized text of the n bytes at `in`, taken as a whole input.
std::string WalkTable(const unsigned char *in, std::size_t n);

} // namespace codeprint

#endif
