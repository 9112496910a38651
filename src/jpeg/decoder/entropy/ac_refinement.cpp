#include "jpeg/decoder/entropy/ac_refinement.h"

namespace korvo {
namespace {

constexpr int kRows = 8;
constexpr int kRowPatterns = 256;

// For each row of a block and each set of its coefficients, their zig-zag positions as a mask.
constexpr auto kZigZagMasks = [] {
    std::array<std::array<uint64_t, kRowPatterns>, kRows> masks{};
    for (int position = 0; position <= kLastCoefficient; ++position) {
        const int row = kNaturalOrder[position] / 8;
        const int column = kNaturalOrder[position] % 8;
        for (int pattern = 0; pattern < kRowPatterns; ++pattern) {
            if (pattern >> column & 1) masks[row][pattern] |= uint64_t{1} << position;
        }
    }
    return masks;
}();

// For each byte, the numbers of its set bits, one to a byte from the lowest.
constexpr auto kSetBits = [] {
    std::array<uint64_t, kRowPatterns> lists{};
    for (int pattern = 0; pattern < kRowPatterns; ++pattern) {
        for (int bit = 7; bit >= 0; --bit) {
            if (pattern >> bit & 1) lists[pattern] = lists[pattern] << 8 | bit;
        }
    }
    return lists;
}();

// ARMv7 has no instruction for this.
constexpr auto kBitCounts = [] {
    std::array<uint8_t, kRowPatterns> counts{};
    for (unsigned pattern = 0; pattern < kRowPatterns; ++pattern) counts[pattern] = std::popcount(pattern);
    return counts;
}();

}  // namespace

uint64_t AcRefinement::nonZeroPositions(const Coef* block) {
    uint64_t positions = 0;
    for (int row = 0; row < kRows; row += 2) {
        // The narrowing would clamp a negative coefficient to zero.
        const auto flags = [&](int index) {
            return simd::as<int16_t>(
                simd::min(simd::as<uint16_t>(simd::load(block + 8 * index)), simd::splat<uint16_t>(1)));
        };
        const uint32_t pattern = simd::nonZeroLanes(simd::narrowToU8(flags(row), flags(row + 1)));
        positions |= kZigZagMasks[row][pattern & 0xFF] | kZigZagMasks[row + 1][pattern >> 8];
    }
    return positions;
}

int AcRefinement::listPositions(uint64_t positions, uint8_t* list) {
    constexpr uint64_t kEightToEachByte = 0x0808080808080808;
    int count = 0;
    for (int group = 0; group < kRows; ++group) {
        const auto pattern = static_cast<uint8_t>(positions >> 8 * group);
        storeUnaligned(list + count, kSetBits[pattern] + group * kEightToEachByte);
        count += kBitCounts[pattern];
    }
    return count;
}

}  // namespace korvo
