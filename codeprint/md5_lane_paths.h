// SPDX-License-Identifier: MIT
// The MD5 lane paths that this build compiles, one file each
// (md5_lanes_*.cpp); dispatch.cpp chooses among them.
#ifndef CODEPRINT_MD5_LANE_PATHS_H
#define CODEPRINT_MD5_LANE_PATHS_H

#include "codeprint/instruction_sets.h"
#include "codeprint/md5_lanes.h"

namespace codeprint {

// Four lanes of plain words, on any processor.
void CompressMd5LanesPortable(std::uint32_t state[4][kMostMd5Lanes], const unsigned char *const blocks[kMostMd5Lanes],
                              std::size_t count);

// One lane, lane 0, of plain words: for lanes too few to fill a path's.
void CompressMd5OneLane(std::uint32_t state[4][kMostMd5Lanes], const unsigned char *const blocks[kMostMd5Lanes],
                        std::size_t count);

#if defined(CODEPRINT_HAVE_SSE2)
void CompressMd5LanesSse2(std::uint32_t state[4][kMostMd5Lanes], const unsigned char *const blocks[kMostMd5Lanes],
                          std::size_t count);
#endif

#if defined(CODEPRINT_HAVE_NEON)
void CompressMd5LanesNeon(std::uint32_t state[4][kMostMd5Lanes], const unsigned char *const blocks[kMostMd5Lanes],
                          std::size_t count);
#endif

// Only for processors that have AVX2, which dispatch.cpp asks first.
#if defined(CODEPRINT_HAVE_AVX2)
void CompressMd5LanesAvx2(std::uint32_t state[4][kMostMd5Lanes], const unsigned char *const blocks[kMostMd5Lanes],
                          std::size_t count);

#endif

} // namespace codeprint

#endif
