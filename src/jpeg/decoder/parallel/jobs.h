// The units of work of a split decode, and the thread bodies that do them.
#pragma once

#include "jpeg/decoder/decoder_info.h"

// One strip of the output.
struct RDJob {
    korvo::Rect strip;
    uint8_t* output;  // region job list: where the strip's first row goes
    MidPoint* start;  // midpoint split: where its data begins; null for the top of the image
    bool taken;
    bool succeeded;  // read once the workers have been joined
};

// The argument of a thread body, which must outlive the thread.
struct ThreadParam {
    DecInfo* info;  // the child to decode, or the handle that holds the jobs
    uint8_t* output;
    korvo::Rect part;
    int32_t sampleSize;
    int32_t number;  // of the part, the worker or the job
};

namespace korvo {

// Fills `param`: 1, or 0 when it, the handle or the output is null.
KORVO_API int set_parameter(ThreadParam* param, DecInfo* info, void* output, int32_t x, int32_t y,
                            int32_t width, int32_t height, int32_t sampleSize, int32_t number);

// Decode the child of a ThreadParam at its outputWidth x outputHeight, and leave the answer in its
// lastResult. The second also logs a failure.
KORVO_API void* decode_jpeg(void* param);
KORVO_API void* decode_jpeg2(void* param);

// Cuts a rectangle of packed pixels into strips, as the handle's job list: 1, or 0 when one strip holds it
// all or no list can be made.
KORVO_API int DRAVJ_MakeRDJobList(DecInfo* info, void* output, int32_t x, int32_t y, int32_t width,
                                  int32_t height);
// Takes the next job of that list, from any thread; null when none is left.
KORVO_API RDJob* DRAVJ_GetOneJob(DecInfo* info);
// Decodes jobs of the list until none is left, as regions of an image of outputWidth x outputHeight.
KORVO_API void* decode_jpeg_greedy(void* param);

// The MCU height of the handle's kept decoder in pixels, or -1.
KORVO_API int DRAVJ_GetMcuHeight(DecInfo* info);

// A child that writes `band` into the buffer of its parent's request for width x height; null on failure.
DecInfoPtr makePart(DecInfo& parent, const Rect& band, int sampleSize, int width, int height);

// The block that has a thread decode such a child.
ThreadParam paramFor(DecInfo& part, void* output, int number);

// Whether the strategies accept the pixel format.
bool isSplitFormat(PixelFormat format);

}  // namespace korvo
