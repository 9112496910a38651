/*
 * Works out the decoded size and where its pixels go in the buffer. Sizes are fitted in the
 * image's own orientation, then turned to the buffer's for placing; offsets and steps count
 * pixels, not bytes.
 */
#include "formats/common/placement.h"

#include <korvo/constants.h>

#include "formats/common/fit.h"

namespace korvo::formats {

int Request::quarterTurns() const {
    return static_cast<int>((options_ & KORVO_OPTION_ROTATE_MASK) / KORVO_OPTION_ROTATE_90);
}

bool Request::stretches() const { return (options_ & KORVO_OPTION_SIZING_MASK) == KORVO_OPTION_STRETCH; }

Size Request::turned(Size size) const { return quarterTurns() % 2 == 0 ? size : size.transposed(); }

Size Request::outputSize(Size image) const {
    const Size box = turned(buffer_);
    return stretches() ? box : fitInside(image, box);
}

Request::Placement Request::place(Size output) const {
    const Size occupied = turned(output);
    const bool packed = (options_ & KORVO_OPTION_SIZING_MASK) == KORVO_OPTION_FIT_TIGHT;
    const Size canvas = packed ? occupied : buffer_;

    const int32_t stride = canvas.width;
    // An odd leftover puts the extra pixel on the right: a margin of 5 splits into 2 and 3.
    const int64_t left = (canvas.width - occupied.width) / 2;
    const int64_t right = left + occupied.width - 1;
    const int64_t top = int64_t{(canvas.height - occupied.height) / 2} * stride;
    const int64_t bottom = top + int64_t{occupied.height - 1} * stride;

    // Clockwise turns: a tight 3x2 output turned once occupies 2x3 and gives {1, 2, -1}, so its
    // first row runs down the right edge.
    switch (quarterTurns()) {
        case 0: return {top + left, 1, stride};
        case 1: return {top + right, stride, -1};
        case 2: return {bottom + right, -1, -stride};
        default: return {bottom + left, -stride, 1};
    }
}

}  // namespace korvo::formats
