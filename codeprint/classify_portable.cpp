// SPDX-License-Identifier: MIT
// The classifier for any processor: one table look-up per byte.
#include "codeprint/classify.h"

namespace codeprint {

namespace {

// The index in kSteering of each byte value, or -1 for every other byte.
struct SteeringIndex {
    signed char of[256];
};

constexpr SteeringIndex MakeSteeringIndex() {
    SteeringIndex index{};
    for (int b = 0; b < 256; b++)
        index.of[b] = -1;
    for (int j = 0; j < kSteering.count; j++)
        index.of[kSteering.byte[j]] = static_cast<signed char>(j);
    return index;
}
constexpr SteeringIndex kSteeringIndex = MakeSteeringIndex();

} // namespace

void ClassifyPortable(const unsigned char *in, BlockBytes &block) {
    for (std::uint64_t &mask : block.steering)
        mask = 0;
    block.others = 0;
    for (std::size_t i = 0; i < kBlock; i++) {
        const int j = kSteeringIndex.of[in[i]];
        std::uint64_t &mask = j < 0 ? block.others : block.steering[j];
        mask |= std::uint64_t{1} << i;
    }
}

} // namespace codeprint
