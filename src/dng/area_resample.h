// Resampling by area, for pictures that must keep their levels: each output pixel is the mean of the
// source it covers, with weights that add up to exactly one, rounded to the nearest level. A flat colour
// stays that colour at every scale, up or down.
#pragma once

#include <cstdint>

namespace korvo::dng {

// Packed rows of `channels` bytes a pixel; every size is positive. Raises the memory error when the
// working rows cannot be had.
void resampleByArea(const uint8_t* source, uint32_t sourceWidth, uint32_t sourceHeight, uint8_t* out,
                    uint32_t outWidth, uint32_t outHeight, uint32_t channels);

}  // namespace korvo::dng
