// Midpoints: the state of a sequential decode at the top of an iMCU row, where another decoder can resume.
#pragma once

#include "jpeg/decoder/decoder_info.h"
#include "jpeg/decoder/entropy/entropy_state.h"

namespace korvo {

// What the bytes of a MidPoint say.
struct MidPointState {
    uint32_t sourceSize;
    uint16_t imageWidth, imageHeight;
    EntropyState entropy;
    uint32_t outputRow;  // at the scale of the decode that it was made for
    uint32_t iMcuRow;
};

MidPoint encodeMidPoint(const MidPointState& state);

// Nothing when a counter is beyond what any decoder has.
std::optional<MidPointState> decodeMidPoint(const MidPoint& record);

// Puts a sequential decoder that is between two iMCU rows, at any scale, at a record from anywhere. False
// when the record is not of this image, which leaves the decoder as it was, or when the source cannot seek.
bool resumeAtMidpoint(DecoderInfo& decoder, const MidPoint& record);

// Makes a record for the owner: in its next slot when it has a midpointCount, else as its splitJobStart. When
// memory runs out there is none.
KORVO_API void SAVE_MID_POINT(DecoderInfo* decoder);

// Resumes at the owner's splitJobStart, and frees it: 1 or 0.
KORVO_API int LOAD_MID_POINT(DecoderInfo* decoder);

}  // namespace korvo
