// Building the region index: one pass over the entropy data that takes snapshots and produces no pixels.
#pragma once

#include "jpeg/decoder/drivers/row_drivers.h"

namespace korvo {

// Builds the handle's index unless that has been tried before: 1 or 0. The output is never written.
KORVO_API int DRAVJ_CreateRegionMap(DecInfo* info, void* output);
// Its steps: the pre-scan on a pass of its own (1 or 0), and on a given one. Both leave a kept decoder.
KORVO_API int DRAVJ_ScanJPEG4Region(DecInfo* info, void* output, int32_t width, int32_t height);
KORVO_API DecodeResult DRAVJ_ScanImage(DecInfo* info, StreamContext* stream, OutputInfo* request);

// Declares the grids of the handle's kept decoder complete, so that regions are decoded from them. False when
// memory runs out.
bool publishIndex(DecInfo& info);

enum PreScanMode : int { kTakeSnapshots = 0, kRecordDcDifferences = 1 };

// Pre-scan one iMCU row of a sequential image; the driver stores the scaled rows it covers in `*rowCount`.
// Snapshots count as valid only in segment 0, and DC differences are recorded only in the others.
KORVO_API RowResult DRAVJ_ProcessDataScan(DecoderInfo* decoder, uint32_t* rowCount, int segment, int mode);
KORVO_API RowResult DRAVJ_RegionDecodeSingleiMcuScan(DecoderInfo* decoder, ComponentRows unused, int segment,
                                                     int mode);
// The same through every scan of a progressive image. Only the decoder is used.
KORVO_API RowDriver DRAVJ_ProgProcessDataScan;

}  // namespace korvo
