// Turning stored samples into the pixels that libpng's transformations would give.
#pragma once

#include "formats/common/sampling.h"
#include "formats/png/image_header.h"

namespace korvo::formats::kpng {

// Expands `pixels` of an unfiltered row to `out`, `outStep` bytes apart, with straight alpha.
void expandPixels(const ImageHeader& header, bool bgr, const uint8_t* row, Range pixels, uint8_t* out,
                  size_t outStep);

}  // namespace korvo::formats::kpng
