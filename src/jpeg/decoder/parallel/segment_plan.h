// How the segment-parallel decoder cuts a file up.
#pragma once

#include <cstdint>

namespace korvo {

// Larger for a large image with many bytes to the pixel, so that its lists stay of about one length.
uint32_t chooseMultiscanInterval(int64_t pixels, int32_t sourceSize);

}  // namespace korvo
