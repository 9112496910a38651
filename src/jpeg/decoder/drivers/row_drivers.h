// The row drivers, which hand decoded rows to the output stage, and the loops that run them.
#pragma once

#include "jpeg/decoder/setup/setup.h"

namespace korvo {

// Hands on the next row, or the next two with a fused writer, having first decoded an iMCU row if none is
// waiting. Adds the rows of the scaled image that it got through to `*rowCount`, and the caller adds those to
// curOutputRow; an iMCU row above the window is got through in one call. Answers kRowFailed, kLastRowDone
// when nothing is left, else kRowDone or kRowPending.
using RowDriver = RowResult(DecoderInfo* decoder, SampleRows outputRows, uint32_t* rowCount,
                            uint32_t rowsWanted);

// Sequential images at full scale: whole, from the region index, and a rectangle or part without one.
KORVO_API RowDriver DRAVJ_ProcessData;
KORVO_API RowDriver DRAVJ_ProcessDataRegion;
KORVO_API RowDriver DRAVJ_ProcessDataPartial;
// All three at reduced scales, and a progressive image from its first scan alone.
KORVO_API RowDriver DRAVJ_ProcessData_resize;
// DRAVJ_ProcessData without writing anything.
KORVO_API RowDriver DRAVJ_ProcessDataSkipRow;
// Progressive images whose scans have been listed.
KORVO_API RowDriver DRAVJ_ProgProcessData;
KORVO_API RowDriver DRAVJ_ProgProcessData_resize;

// The driver for a decoder that is set up.
RowDriver* chooseRowDriver(const DecoderInfo& decoder);

inline bool hasRowsLeft(const DecoderInfo& decoder) {
    return decoder.curOutputRow < decoder.sourceWindow.bottom();
}

// One call of the driver, and curOutputRow moved on.
RowResult driveOnce(DecoderInfo& decoder, RowDriver* driver);

// Drives to the end of the window, or to `rowLimit`. Any status in the owner stops it with kRowFailed, except
// that a progressive image decoded from all its scans heeds it only above the crop.
RowResult driveRows(DecoderInfo& decoder, RowDriver* driver, uint32_t rowLimit = UINT32_MAX);

// Whether the owner's progress check lets the decode go on.
bool mayProceed(const DecoderInfo& decoder);

// The loops of a sequential image: at full scale; for a part, at reduced scale when `resize` is set; and for
// the whole image at any scale. The last two refuse a progressive image.
KORVO_API RowResult DRAVJ_Decode_Dualcore_1to1(DecInfo* info, OutputInfo* request, DecoderInfo* decoder,
                                               uint32_t rowLimit, uint32_t unused);
KORVO_API RowResult DRAVJ_Decode_Dualcore_Nto1(DecInfo* info, OutputInfo* request, DecoderInfo* decoder,
                                               uint32_t rowLimit, uint32_t resize);
KORVO_API RowResult DRAVJ_Decode_Dualcore_Nowait(DecInfo* info, OutputInfo* request, DecoderInfo* decoder,
                                                 uint32_t rowLimit, uint32_t resize);
// Does nothing, and answers kRowPending.
KORVO_API RowResult DRAVJ_Decode_Dualcore_8to1();

}  // namespace korvo
