// Undoing the five row filters (PNG, section 9).
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvo::formats::kpng {

// Whole vectors are read and written, so every row buffer needs this many bytes after its last one.
inline constexpr size_t kRowPadding = 16;

// Reconstructs the first `size` bytes of a row from its `filtered` bytes and the row `above`. `pixelSize`
// is in whole bytes, 1 to 8. False for an unknown filter.
bool unfilter(uint8_t filter, const uint8_t* filtered, const uint8_t* above, uint8_t* row, size_t size,
              size_t pixelSize);

}  // namespace korvo::formats::kpng
