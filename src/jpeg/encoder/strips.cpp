/*
 * Computes strip heights and derives a strip's RawInfo from the whole image's.
 */
#include "jpeg/encoder/strips.h"

#include <algorithm>

#include "foundation/arithmetic.h"
#include "jpeg/encoder/setup.h"

namespace korvo::encoder {

int stripHeightFor(int imageHeight, int count) {
    // Rounding to the largest possible iMCU height suits every sampling.
    return roundUp(ceilDiv(imageHeight, count), kBlockSide * kMaxSampling);
}

RawInfo stripOf(const RawInfo& image, int firstRow, int rows) {
    RawInfo strip = image;
    // The last strip may be shorter: 64 rows from row 960 of 1000 give 40.
    strip.height = std::min(rows, image.height - firstRow);
    strip.partMode = 1;
    strip.notFirstPart = firstRow > 0;
    strip.notLastPart = firstRow + strip.height < image.height;
    strip.fullHeight = image.height;
    strip.firstRow = firstRow;
    strip.progressive = strip.optimise = strip.error = 0;

    const InputFormat& format = *findInputFormat(image.format);
    if (format.layout == Layout::Packed && strip.pixels && isEncodableSide(image.width)) {
        // Packed pixels move to the strip's first row; other layouts keep the image's pointer.
        strip.pixels += lumaStride(format, image.width) * firstRow;
    }
    return strip;
}

}  // namespace korvo::encoder
