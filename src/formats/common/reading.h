// Whole reads from an input source, whose callbacks may deliver a little at a time.
#pragma once

#include <korvo/source.h>

namespace korvo::formats {

bool seekTo(InputIO& source, uint64_t offset);

// Reads up to `count` bytes, fewer only at the end of the data, and returns how many.
size_t readUpTo(InputIO& source, uint8_t* destination, size_t count);

// The same from a given offset of the source.
size_t readAt(InputIO& source, uint64_t offset, uint8_t* destination, size_t count);

}  // namespace korvo::formats
