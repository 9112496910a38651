#include "dng/noise/median.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "simd/simd.h"

namespace korvo::dng {
namespace {

using simd::U8x16;

constexpr int kSide = 5;
constexpr int kReach = kSide / 2;
constexpr size_t kLanes = U8x16::kLanes;

using Five = std::array<U8x16, kSide>;

KORVO_INLINE void order(U8x16& low, U8x16& high) {
    const U8x16 smaller = min(low, high);
    high = max(low, high);
    low = smaller;
}

// Sorts each lane with nine comparisons. The compiler drops those whose results a caller does not use.
KORVO_INLINE Five sorted(U8x16 a, U8x16 b, U8x16 c, U8x16 d, U8x16 e) {
    order(a, b);
    order(d, e);
    order(c, e);
    order(c, d);
    order(a, d);
    order(a, c);
    order(b, e);
    order(b, d);
    order(b, c);
    return {a, b, c, d, e};
}

// Of five vectors that lie `step` bytes apart.
KORVO_INLINE Five sortedAt(const uint8_t* first, size_t step) {
    const auto at = [=](size_t i) { return simd::load(first + i * step); };
    return sorted(at(0), at(1), at(2), at(3), at(4));
}

// In a square whose rows and columns both ascend, the median is the middle one of the largest value just
// above the rising diagonal, the median on it and the smallest just below it.
KORVO_INLINE U8x16 medianOfSortedColumns(const uint8_t* ranks, size_t stride) {
    const auto row = [=](size_t rank) { return sortedAt(ranks + rank * stride, 1); };
    const Five r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3), r4 = row(4);
    U8x16 above = max(max(r0[3], r1[2]), max(r2[1], r3[0]));
    U8x16 below = min(min(r1[4], r2[3]), min(r3[2], r4[1]));
    order(above, below);
    return min(max(sorted(r0[4], r1[3], r2[2], r3[1], r4[0])[kReach], above), below);
}

}  // namespace

void medianOf5x5(const uint8_t* src, int width, int height, uint8_t* dst) {
    if (width < 1) return;
    const size_t count = width;
    // Whole vectors, with room for the repeated edges and for the last vector's neighbours.
    const size_t stride = (count + kLanes - 1) / kLanes * kLanes + kLanes;
    std::vector<uint8_t> window(kSide * stride);  // five padded rows, in no particular order
    std::vector<uint8_t> ranks(kSide * stride);   // the same with each column sorted
    std::vector<uint8_t> medians(stride);

    const auto enterWindow = [&](int y) {
        const uint8_t* row = src + std::clamp(y, 0, height - 1) * count;
        uint8_t* padded = &window[(y + kReach) % kSide * stride];
        std::fill_n(std::copy_n(row, count, std::fill_n(padded, kReach, row[0])), kReach, row[count - 1]);
    };
    for (int y = -kReach; y < kReach && height > 0; ++y) enterWindow(y);

    for (int y = 0; y < height; ++y) {
        enterWindow(y + kReach);
        // Five outputs share each sorted column.
        for (size_t x = 0; x < stride; x += kLanes) {
            const Five column = sortedAt(&window[x], stride);
            for (size_t rank = 0; rank < kSide; ++rank) simd::store(&ranks[rank * stride + x], column[rank]);
        }
        for (size_t x = 0; x < count; x += kLanes)
            simd::store(&medians[x], medianOfSortedColumns(&ranks[x], stride));
        std::copy_n(medians.begin(), count, dst + y * count);
    }
}

void insertion_sort(uint8_t* values, int count) {
    for (uint8_t* next = values; next < values + count; ++next) {
        std::rotate(std::upper_bound(values, next, *next), next, next + 1);
    }
}

}  // namespace korvo::dng
