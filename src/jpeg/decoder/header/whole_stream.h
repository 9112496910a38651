// A JPEG stream held whole in memory, for decoders that go back and forth in it.
#pragma once

#include "jpeg/decoder/decoder_info.h"

namespace korvo {

// Turns a callback source into memory that its handle owns. The cursor keeps its place. Other sources are
// left alone. False when memory runs out or the stream cannot rewind after all.
bool loadWholeStream(DecoderInfo& decoder);

}  // namespace korvo
