// MidpointInfo, the bytes in which Java keeps a handle's midpoints: a little-endian 32-bit count, then that
// many MidPoint records.
#pragma once

#include <korvo/jpeg_decode.h>

#include "foundation/byte_reader.h"

namespace korvo::jni {

// 0 when the bytes end before the count does.
int32_t storedMidpointCount(ByteSpan stored);

// Asks the handle's next whole decode to save `count` midpoints. False when a strip decode could not use that
// many, or they would not fit in `capacity` bytes.
bool requestMidpoints(DecInfo& info, int32_t count, size_t capacity);

// After that decode. A midpoint that was not saved is blank; without any, the count is left as it was.
void storeMidpoints(const DecInfo& info, std::span<uint8_t> stored);

// Gives the handle the stored midpoints, up to the first that is not of its image. False when memory runs
// out.
bool loadMidpoints(DecInfo& info, ByteSpan stored);

}  // namespace korvo::jni
