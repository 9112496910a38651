#include "jpeg/decoder/strips/strip_decoder.h"

#include "jpeg/decoder/drivers/region_index.h"
#include "jpeg/decoder/drivers/scan_list.h"
#include "jpeg/decoder/entropy/entropy_state.h"
#include "jpeg/decoder/entropy/region_map.h"
#include "jpeg/decoder/output/row_store.h"
#include "jpeg/decoder/output/upsampler.h"
#include "jpeg/decoder/setup/output_geometry.h"

namespace korvo {
namespace {

constexpr ScanListPoints kScanListPoints{"ZIRUDEROR_PrepareJPEGIter", __LINE__, __LINE__, __LINE__};

// The larger the file, the longer the caller waits, and the more previews it is offered.
bool isPreviewPoint(int scans, int32_t fileSize) {
    constexpr int32_t kLarge = 10 << 20, kMedium = 4 << 20;
    const auto isOneOf = [scans](auto... counts) { return (... || (scans == counts)); };
    if (fileSize > kLarge) return isOneOf(1, 2, 3, 5, 7, 10);
    return fileSize > kMedium ? isOneOf(1, 2, 3, 10) : isOneOf(1, 4);
}

// A caller may decode from any preview point, but there must be a scan to decode.
bool ensureScans(DecoderInfo& decoder) {
    int answer = decoder.scanCount == 0 ? KORVO_STRIP_MORE : KORVO_STRIP_FINISHED;
    while (answer == KORVO_STRIP_MORE) answer = DRAVJ_JPEGDecIterInitProg(&decoder);
    decoder.strips->scansListed = true;
    return answer == KORVO_STRIP_FINISHED;
}

// Takes the decoder out of the handle. The grid is in the first decoder's memory, and goes with it.
DecoderPtr detach(DecoderInfo& decoder) {
    DecInfo& info = *decoder.owner;
    const bool first = info.formatState == &decoder;
    if (first) info.formatState = nullptr;
    for (DecoderInfo*& other : info.midpointDecoders) {
        if (other == &decoder) other = nullptr;
        if (other && first) other->regionMap = nullptr;
    }
    return DecoderPtr(&decoder);
}

// Takes the snapshots of the rows that a crop spared the decoder.
bool scanRemainingRows(DecoderInfo& decoder) {
    RowResult result = decoder.iMcuRowCounter < decoder.iMcuRows ? kRowDone : kLastRowDone;
    uint32_t rows = 0;
    while (result == kRowDone) result = DRAVJ_ProcessDataScan(&decoder, &rows, 0, kTakeSnapshots);
    return result == kLastRowDone;
}

// Decoders fill whole rows of the grid, but the caller chooses which of them runs, and how far.
bool isComplete(const RegionGrid& grid) {
    for (int row = 0; row < grid.rows; ++row) {
        if (!(grid.cells[row * grid.columns].flags & ReaderState::kValid)) return false;
    }
    return true;
}

// The first decoder may have strips left to give, so a midpoint's decoder takes a copy of its grid.
bool ownGrid(DecoderInfo& decoder) {
    if (&decoder == iterationDecoder(*decoder.owner)) return true;
    RegionGrid* const copy = _createEntropyState(&decoder);
    if (!copy) return false;
    std::copy_n(decoder.regionMap->cells, copy->rows * copy->columns, copy->cells);
    decoder.regionMap = copy;
    return true;
}

void keepAsIndex(DecoderInfo& decoder) {
    DecInfo& info = *decoder.owner;
    DRAVJ_DestroyJpegInfo(&info);
    decoder.stream = nullptr;
    decoder.io = info.source;
    decoder.ownedPass.reset();
    decoder.ownedSource.reset();
    info.keptDecoder = detach(decoder).release();
    if (publishIndex(info)) {
        info.options |= KORVO_OPTION_KEEP_DECODER;
    } else {
        DRAVJ_DestroyJpegInfo(&info);
    }
}

}  // namespace

DecoderInfo* iterationDecoder(const DecInfo& info) {
    // The decoders of other formats keep their own state in the same field.
    const bool jpeg = info.imageType == KORVO_IMAGE_JPEG || info.imageType == KORVO_IMAGE_UNKNOWN;
    return jpeg && info.formatState && !holdsListedFormatState(info)
               ? static_cast<DecoderInfo*>(info.formatState)
               : nullptr;
}

int releaseStripDecoder(DecoderInfo& decoder, int answer) {
    detach(decoder).reset();
    return answer;
}

int DRAVJ_JPEGDecIterInitProg(DecoderInfo* decoder) {
    if (decoder->strips->scansListed || !needsScanList(*decoder)) return KORVO_STRIP_FINISHED;
    if (!decoder->coefComponentStart[0])
        return allocateCoefficients(*decoder, kScanListPoints) ? KORVO_STRIP_MORE : KORVO_STRIP_FAILED;

    ScanList list = ScanList::Growing;
    while ((list = listScan(*decoder, kScanListPoints)) == ScanList::Growing) {
        if (isPreviewPoint(decoder->scanCount, decoder->io->size)) return KORVO_STRIP_MORE;
    }
    decoder->strips->scansListed = true;
    return list == ScanList::Complete ? KORVO_STRIP_FINISHED : KORVO_STRIP_FAILED;
}

bool startIndex(DecoderInfo& decoder) {
    DecoderInfo* const first = iterationDecoder(*decoder.owner);
    if (!first || first->isProgressive() || needsSecondDecoder(*first) || first->decodeMode == kModeThumbnail)
        return true;
    if (!first->regionMap) first->regionMap = _createEntropyState(first);
    decoder.regionMap = first->regionMap;
    return decoder.regionMap != nullptr;
}

void selectRows(DecoderInfo& decoder, int64_t count) {
    const StripState& state = *decoder.strips;
    decoder.window.y = state.picture.y + state.nextRow;
    decoder.window.height = static_cast<int>(std::min<int64_t>(count, state.picture.height - state.nextRow));
}

int pullRows(DecoderInfo& decoder, uint32_t flags) {
    StripState& state = *decoder.strips;
    if (!ensureScans(decoder)) return KORVO_STRIP_FAILED;
    if ((flags & KORVO_STRIP_FLAG_BUILD_INDEX) && !startIndex(decoder)) return KORVO_STRIP_FAILED;

    // The last rows handed on may reach into this window too: as the second of a pair, or by enlargement.
    decoder.progressRow = state.nextRow;
    if (state.started) repeatLastRows(decoder);

    if (!state.driver) state.driver = chooseRowDriver(decoder);
    state.nextRow += decoder.window.height;
    while (decoder.progressRow < state.nextRow) {
        if (loadStatus(*decoder.owner) != 0) return KORVO_STRIP_CANCELLED;
        const RowResult result = driveOnce(decoder, state.driver);
        const bool ranOut = result == kLastRowDone && decoder.progressRow < state.nextRow;
        if (result == kRowFailed || ranOut) return KORVO_STRIP_FAILED;
        state.started = true;
    }
    flushHeldRows(decoder);
    return KORVO_STRIP_MORE;
}

int finishStrips(DecoderInfo& decoder) {
    if (decoder.regionMap && scanRemainingRows(decoder) && isComplete(*decoder.regionMap) &&
        ownGrid(decoder)) {
        keepAsIndex(decoder);
    } else if (&decoder == iterationDecoder(*decoder.owner)) {
        detach(decoder).reset();
    }
    return KORVO_STRIP_FINISHED;
}

}  // namespace korvo
