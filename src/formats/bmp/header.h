// The headers, bit fields and colour table of a BMP file.
#pragma once

#include <korvo/bmp.h>

#include <cstdint>

namespace korvo::formats::bmp {

// Fills the file's part of a zeroed state from its source. On failure the state may own a colour
// table.
bool parseHeaders(BMPDecoderInfo& state);

// The bits per pixel that the headers of the file in `source` give, or 0 when they are refused.
int storedDepth(InputIO& source);

// Bytes of a stored row, padding included.
inline uint64_t rowSize(const BMPDecoderInfo& state) {
    return (static_cast<uint64_t>(state.width) * state.bitsPerPixel + 31) / 32 * 4;
}

}  // namespace korvo::formats::bmp
