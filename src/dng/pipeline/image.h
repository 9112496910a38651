// The image that one stage of the pipeline hands to the next.
#pragma once

#include <cstdint>
#include <memory>

#include "dng/pipeline/pixel_buffer.h"

namespace korvo::dng {

// Owns interleaved samples in packed rows. New memory is not cleared: its maker writes every sample.
class KorvoDngImage {
public:
    // An empty rectangle, no planes or a type without a size raise the bad-format error.
    KorvoDngImage(const KorvoDngRect& imageBounds, uint32_t planeCount, uint32_t type);

    uint32_t getPixelSize() const { return TagTypeSize(pixelType); }
    void swapDngImage(KorvoDngImage& other) noexcept;

    // Copies the samples of `src`, which has the image's pixel size, that lie inside the image.
    void putBuffer(const KorvoDngPixelBuffer& src);
    // The same for a buffer whose area is known to lie inside the bounds.
    void doPutBuffer(const KorvoDngPixelBuffer& src);

    // A new image, at the origin, of the samples in `area`. It is the bad-format error if any are outside.
    std::unique_ptr<KorvoDngImage> copyOf(const KorvoDngRect& area) const;
    // Keeps only the samples in `trim`, and moves them to the origin.
    void doTrim(const KorvoDngRect& trim);

    KorvoDngRect bounds;
    uint32_t planes;
    uint32_t pixelType;
    KorvoDngPixelBuffer view;

private:
    void copyIn(const KorvoDngPixelBuffer& src, const KorvoDngRect& area);

    std::unique_ptr<uint8_t[]> memory_;
};

inline std::unique_ptr<KorvoDngImage> makeDngImage(const KorvoDngRect& bounds, uint32_t planes,
                                                   uint32_t pixelType) {
    return std::make_unique<KorvoDngImage>(bounds, planes, pixelType);
}

}  // namespace korvo::dng
