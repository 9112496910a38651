// The fused writers: from the sample rows of a YCbCr row group straight to the output, when nothing is
// resampled.
#pragma once

#include "jpeg/decoder/decoder_info.h"

namespace korvo {

// The member that serves this decode, or null when upsampling and conversion must be separate. The
// upsampler's expansion factors must be set.
WriteOutput1to1Func chooseFusedWriter(const DecoderInfo& decoder);

// (decoder, yRow, nextYRow, cbRow, crRow, width). `yRow` is row `curOutputRow` of the scaled image;
// `nextYRow`, the one below, is read only where the two share their chroma. Writes `width` pixels, from the
// first column of `window` on, of the rows that lie in it. A member without a format in its name writes the
// decoder's.
using FusedWriter = std::remove_pointer_t<WriteOutput1to1Func>;

KORVO_API FusedWriter DRAVJ_YcbcrWriteOutput1to1_YUV420;
KORVO_API FusedWriter DRAVJ_YcbcrWriteOutput1to1_YUV420_toRGB565;
KORVO_API FusedWriter DRAVJ_YcbcrWriteOutput1to1_YUV420_toRGBA8888;
KORVO_API FusedWriter DRAVJ_YcbcrWriteOutput1to1_YUV420_toBGRA8888;

KORVO_API FusedWriter DRAVJ_YcbcrWriteOutput1to1_YUV422_H2V1;
KORVO_API FusedWriter DRAVJ_YcbcrWriteOutput1to1_YUV422_H2V1_toRGB565;
KORVO_API FusedWriter DRAVJ_YcbcrWriteOutput1to1_YUV422_H2V1_toRGBA8888;
KORVO_API FusedWriter DRAVJ_YcbcrWriteOutput1to1_YUV422_H2V1_toBGRA8888;

KORVO_API FusedWriter DRAVJ_YcbcrWriteOutput1to1_YUV422_H1V2;
KORVO_API FusedWriter DRAVJ_YcbcrWriteOutput1to1_YUV422_H1V2_toRGB565;
KORVO_API FusedWriter DRAVJ_YcbcrWriteOutput1to1_YUV422_H1V2_toRGBA8888;
KORVO_API FusedWriter DRAVJ_YcbcrWriteOutput1to1_YUV422_H1V2_toBGRA8888;

KORVO_API FusedWriter DRAVJ_YcbcrWriteOutput1to1_YUV444;
KORVO_API FusedWriter DRAVJ_YcbcrWriteOutput1to1_YUV444_toRGB565;
KORVO_API FusedWriter DRAVJ_YcbcrWriteOutput1to1_YUV444_toRGBA8888;
KORVO_API FusedWriter DRAVJ_YcbcrWriteOutput1to1_YUV444_toBGRA8888;

}  // namespace korvo
