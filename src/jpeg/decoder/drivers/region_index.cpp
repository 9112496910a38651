/*
 * Runs the entropy decoder over a whole image once, without making pixels, so that a kept decoder
 * holds the snapshots from which regions can later be decoded. ZIRUDEROR_ScanHuffmanInfo checks
 * the handle and calls DRAVJ_CreateRegionMap, under which a pass is opened, a decoder is set up,
 * and iMCU rows are looped over by the sequential or the progressive path. On success the decoder
 * moves into the handle as keptDecoder, and publishIndex then switches it from recording to
 * reading. That order matters, since publishIndex writes to keptDecoder without testing it.
 */
#include "jpeg/decoder/drivers/region_index.h"

#include "foundation/dec_info.h"
#include "foundation/error.h"
#include "foundation/log.h"
#include "jpeg/decoder/drivers/mcu_walk.h"
#include "jpeg/decoder/drivers/open_pass.h"
#include "jpeg/decoder/drivers/progressive_rows.h"
#include "jpeg/decoder/drivers/scan_list.h"
#include "jpeg/decoder/entropy/mcu_decoders.h"
#include "jpeg/decoder/entropy/region_map.h"
#include "jpeg/decoder/entropy/scan_info.h"

namespace korvo {
namespace {

// JPEG allows sampling factors up to 4; an image that uses 4 in either direction gets no index.
constexpr int kMaxIndexedSampling = 3;
constexpr char kScanImage[] = "DRAVJ_ScanImage";
constexpr ScanListPoints kScanListPoints{kScanImage, 1654, 1795, 1824, 1850};

bool failScan(int point) {
    setError(KORVO_ERROR_DECODE_FAILED);
    return failAt(kScanImage, point, false);
}

// Goes on only while rows answer kRowDone. A status in the owner ends it without setting an error,
// while a missing region map or a failed row sets one.
bool scanSequential(DecoderInfo& decoder) {
    decoder.regionMap = _createEntropyState(&decoder);
    RowResult result = decoder.regionMap ? kRowDone : kRowFailed;
    while (result == kRowDone) {
        if (loadStatus(*decoder.owner) != 0) return false;
        uint32_t rows;
        result = DRAVJ_ProcessDataScan(&decoder, &rows, 0, kTakeSnapshots);
    }
    return result == kLastRowDone || failScan(2013);
}

bool scanProgressive(DecoderInfo& decoder) {
    if (!listAllScans(decoder, kScanListPoints)) return false;
    RowResult result = kRowDone;
    while (result == kRowDone) result = DRAVJ_ProgProcessDataScan(&decoder, nullptr, nullptr, 0);
    return result == kLastRowDone || failScan(1925);
}

bool allocateCell(DecInfo& info) {
    if (!info.regionMapCell) info.regionMapCell = allocateRecord<uint32_t>().release();
    return info.regionMapCell != nullptr;
}

}  // namespace

int DRAVJ_CreateRegionMap(DecInfo* info, void* output) {
    // The cell is allocated before the scan and stays if that fails, so its presence means tried,
    // not ready: a second call answers 0 at once. The 1 that marks success is written by
    // publishIndex.
    if (!info || info->regionMapCell || !allocateCell(*info)) return 0;
    const auto width = static_cast<int32_t>(info->imageWidth);
    const auto height = static_cast<int32_t>(info->imageHeight);
    if (!DRAVJ_ScanJPEG4Region(info, output, width, height) || !publishIndex(*info)) return 0;

    // From now on the handle itself decodes a region: the one that was stored in it, or the whole image.
    if (!info->regionFlag && info->regionWidth == 0) info->regionWidth = info->imageWidth;
    if (!info->regionFlag && info->regionHeight == 0) info->regionHeight = info->imageHeight;
    info->regionFlag = 1;
    return 1;
}

int DRAVJ_ScanJPEG4Region(DecInfo* info, void* output, int32_t width, int32_t height) {
    setError(KORVO_ERROR_NONE);
    if (!info || !info->source) return 0;
    const std::unique_ptr<Pass> pass = openPass(*info, __func__, 3853, 3861);
    if (!pass) return 0;
    OutputInfo request{
        .output = static_cast<uint8_t*>(output), .requestedWidth = width, .requestedHeight = height};
    return DRAVJ_ScanImage(info, &pass->stream(), &request) == kDecodeOk ? 1 : failAt(__func__, 3879, 0);
}

DecodeResult DRAVJ_ScanImage(DecInfo* info, StreamContext* stream, OutputInfo* request) {
    DecoderPtr decoder(DRAVJ_PreInitialize(info, stream));
    if (decoder) decoder->keepDecoder = true;
    if (!decoder || !DRAVJ_PostInitialize(info, request, decoder.get())) {
        failScan(837);
        return kDecodeFailed;
    }
    if (std::max(decoder->maxHSamp, decoder->maxVSamp) > kMaxIndexedSampling) return kDecodeFailed;
    if (!(decoder->isProgressive() ? scanProgressive(*decoder) : scanSequential(*decoder)))
        return kDecodeFailed;

    decoder->curOutputRow = decoder->imageHeight;
    decoder->stream = nullptr;  // the caller's, and about to end
    DRAVJ_DestroyJpegInfo(info);
    // Until here DecoderPtr owns the decoder, so the earlier returns free it; from now on the
    // handle holds it.
    info->keptDecoder = decoder.release();
    return kDecodeOk;
}

bool publishIndex(DecInfo& info) {
    if (!allocateCell(info)) return false;
    *info.regionMapCell = 1;
    // With keepDecoder still set, DRAVJ_ProgDecodeSingleiMcu would go on recording and never
    // transform. Once it is cleared and regionMode is set, that function resumes from the
    // snapshots.
    info.keptDecoder->keepDecoder = false;
    info.keptDecoder->regionMode = RegionMode::Indexed;
    return true;
}

RowResult DRAVJ_ProcessDataScan(DecoderInfo* decoder, uint32_t* rowCount, int segment, int mode) {
    *rowCount = 0;
    if (!mayProceed(*decoder)) return failAt(__func__, 430, kRowFailed);
    const RowResult result = DRAVJ_RegionDecodeSingleiMcuScan(decoder, nullptr, segment, mode);
    if (result == kRowDamaged) return failAt(__func__, 442, kRowFailed);
    *rowCount = scaledRowOf(*decoder, 1);
    // The height of one iMCU row in scaled rows, added after the row so that the next mayProceed
    // sees the progress made.
    decoder->progressRow += scaledRowOf(*decoder, 1);
    return result;
}

RowResult DRAVJ_RegionDecodeSingleiMcuScan(DecoderInfo* decoder, ComponentRows, int segment, int mode) {
    if (mode == kRecordDcDifferences && segment == 0) return kRowFailed;
    if (decoder->iMcuRowCounter >= decoder->iMcuRows) return kLastRowDone;
    const auto scanMcu = mode == kRecordDcDifferences ? DRAVJ_DecodeMcuDualDecodeDC : DRAVJ_DecodeMcuScan;

    DRAVJ_SetupiMcu(decoder);
    for (int row = 0; row < decoder->coefController.mcuRowsPerIMcu; ++row) {
        decoder->mcuRowInIMcu = row;
        for (int column = 0; column < decoder->mcusPerRow; ++column) {
            decoder->mcuColumn = column;
            if (scanMcu(decoder, nullptr, segment)) continue;
            noteFailedMcu(*decoder);
            // A failure in the tolerated tail closes the whole scan as if it were complete: the
            // rest of the row is left unread and finishIMcuRow is not called. Above the tail the
            // row counts as damaged and the pre-scan fails.
            return isInToleratedTail(*decoder) ? kLastRowDone : kRowDamaged;
        }
    }
    return finishIMcuRow(*decoder);
}

RowResult DRAVJ_ProgProcessDataScan(DecoderInfo* decoder, SampleRows, uint32_t*, uint32_t) {
    if (!mayProceed(*decoder)) return failAt(__func__, 7970, kRowFailed);
    const RowResult result = DRAVJ_ProgDecodeSingleiMcuScan(decoder);
    return result == kRowDamaged ? failAt(__func__, 7983, kRowFailed) : result;
}

}  // namespace korvo

using namespace korvo;

int ZIRUDEROR_ScanHuffmanInfo(DecInfo* info) {
    setError(KORVO_ERROR_NONE);
    const DecInfoInUse use(info);
    if (!use || !info->source || !(info->options & KORVO_OPTION_KEEP_DECODER)) return 0;
    return DRAVJ_CreateRegionMap(info, nullptr);
}
