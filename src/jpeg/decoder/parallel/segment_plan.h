// How the segment-parallel decoder cuts a file up.
#pragma once

#include <cstdint>

namespace korvo {

// Larger for a large image with many bytes to the pixel, so that its lists stay of about one length.
uint32_t chooseMultiscanInterval(int64_t pixels, int32_t sourceSize);

// The caller decodes a head of the data, and segments of equal size follow it.
struct SegmentPlan {
    int count = 0;  // 0 when the file is too small to be worth cutting
    int32_t firstStart = 0;
    int32_t size = 0;
    int listCapacity = 0;

    int32_t startOf(int segment) const { return firstStart + segment * size; }
};

// `position` is that of the source once the header has been read.
SegmentPlan planSegments(uint32_t interval, int32_t position, int32_t sourceSize, int mcus);

}  // namespace korvo
