#pragma once

#include "jpeg/decoder/output/row_store.h"

namespace korvo {

// Stores the row in a planar, semi-planar or YUYV format. Moves the chroma cursors on, but not `outPlane0`.
void storeYuvRow(DecoderInfo& decoder, PixelFormat format, const PixelRow& row);

}  // namespace korvo
