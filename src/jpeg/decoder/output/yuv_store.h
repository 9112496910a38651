#pragma once

#include "jpeg/decoder/output/row_store.h"

namespace korvo {

// Stores the row in a planar, semi-planar or YUYV format. Moves the chroma cursors on, but not `outPlane0`.
// False when the row lies above the buffer, and gave a chroma row alone.
bool storeYuvRow(DecoderInfo& decoder, PixelFormat format, const PixelRow& row);

}  // namespace korvo
