// The region index: for each scan, a grid of entropy-decoder snapshots from which decoding can resume.
#pragma once

#include "jpeg/decoder/decoder_info.h"

namespace korvo {

struct EntropyState;

// One snapshot for every snapshotGroup MCUs of every MCU row of a scan.
struct RegionGrid {
    EntropyState* cells;
    int rows, columns;
};

// The cell of the decoder's published position, in regionMap or, for a progressive image, in the grid of scan
// regionMapScan. Null when there is no such grid or cell.
EntropyState* snapshotCell(const DecoderInfo& decoder);

// The MCU columns between snapshots, chosen so that snapshots keep in step with restart intervals.
int chooseSnapshotGroup(int restartInterval, int mcusPerRow);

}  // namespace korvo

// A cleared grid for the current scan in the decoder's work memory, or null. The caller stores it.
KORVO_API korvo::RegionGrid* _createEntropyState(DecoderInfo* decoder);
// Free regionMap, and the grids of progRegionMaps. Borrowed grids are only forgotten.
KORVO_API void _deleteEntropyState(DecoderInfo* decoder);
KORVO_API void _deleteEntropyStateForProg(DecoderInfo* decoder);

// The rows of snapshots that one iMCU row has in the first `scans` scans, and in all of them.
KORVO_API uint32_t DRAVJ_GetSnapshotNumber(DecoderInfo* decoder, int32_t scans);
KORVO_API uint32_t DRAVJ_GetCurrentSnapshotNumber(DecoderInfo* decoder);
// The image pixels that an MCU of the current scan spans in a region decode.
KORVO_API uint32_t DRAVJ_GetMcuSampleWidth(DecoderInfo* decoder);
KORVO_API int32_t DRAVJ_GetGCD(int32_t a, uint32_t b);
