// Cutting an image into horizontal strips that can be coded apart.
//
// A strip starts on an iMCU row, and so at a restart marker, where nothing of the rows above matters. The
// first strip writes the header and the last the end mark: joined in order, they are the stream of a single
// encode.
#pragma once

#include <korvo/jpeg_encode_advanced.h>

namespace korvo::encoder {

// Shorter images are not worth the threads.
inline constexpr int kMinRowsForThreads = 512;

// The height, in whole iMCU rows, at which `count` strips cover the image.
int stripHeightFor(int imageHeight, int count);

// The strip of at most `rows` rows that starts at `firstRow`, of an image in a known format.
RawInfo stripOf(const RawInfo& image, int firstRow, int rows);

}  // namespace korvo::encoder
