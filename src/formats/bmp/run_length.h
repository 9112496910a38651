// Run-length coded BMP images.
#pragma once

#include <korvo/bmp.h>

namespace korvo::formats::bmp {

// Decodes into the place that the state gives. Pixels that the data skip come out black.
bool decodeRunLength(const BMPDecoderInfo& state);

}  // namespace korvo::formats::bmp
