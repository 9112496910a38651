// The size rules and the decode of the Kv calls, which the Java bindings share.
#pragma once

#include <korvo/kv_param.h>

#include <optional>

#include "bindings/convenience/front_end.h"
#include "formats/common/fit.h"
#include "foundation/pixel_format.h"

namespace korvo {

// Each side over the sample size (below 1 counts as 1), rounded to the nearest; none rounds to 0.
inline Size roundedSize(Size image, int32_t sampleSize) {
    return formats::sampledSize(image, sampleSize, formats::SideRounding::Nearest);
}

inline std::optional<size_t> bytesToDecode(PixelFormat format, Size size) {
    // Only the BMP decoder knows this format.
    if (format == KORVO_PIXEL_RGB565_ALPHA) return checkedProduct(size.width, size.height, 3);
    return pictureSize(format, size.width, size.height);
}

// KvDecodeImage. A caller that sized `out` itself gives that size, since a file may have changed after it was
// probed.
int decodeImage(const void* source, int size, void* out, std::optional<Size> outSize, PixelFormat format,
                KvDecodeParam& param);

}  // namespace korvo
