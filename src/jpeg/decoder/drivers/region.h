// What every region call settles before it decodes.
#pragma once

#include <optional>

#include "foundation/dec_info.h"
#include "foundation/geometry.h"

namespace korvo {

// Turns the child by its image's EXIF orientation where its options ask for that, and reads the size that the
// caller gave. The image's sides over the sample size, rounded down or to nearest, name the whole reduced
// picture, as do those sides exchanged when the child turns by a quarter. Any other size is a canvas, but one
// that a quarter turn would leave ambiguous is refused, with the error set. Answers the canvas as a decode of
// the child takes it, which is after the turn.
std::optional<Size> settleRegion(DecInfo& child, Size wholePicture);

// The turn that a region of `info` in `format` receives, read through a child so that the handle, which other
// threads may be decoding, is left as it is; nothing when no child can be made.
std::optional<uint32_t> regionTurn(DecInfo& info, PixelFormat format);

// Where `rect` of a picture of that size lies once the picture is turned.
Rect turnedWithin(const Rect& rect, Size picture, uint32_t rotation);

}  // namespace korvo
