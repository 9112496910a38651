// The bilinear scaler as the rest of the layer sees it.
#pragma once

#include <korvo/imaging/transform.h>

#include "imaging/planes.h"

namespace korvo::imaging {

constexpr int kFractionBits = 12;
constexpr int kFractionOne = 1 << kFractionBits;

bool isBilinearFormat(int format);

// kv_bilinear, with a result: whether `dst` was written.
bool scaleBilinear(const uint8_t* src, uint8_t* dst, Size source, Size output, int format,
                   const KvTransformDesc* desc);

}  // namespace korvo::imaging
