#pragma once

#include <cstdint>

#include "dng/container/stream.h"

namespace korvo::dng {

// A debugging aid: prints the XMP text that the stream stands at, up to `size` bytes or a zero byte, to
// standard output, with unprintable bytes in octal.
void printXMP(KorvoDngStream& stream, uint32_t size);

}  // namespace korvo::dng
