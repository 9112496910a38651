/*
 * Sizes the pieces in which worker threads pre-scan a JPEG: an interval, counted in stream blocks,
 * is chosen from the pixel count and file size, and the file is then cut into a head and equal
 * segments.
 */
#include "jpeg/decoder/parallel/segment_plan.h"

#include <korvo/jpeg_decode.h>

#include <algorithm>

#include "foundation/arithmetic.h"
#include "foundation/dec_info.h"

uint32_t kjpeg_get_multiscan_interval(const DecInfo* info) {
    return korvo::isListedDecInfo(info) ? info->multiscanInterval : 0;
}

void kjpeg_set_multiscan_interval(DecInfo* info, uint32_t interval) {
    if (korvo::isListedDecInfo(info)) info->multiscanInterval = interval;
}

namespace korvo {

uint32_t chooseMultiscanInterval(int64_t pixels, int32_t sourceSize) {
    constexpr int kSmallest = 12, kLargest = 64;
    constexpr int64_t kLargeImage = 8'000'000;
    constexpr double kMostPixelsPerByte = 6.2f;
    if (pixels < kLargeImage || sourceSize <= 0) return kSmallest;
    const double pixelsPerByte = static_cast<double>(pixels) / sourceSize;
    if (pixelsPerByte > kMostPixelsPerByte) return kSmallest;
    // At 2 pixels per byte this gives 716 KiB, and at the limit of 6.2 about 254 KiB, so it stays
    // positive.
    const auto segmentSize = static_cast<int>((936 - 110 * pixelsPerByte) * 1024);
    return std::clamp(segmentSize / KORVO_STREAM_BLOCK_SIZE - 2, kSmallest, kLargest);
}

SegmentPlan planSegments(uint32_t interval, int32_t position, int32_t sourceSize, int mcus) {
    constexpr int32_t kBlock = KORVO_STREAM_BLOCK_SIZE;
    constexpr int kLongestList = 70000;
    const auto intervalBytes = static_cast<int32_t>(interval) * kBlock;
    const int32_t headSize = intervalBytes + kBlock;
    const int32_t afterHead = std::max(sourceSize - position, headSize) - headSize;
    if (sourceSize < 4 * intervalBytes || afterHead <= intervalBytes / 2) return {};

    const int32_t size = intervalBytes + 2 * kBlock;
    // With an interval of 12 the head is 13 blocks and a segment 14. A file of 100 blocks read
    // from 0 leaves 87, which makes 7 segments, the last reaching past the end.
    return {.count = std::min(sourceSize / size, ceilDiv(afterHead, size)),
            .firstStart = position + headSize,
            .size = size,
            .listCapacity = std::min(mcus / 2, kLongestList)};
}

}  // namespace korvo
