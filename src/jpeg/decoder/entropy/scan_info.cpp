/*
 * Parks and restores the decoder's place in a scan, so that scans can take turns. Setting up a
 * record fills in the fixed parameters and then saves the decoding state; later saves refresh only
 * that state, and loading puts back both. The entropy record is copied with its table pointers,
 * not the tables, so the tables must outlive the records.
 */
#include "jpeg/decoder/entropy/scan_info.h"

#include <algorithm>

#include "jpeg/decoder/entropy/snapshot.h"

namespace korvo {
namespace {

// The decoder and the record give the scan's parameters the same names.
void copyParameters(const auto& from, auto& to) {
    static_cast<ScanParameters&>(to) = from;
    std::ranges::copy(from.mcuMembership, to.mcuMembership);
    to.blocksInMcu = from.blocksInMcu;
    to.mcuRows = from.mcuRows;
    to.mcusPerRow = from.mcusPerRow;
}

}  // namespace

void DRAVJ_SetupScanInfo(DecoderInfo* decoder, ScanInfo** scan) {
    ScanInfo* const record = *scan = decoder->memory.make<ScanInfo>();
    if (!record) return;
    copyParameters(*decoder, *record);
    for (int position = 0; position < decoder->compsInScan; ++position) {
        record->components[position] = *decoder->scanComponents[position];
    }
    DRAVJ_SaveScanInfo(decoder, record);
    // The save above copied the decoder's marker state, but a new scan starts with no marker
    // pending and restart number 0 due.
    record->unreadMarker = 0;
    record->nextRestart = 0;
}

void DRAVJ_SaveScanInfo(DecoderInfo* decoder, ScanInfo* scan) {
    if (!scan) return;
    scan->entropy = *decoder->entropy;
    scan->filePosition = Cursor(*decoder->stream).offset();
    scan->eobRun = decoder->eobRun;
    scan->unreadMarker = decoder->unreadMarker;
    scan->nextRestart = decoder->frameInfo.nextRestart;
}

int DRAVJ_LoadScanInfo(DecoderInfo* decoder, ScanInfo* scan) {
    copyParameters(*scan, *decoder);
    for (int position = 0; position < scan->compsInScan; ++position) {
        decoder->scanComponents[position] = &scan->components[position];
    }
    *decoder->entropy = scan->entropy;
    decoder->eobRun = scan->eobRun;
    decoder->unreadMarker = scan->unreadMarker;
    decoder->frameInfo.nextRestart = scan->nextRestart;
    // Reads compsInScan and scanComponents, so it has to come after both are restored.
    DRAVJ_SetupiMcu(decoder);
    return seekEntropyData(*decoder, scan->filePosition);
}

void DRAVJ_SetupiMcu(DecoderInfo* decoder) {
    const ComponentInfo& first = *decoder->scanComponents[0];
    const bool lastRow = decoder->iMcuRowCounter >= decoder->iMcuRows - 1;
    CoefController& controller = decoder->coefController;
    // With vSamp 2 and 5 block rows, a lone component has 2 rows in each iMCU row but 1 in the
    // last.
    controller.mcuRowsPerIMcu = decoder->compsInScan > 1 ? 1 : lastRow ? first.lastRowHeight : first.vSamp;
    controller.mcuCounter = 0;
    controller.mcuRowOffset = 0;
}

}  // namespace korvo
