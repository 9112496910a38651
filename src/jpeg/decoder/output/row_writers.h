// The row writers: each call stores one output row at the decoder's cursors, moves them on and
// adds one to `progressRow`. No row may be wider than `window`.
#pragma once

#include "jpeg/decoder/decoder_info.h"
#include "jpeg/decoder/output/row_store.h"

namespace korvo {

// An accumulator word holds the sums of four samples of three channels, ten bits each, the first
// channel highest. This is one sample's share.
inline constexpr int kSumBits = 10;
inline uint32_t accumulatorWord(PixelChannels pixel) {
    return uint32_t{pixel[0]} << (2 * kSumBits) | uint32_t{pixel[1]} << kSumBits | pixel[2];
}

using WriteSums = void(DecoderInfo* decoder, const uint32_t* accumulatorRow, int32_t width);
using WriteThreeRows = void(DecoderInfo* decoder, const uint8_t* first, const uint8_t* second,
                            const uint8_t* third, int32_t width);
using WriteFourRows = void(DecoderInfo* decoder, const uint8_t* first, const uint8_t* second,
                           const uint8_t* third, const uint8_t* black, int32_t width);

// `width` pixels of a row of the scaled image, from the first column of `sourceWindow` on.
KORVO_API void DRAVJ_GrayWriteOutput1to1(DecoderInfo* decoder, const uint8_t* grayRow, int32_t width);
KORVO_API WriteThreeRows DRAVJ_YcbcrWriteOutput1to1;
KORVO_API WriteThreeRows DRAVJ_RGBWriteOutput1to1;
KORVO_API WriteFourRows DRAVJ_CMYKWriteOutput1to1;
KORVO_API WriteFourRows DRAVJ_YCCKWriteOutput1to1;

// The means, rounded down, of `width` accumulator words.
KORVO_API WriteSums DRAVJ_GrayWriteOutput;
KORVO_API WriteSums DRAVJ_YcbcrWriteOutput;
KORVO_API WriteSums DRAVJ_RGBWriteOutput;

// The columns of `window` in a row of `width` samples stretched to `placedWidth`, each pixel
// showing the sample nearest to its middle, in all three channels.
KORVO_API WriteThreeRows DRAVJ_FastYcbcrWriteOutput;
KORVO_API WriteThreeRows DRAVJ_FastYcbcrUpscaleWriteOutput;

}  // namespace korvo
