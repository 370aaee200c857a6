// SPDX-License-Identifier: MIT
// Counting bits of the 64-bit masks in which the block normalizer keeps the
// positions of a block's bytes (bit i for byte i).
#ifndef CODEPRINT_BITS_H
#define CODEPRINT_BITS_H

#include <cstddef>
#include <cstdint>

namespace codeprint {

inline std::size_t CountTrailingOnes(std::uint64_t bits) {
    return ~bits == 0 ? 64 : static_cast<std::size_t>(__builtin_ctzll(~bits));
}

inline std::size_t CountLeadingOnes(std::uint64_t bits) {
    return ~bits == 0 ? 64 : static_cast<std::size_t>(__builtin_clzll(~bits));
}

} // namespace codeprint

#endif
