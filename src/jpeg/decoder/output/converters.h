// The converters: they crop and resample full-resolution rows and hand them to the row writers.
#pragma once

#include "jpeg/decoder/decoder_info.h"

namespace korvo {

// (decoder, rowPosition, rowCount). Takes `rowCount` rows of the upsampler's `colorBuf`, the first being row
// `curOutputRow` of the scaled image, and writes the rows of `window` that they complete. Answers 0.
using Convert = std::remove_pointer_t<ConvertFunc>;

// The converter for the decoder's colour space, sizes and decode mode; null for an unknown colour space.
ConvertFunc chooseConverter(const DecoderInfo& decoder);

// A resampled pixel is the mean of four samples, at the quarter points of its area; the fast
// members take the one sample at its middle. All members clip to `window`, so that reduction,
// enlargement and region twins differ only where noted.

KORVO_API Convert DRAVJ_DoYcbcrToRgb;
KORVO_API Convert DRAVJ_DoYcbcrToUpscaleRgb;
KORVO_API Convert DRAVJ_DoFastYcbcrToRgb;
KORVO_API Convert DRAVJ_DoFastYcbcrToUpscaleRgb;

// Twins. From a region map, up to sample size 8, they take each pixel's top-left sample.
KORVO_API Convert DRAVJ_DoYcbcrToRgb_Partial;
KORVO_API Convert DRAVJ_DoFastYcbcrToRgb_Partial;

KORVO_API Convert DRAVJ_DoGrayConvert;
KORVO_API Convert DRAVJ_DoGrayConvert_Partial;
KORVO_API Convert DRAVJ_DoGrayUpscaleConvert;

KORVO_API Convert DRAVJ_DoRgbConvert;
KORVO_API Convert DRAVJ_DoRgbConvert_Partial;
KORVO_API Convert DRAVJ_DoRgbUpscaleConvert;

KORVO_API Convert DRAVJ_DoCMYKToRgb;
KORVO_API Convert DRAVJ_DoCMYKToRgb_Partial;
KORVO_API Convert DRAVJ_DoYCCKToRgb;
KORVO_API Convert DRAVJ_DoYCCKToRgb_Partial;

}  // namespace korvo
