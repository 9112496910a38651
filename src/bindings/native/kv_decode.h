// The size rule of the Kv calls, which the Java bindings share.
#pragma once

#include <algorithm>
#include <cmath>

#include "bindings/convenience/front_end.h"

namespace korvo {

// Each side over the sample size (below 1 counts as 1), rounded to the nearest in single precision.
inline Size roundedSize(Size image, int32_t sampleSize) {
    const auto side = [&](int32_t length) {
        return static_cast<int32_t>(
            std::llroundf(static_cast<float>(length) / static_cast<float>(std::max(sampleSize, 1))));
    };
    return {side(image.width), side(image.height)};
}

}  // namespace korvo
