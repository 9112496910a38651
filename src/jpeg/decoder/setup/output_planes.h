// Which part of the picture a decoder produces, and where in the caller's memory it goes.
#pragma once

#include "jpeg/decoder/setup/output_geometry.h"

namespace korvo {

// Building an index leaves the full-size image as the handle's region. That stands for the whole picture,
// whatever size is asked for later.
bool isRegionLeftByIndex(const DecInfo& handle, const FrameState& frame);

// Sets window, sourceWindow and firstIMcuRow from the geometry and the owner's region.
void chooseWindow(DecoderInfo& decoder);

// The size of the buffer that aimAtBuffer expects.
Size outputBufferSize(const DecoderInfo& decoder);

// Points the output cursors at the window's first pixel in `buffer`, and restarts nothing else. The buffer
// holds the canvas or, for a region, that region alone; the parts of a split share the buffer of their
// parent's request. A null buffer sets only the steps. False when no buffer could be that large.
bool aimAtBuffer(DecoderInfo& decoder, uint8_t* buffer);

// Unrotated cursors at pixel (x, y) of a buffer of the given size, which pictureSize must accept.
// Samples that two pixels share are those of the pair that holds the pixel.
OutputCursors cursorsAt(PixelFormat format, uint8_t* buffer, Size size, int x, int y);

}  // namespace korvo
