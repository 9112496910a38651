#include "formats/common/placement.h"

#include <korvo/constants.h>

namespace korvo::formats {
namespace {

Size shrinkToFit(Size image, Size box) {
    if (image.fitsInside(box)) return image;

    const int64_t heightAtFullWidth = int64_t{image.height} * box.width / image.width;
    const int64_t widthAtFullHeight = int64_t{image.width} * box.height / image.height;

    // A box of the image's own shape is filled, although rounding makes one side fall short.
    const bool sameShape = heightAtFullWidth == box.height || widthAtFullHeight == box.width;
    if (sameShape && box.fitsInside(image)) return box;

    if (image.width > box.width && heightAtFullWidth <= box.height) {
        return {box.width, static_cast<int32_t>(heightAtFullWidth)};
    }
    return {static_cast<int32_t>(widthAtFullHeight), box.height};
}

}  // namespace

int Request::quarterTurns() const {
    return static_cast<int>((options_ & KORVO_OPTION_ROTATE_MASK) / KORVO_OPTION_ROTATE_90);
}

bool Request::stretches() const { return (options_ & KORVO_OPTION_SIZING_MASK) == KORVO_OPTION_STRETCH; }

Size Request::turned(Size size) const { return quarterTurns() % 2 == 0 ? size : size.transposed(); }

Size Request::outputSize(Size image) const {
    const Size box = turned(buffer_);
    return stretches() ? box : shrinkToFit(image, box);
}

Request::Placement Request::place(Size output) const {
    const Size occupied = turned(output);
    const bool packed = (options_ & KORVO_OPTION_SIZING_MASK) == KORVO_OPTION_FIT_TIGHT;
    const Size canvas = packed ? occupied : buffer_;

    const int32_t stride = canvas.width;
    const int64_t left = (canvas.width - occupied.width) / 2;
    const int64_t right = left + occupied.width - 1;
    const int64_t top = int64_t{(canvas.height - occupied.height) / 2} * stride;
    const int64_t bottom = top + int64_t{occupied.height - 1} * stride;

    switch (quarterTurns()) {
        case 0: return {top + left, 1, stride};
        case 1: return {top + right, stride, -1};
        case 2: return {bottom + right, -1, -stride};
        default: return {bottom + left, -stride, 1};
    }
}

}  // namespace korvo::formats
