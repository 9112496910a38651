// A small output request, as the BMP, WBMP and GIF decoders take it.
#pragma once

#include <vector>

#include "foundation/pixel_format.h"
#include "fuzz_input.h"

namespace korvo::fuzz {

struct StillRequest {
    explicit StillRequest(FuzzInput& input)
        : width(input.between(1, 80)),
          height(input.between(1, 80)),
          format(input.oneOf<PixelFormat>({KORVO_PIXEL_RGBA8888, KORVO_PIXEL_BGRA8888, KORVO_PIXEL_RGB565,
                                           KORVO_PIXEL_RGB888, KORVO_PIXEL_ARGB8888, KORVO_PIXEL_RGB565_ALPHA,
                                           KORVO_PIXEL_INDEX8, KORVO_PIXEL_GRAY8})),
          options(input.oneOf<uint32_t>(
              {KORVO_OPTION_FIT_CENTERED, KORVO_OPTION_STRETCH, KORVO_OPTION_FIT_TIGHT})) {
        options |= input.byte() & KORVO_OPTION_ROTATE_MASK;
    }

    // Exactly sized, so that a stray write shows.
    std::vector<uint8_t> buffer() const {
        const int pixelSize = format == KORVO_PIXEL_RGB565_ALPHA ? 3 : bytesPerPixel(format);
        return std::vector<uint8_t>(static_cast<size_t>(width) * height * pixelSize);
    }

    int32_t width;
    int32_t height;
    PixelFormat format;
    uint32_t options;
};

}  // namespace korvo::fuzz
