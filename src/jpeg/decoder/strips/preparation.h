#pragma once

#include "jpeg/decoder/setup/setup.h"

namespace korvo {

// Makes the handle's strip decoder from a stream that stands at the image and outlives the decoder, ending
// any strip decode before it. A request that holds no pixel succeeds, and leaves no decoder.
KORVO_API DecodeResult DRAVJ_DecodeImageIterInit(DecInfo* info, StreamContext* stream, OutputInfo* request);
// The same, answering 1 or 0.
KORVO_API int DRAVJ_JPEGDecIterInit(DecInfo* info, StreamContext* stream, void* output, uint32_t width,
                                    uint32_t height);

// ZIRUDEROR_AbortJPEGIter for a handle known to be alive, also one that is no longer listed because it is
// being released.
int abortJpegIter(DecInfo& info);

}  // namespace korvo
