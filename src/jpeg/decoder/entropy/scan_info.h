// A progressive image is decoded one iMCU row at a time through all its scans, so each scan's state is put
// aside between visits.
#pragma once

#include "jpeg/decoder/decoder_info.h"
#include "jpeg/decoder/entropy/entropy_state.h"

namespace korvo {

struct ScanInfo : ScanParameters {
    // Fixed by the scan's header
    ComponentInfo components[kMaxComponents];  // in scan order
    uint8_t mcuMembership[kMaxBlocksInMcu];
    int blocksInMcu;
    int mcuRows, mcusPerRow;

    // Where decoding stands
    EntropyDecoder entropy;
    int32_t filePosition;  // of the next unread byte
    uint32_t eobRun;
    uint32_t unreadMarker;
    uint8_t nextRestart;
};

// Makes the record of the scan that has just been set up, in the decoder's work memory; null when that runs
// out.
KORVO_API void DRAVJ_SetupScanInfo(DecoderInfo* decoder, ScanInfo** scan);

// Null is ignored.
KORVO_API void DRAVJ_SaveScanInfo(DecoderInfo* decoder, ScanInfo* scan);

// Puts the decoder into the scan, ready for the iMCU row that is due; its scanComponents then point into the
// record. Answers 1, or 0 when the source cannot seek.
KORVO_API int DRAVJ_LoadScanInfo(DecoderInfo* decoder, ScanInfo* scan);

// Resets the coefficient controller's counters for the iMCU row that is due.
KORVO_API void DRAVJ_SetupiMcu(DecoderInfo* decoder);

}  // namespace korvo
