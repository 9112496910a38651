// The two sides of the midpoint split: the caller's pass, which posts each strip with the midpoint of its
// first row (processMidPoint), and the tasks that go on from there.
#pragma once

#include "jpeg/decoder/drivers/parallel_calls.h"

namespace korvo {

// Posts a job of the handle's table, with its splitJobStart, for an output of that width. A job that cannot
// be posted never succeeds.
KORVO_API void partialDecodeOnThread(DecInfo* info, int32_t width, int32_t job);

// The pool task of one job. It frees its argument, a ThreadParam.
KORVO_API void decodeSubTP(void* param);

// Would let two parts hand their state to each other. That is never enabled, and so it answers kDecodeFailed.
KORVO_API DecodeResult DRAVJ_LookUpOtherThread(DecoderInfo* decoder);

}  // namespace korvo
