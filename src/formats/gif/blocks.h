// Parsing the header of a GIF and the blocks between its images.
#pragma once

#include <korvo/gif.h>

namespace korvo::formats::gif {

// Reads the header and the global colour table from where the window stands.
bool readHeader(GIFDecoderInfo& state);

}  // namespace korvo::formats::gif
