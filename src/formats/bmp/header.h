// The headers, bit fields and colour table of a BMP file.
#pragma once

#include <korvo/bmp.h>

#include <cstdint>

namespace korvo::formats::bmp {

// Fills the file's part of a zeroed state from its source. On failure the state may own a colour
// table.
bool parseHeaders(BMPDecoderInfo& state);

// Whether the file in `source` is scaled down by adding four samples each quartered first, as files of 32
// bits and run-length coded ones are, rather than by the truncated mean of the four.
bool scalesByQuarters(InputIO& source);

// Bytes of a stored row, padding included.
inline uint64_t rowSize(const BMPDecoderInfo& state) {
    return (static_cast<uint64_t>(state.width) * state.bitsPerPixel + 31) / 32 * 4;
}

}  // namespace korvo::formats::bmp
