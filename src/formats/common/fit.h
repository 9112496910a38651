// How large a decoded image comes out: from a sample size, or inside a box that it must fit.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

#include "formats/common/sampling.h"
#include "foundation/geometry.h"

namespace korvo::formats {

// How a side divided by the sample size is made whole.
enum class SideRounding { Down, Nearest };

// Each side of the image over the sample size, and at least 1 unless it was 0; a sample size below 1 counts
// as 1. Nearest rounds halves up.
constexpr Size sampledSize(Size image, int32_t sampleSize, SideRounding rounding) {
    if (sampleSize <= 1) return image;
    const auto side = [&](int32_t length) -> int32_t {
        const int64_t s = sampleSize;
        const int64_t divided =
            rounding == SideRounding::Down ? length / s : (2 * int64_t{length} + s) / (2 * s);
        return divided < 1 && length > 0 ? 1 : static_cast<int32_t>(divided);
    };
    return {side(image.width), side(image.height)};
}

// How far along a side of `length` image pixels the cells of a whole picture at the sample size reach: its
// side over the sample size rounded to nearest, and at least 1, cells of that many pixels, but no further
// than the image. A region writes no cell beyond it, so that every region is the crop of the whole picture.
constexpr uint32_t wholePictureReach(uint32_t length, uint32_t sampleSize) {
    if (sampleSize <= 1) return length;
    const uint64_t cells =
        std::max<uint64_t>((2 * uint64_t{length} + sampleSize) / (2 * uint64_t{sampleSize}), 1);
    return static_cast<uint32_t>(std::min<uint64_t>(cells * sampleSize, length));
}

// The cells that a sample size divides an image into for an output of this size (see gridLength), side by
// side. An image is never sampled on a grid smaller than itself.
inline Size sampleGrid(Size image, Size output, uint32_t sampleSize) {
    if (image.empty() || output.empty() || !output.fitsInside(image)) return output;
    const auto side = [&](int32_t source, int32_t length) {
        return static_cast<int32_t>(
            gridLength(static_cast<uint32_t>(source), static_cast<uint32_t>(length), sampleSize));
    };
    return {side(image.width, output.width), side(image.height, output.height)};
}

// The size of an image shrunk to fit inside a box of positive sides, keeping its shape; never enlarged, and
// never with a side of 0. A box of the image's own shape is filled, whichever way its sides were rounded.
constexpr Size fitInside(Size image, Size box) {
    if (image.fitsInside(box)) return image;
    // A side of the other over the image's shape, rounded down and up.
    const auto scaled = [](int32_t side, int32_t over, int32_t under) {
        const int64_t product = int64_t{side} * over;
        return std::pair<int64_t, int64_t>(product / under, (product + under - 1) / under);
    };
    const auto [heightDown, heightUp] = scaled(image.height, box.width, image.width);
    const auto [widthDown, widthUp] = scaled(image.width, box.height, image.height);
    const bool sameShape =
        box.height == heightDown || box.height == heightUp || box.width == widthDown || box.width == widthUp;
    if (sameShape && box.fitsInside(image)) return box;

    const auto atLeastOne = [](int64_t side) { return side < 1 ? 1 : static_cast<int32_t>(side); };
    if (image.width > box.width && heightDown <= box.height) return {box.width, atLeastOne(heightDown)};
    return {atLeastOne(widthDown), box.height};
}

}  // namespace korvo::formats
