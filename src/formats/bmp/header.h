// The headers, bit fields and colour table of a BMP file.
#pragma once

#include <korvo/bmp.h>

#include <cstdint>
#include <optional>

namespace korvo::formats::bmp {

// Fills the file's part of a zeroed state from its source. On failure the state may own a colour
// table.
bool parseHeaders(BMPDecoderInfo& state);

// What a region of the picture of the file in `source` needs to be sampled as its whole picture is.
struct StoredPicture {
    // Scaled down by adding four samples each quartered first, as files of 32 bits and run-length coded ones
    // are, rather than by the truncated mean of the four.
    bool quartered = false;
    // The image rows [firstHeld, endHeld), top row 0, whose stored rows the data hold whole. A scaled row
    // that takes a sample from any other row is opaque black, as the decoders leave it.
    int32_t firstHeld = 0, endHeld = 0;
};

// Nothing when the headers cannot be read.
std::optional<StoredPicture> storedPicture(InputIO& source);

// Bytes of a stored row, padding included.
inline uint64_t rowSize(const BMPDecoderInfo& state) {
    return (static_cast<uint64_t>(state.width) * state.bitsPerPixel + 31) / 32 * 4;
}

}  // namespace korvo::formats::bmp
