// Deciding whether, and how, one decode is spread over threads.
#pragma once

#include "jpeg/decoder/setup/output_geometry.h"

namespace korvo {

enum class Strategy {
    SingleThread,
    Midpoints,       // the caller skips through the data, and hands each strip over as it reaches it
    LargeMidpoints,  // the same, but the caller's pass is itself segment-parallel and decodes no strip
    RestartStrips,   // a thread for each quarter, which finds its start by the restart markers
    SixtyForty,      // two parts; the lower one first skips through the upper one's data
};

// What the choice depends on.
struct SplitFacts {
    Size image;
    Size output;
    int sampleSize;  // the caller's
    int components;
    Size mcu;  // in pixels
    int restartInterval;
    int64_t sourceSize;
    bool hasRegion;
};

struct SplitPlan {
    Strategy strategy = Strategy::SingleThread;
    int sampleSize = 1;

    // Of the two midpoint strategies
    int workers = 0;
    int jobs = 0;
    int rowsPerJob = 0;  // output rows
};

// For an unrotated sequential image in a format that can be split.
SplitPlan planSplit(const SplitFacts& facts);

// The power of two by which `output` is smaller than `image`, its sides rounded down or to nearest; 0 when
// there is none.
int exactReduction(Size image, Size output);

// The fewest pixel rows that hold whole MCU rows and whole restart intervals.
int restartAlignment(int imageWidth, Size mcu, int restartInterval);

// The reduction that a request suggests, at least `sampleSize`.
KORVO_API int getSampleSize(DecInfo* info, int32_t width, int32_t height, int32_t sampleSize);
// 1 when the request is the image reduced by a power of two, rounded down or to the nearest; else 0.
KORVO_API int checkOneToOne(DecInfo* info, int32_t width, int32_t height);

}  // namespace korvo
