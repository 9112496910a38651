// How large a BMP or GIF image comes out, and where it goes in the caller's buffer.
#pragma once

#include <cstdint>

#include "foundation/geometry.h"

namespace korvo::formats {

// Whether a buffer of this size has pixels, and the bytes of a row can be counted in 32 bits.
inline bool isOutputSize(Size size) { return !size.empty() && size.width <= INT32_MAX / 4; }

// An output request: the caller's buffer and the option flags that say how to fill it.
class Request {
public:
    Request(Size buffer, uint32_t options) : buffer_(buffer), options_(options) {}

    // Clockwise, 0 to 3.
    int quarterTurns() const;
    bool stretches() const;

    // The size of the decoded image before rotation.
    Size outputSize(Size image) const;

    // In pixels from the start of the buffer.
    struct Placement {
        int64_t start;  // of the image's top left pixel
        int32_t pixelStep;
        int32_t rowStep;
    };

    // Centres and rotates an image of the output size.
    Placement place(Size output) const;

private:
    Size turned(Size size) const;

    Size buffer_;
    uint32_t options_;
};

}  // namespace korvo::formats
