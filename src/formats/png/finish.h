// Finishing decoded pixels: key colours become transparent, and colours are premultiplied by alpha.
#pragma once

#include "formats/png/image_header.h"

namespace korvo::formats::kpng {

class Finisher {
public:
    Finisher(const ImageHeader& header, bool bgr);

    void finish(uint8_t* pixels, size_t count) const;

    // For pixels fresh from the image, which need nothing when it is opaque.
    void finishDecoded(uint8_t* pixels, size_t count) const {
        if (!opaque_) finish(pixels, count);
    }

private:
    uint32_t key_;  // the colour bytes of a pixel; with alpha bits set, it matches nothing
    bool opaque_;
};

}  // namespace korvo::formats::kpng
