// Medians of bytes.
#pragma once

#include <cstdint>

namespace korvo::dng {

// The median of the 5 x 5 square around each sample of a plane of packed rows, whose edges count as repeated
// outward. The planes must not overlap.
void medianOf5x5(const uint8_t* src, int width, int height, uint8_t* dst);

// Ascending.
void insertion_sort(uint8_t* values, int count);

}  // namespace korvo::dng
