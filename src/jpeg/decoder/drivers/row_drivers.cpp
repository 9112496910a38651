/*
 * Turns decoded iMCU rows into output rows. A driver is a set of constants for drive, which fills
 * the row buffer when it is empty and then hands part of it on per call; driveRows repeats that
 * until the window, the row limit, a status or a failure ends it. The fields bufferFull and
 * rowGroupCounter carry the state between calls, and curOutputRow is moved by driveOnce, not by
 * the drivers. chooseRowDriver picks by scan list, scale and kind of request, while some of the
 * Dualcore loops go by their `resize` argument instead.
 */
#include "jpeg/decoder/drivers/row_drivers.h"

#include "foundation/dec_info.h"
#include "foundation/input_source.h"
#include "foundation/log.h"
#include "jpeg/decoder/drivers/parallel_calls.h"
#include "jpeg/decoder/drivers/progressive_rows.h"
#include "jpeg/decoder/drivers/scaled_dispatch.h"
#include "jpeg/decoder/drivers/scan_list.h"
#include "jpeg/decoder/entropy/scan_info.h"
#include "jpeg/decoder/output/upsampler.h"

namespace korvo {
namespace {

// What tells one driver from another.
struct Driver {
    iMcuDecodeFunc decodeRow;
    const char* operation;
    int stoppedPoint, damagedPoint;
    decltype(&DRAVJ_SetupUpsample) handOn = DRAVJ_SetupUpsample;
};

RowResult decodeWith(DecoderInfo& decoder, iMcuDecodeFunc decodeRow, ComponentRows rows) {
    DRAVJ_SetupiMcu(&decoder);
    return decodeRow(&decoder, rows);
}

// Two decoders may take turns on the caller's one stream, so each must first put it back where it left it.
RowResult takeTurn(DecoderInfo& decoder, iMcuDecodeFunc decodeRow, ComponentRows rows) {
    InputIO& io = *decoder.io;
    // A source that can be read concurrently needs no seek. On others the first decoder's reads
    // have moved the stream, so without the seek the second decoder would read on from the wrong
    // place.
    if (!canReadConcurrently(io) && ZIRUDEROR_Seek_IO(&io, io.position, SEEK_SET) < 0) return kRowFailed;
    return decodeWith(decoder, decodeRow, rows);
}

bool failed(RowResult result) { return result == kRowDamaged || result == kRowFailed; }

RowResult fillRowBuffer(DecoderInfo& decoder, iMcuDecodeFunc decodeRow) {
    if (decoder.owner->splitActive && !processMidPoint(&decoder)) return kRowFailed;
    autoSaveMidPoint(decoder);
    const ComponentRows rows = decoder.rowBuffer->sampleArrays;
    if (!decoder.secondDecoder) return decodeWith(decoder, decodeRow, rows);
    const RowResult first = takeTurn(decoder, decodeRow, rows);
    // Both decoders are given the rows of the first. The second runs only once the first has
    // succeeded, and its result then stands for both.
    return failed(first) ? first : takeTurn(*decoder.secondDecoder, decodeRow, rows);
}

RowResult drive(DecoderInfo& decoder, SampleRows outputRows, uint32_t* rowCount, uint32_t rowsWanted,
                const Driver& driver) {
    MainRowBuffer& buffer = *decoder.rowBuffer;
    RowResult result = kRowPending;
    if (!buffer.bufferFull) {
        if (!hasRowsLeft(decoder) || decoder.iMcuRowCounter >= decoder.iMcuRows) return kLastRowDone;
        if (!mayProceed(decoder)) return failAt(driver.operation, driver.stoppedPoint, kRowFailed);
        result = fillRowBuffer(decoder, driver.decodeRow);
        if (failed(result)) return failAt(driver.operation, driver.damagedPoint, kRowFailed);
        // The decode has already moved the counter on, hence the <=. With firstIMcuRow 3, row 2
        // leaves the counter at 3 and is only counted, while row 3 leaves it at 4 and is handed
        // on.
        if (decoder.iMcuRowCounter <= decoder.firstIMcuRow) {
            *rowCount += scaledRowsPerFetch(decoder);
            return result;
        }
        buffer.bufferFull = true;
        buffer.rowGroupCounter = 0;
    }
    driver.handOn(&decoder, outputRows, rowCount, rowsWanted);
    if (buffer.rowGroupCounter < buffer.rowGroupsAvail) return kRowPending;
    buffer.bufferFull = false;
    // Only a call that both fills and empties the buffer passes on the decode's own result. Where
    // emptying took several calls this is kRowPending, and the end of the image shows as
    // kLastRowDone on the following call.
    return result;
}

// The index spares reading the rows above the window.
void jumpToWindow(DecoderInfo& decoder) {
    if (decoder.regionMode == RegionMode::None || decoder.iMcuRowCounter >= decoder.firstIMcuRow) return;
    // These positions must move together, since driveRows measures by curOutputRow and drive picks
    // the next row by iMcuRowCounter.
    decoder.mcuRow = decoder.iMcuRowCounter = decoder.firstIMcuRow;
    decoder.curOutputRow = scaledRowOf(decoder, decoder.firstIMcuRow);
}

// A region index outranks regionFlag, so a part request on an indexed decoder takes the region
// choice.
template <class T>
T byRequest(const DecoderInfo& decoder, T whole, T part, T region) {
    if (decoder.regionMode != RegionMode::None) return region;
    return decoder.owner->regionFlag ? part : whole;
}

}  // namespace

RowResult DRAVJ_ProcessData(DecoderInfo* decoder, SampleRows rows, uint32_t* count, uint32_t wanted) {
    return drive(*decoder, rows, count, wanted, {DRAVJ_DecodeSingleiMcu, __func__, 7562, 7581});
}

RowResult DRAVJ_ProcessDataRegion(DecoderInfo* decoder, SampleRows rows, uint32_t* count, uint32_t wanted) {
    return drive(*decoder, rows, count, wanted, {decoder->coefController.iMcuDecoder, __func__, 7249, 7271});
}

RowResult DRAVJ_ProcessDataPartial(DecoderInfo* decoder, SampleRows rows, uint32_t* count, uint32_t wanted) {
    return drive(*decoder, rows, count, wanted, {DRAVJ_PartialDecodeSingleiMcu, __func__, 7392, 7432});
}

RowResult DRAVJ_ProcessData_resize(DecoderInfo* decoder, SampleRows rows, uint32_t* count, uint32_t wanted) {
    const iMcuDecodeFunc dispatcher =
        byRequest(*decoder, DRAVJ_DecodeSingleiMcu_resize, DRAVJ_PartialDecodeSingleiMcu_resize,
                  DRAVJ_RegionDecodeSingleiMcu_resize);
    return drive(*decoder, rows, count, wanted, {dispatcher, __func__, 7710, 7783});
}

RowResult DRAVJ_ProcessDataSkipRow(DecoderInfo* decoder, SampleRows rows, uint32_t* count, uint32_t wanted) {
    return drive(*decoder, rows, count, wanted,
                 {DRAVJ_DecodeSingleiMcu, __func__, __LINE__, __LINE__, DRAVJ_SkipRowUpsample});
}

RowResult DRAVJ_ProgProcessData(DecoderInfo* decoder, SampleRows rows, uint32_t* count, uint32_t wanted) {
    return drive(*decoder, rows, count, wanted, {DRAVJ_ProgDecodeSingleiMcu, __func__, 8013, 8070});
}

RowResult DRAVJ_ProgProcessData_resize(DecoderInfo* decoder, SampleRows rows, uint32_t* count,
                                       uint32_t wanted) {
    return drive(*decoder, rows, count, wanted, {DRAVJ_ProgDecodeSingleiMcu, __func__, 8188, 8231});
}

RowDriver* chooseRowDriver(const DecoderInfo& decoder) {
    const bool reduced = decoder.scaleIndex != kFullScale;
    if (needsScanList(decoder)) return reduced ? DRAVJ_ProgProcessData_resize : DRAVJ_ProgProcessData;
    if (reduced) return DRAVJ_ProcessData_resize;
    return byRequest(decoder, DRAVJ_ProcessData, DRAVJ_ProcessDataPartial, DRAVJ_ProcessDataRegion);
}

RowResult driveOnce(DecoderInfo& decoder, RowDriver* driver) {
    uint32_t rows = 0;
    const RowResult result = driver(&decoder, nullptr, &rows, 1);
    decoder.curOutputRow += static_cast<int>(rows);
    return result;
}

RowResult driveRows(DecoderInfo& decoder, RowDriver* driver, uint32_t rowLimit) {
    jumpToWindow(decoder);
    // A sequential image heeds a status before every call. With a scan list and cropY 100, a
    // status seen once curOutputRow has reached 100 no longer stops the loop.
    const int heedsStatusAbove = needsScanList(decoder) ? decoder.cropY : INT32_MAX;
    RowResult result = kRowPending;
    while (hasRowsLeft(decoder) && std::cmp_less(decoder.curOutputRow, rowLimit)) {
        if (decoder.curOutputRow < heedsStatusAbove && loadStatus(*decoder.owner) != 0) return kRowFailed;
        result = driveOnce(decoder, driver);
        // Both kRowDone and kRowPending mean carry on. When rowLimit ends the loop, the last of
        // these is the answer, or kRowPending if no row was driven.
        if (result == kRowFailed || result == kLastRowDone) break;
    }
    return result;
}

bool mayProceed(const DecoderInfo& decoder) {
    // The library's own check is asked without looking its live handle up on every row.
    if (decoder.checkFn == ZIRUDEROR_CheckFn) return checkProgress(decoder.owner, decoder.progressRow) != 0;
    // Without a check function nothing holds the decode back; otherwise an answer of zero stops
    // it.
    return !decoder.checkFn || decoder.checkFn(decoder.owner, decoder.progressRow) != 0;
}

RowResult DRAVJ_Decode_Dualcore_1to1(DecInfo*, OutputInfo*, DecoderInfo* decoder, uint32_t rowLimit,
                                     uint32_t) {
    return driveRows(*decoder, chooseRowDriver(*decoder), rowLimit);
}

RowResult DRAVJ_Decode_Dualcore_Nto1(DecInfo*, OutputInfo*, DecoderInfo* decoder, uint32_t rowLimit,
                                     uint32_t resize) {
    if (decoder->isProgressive()) return kRowFailed;
    return driveRows(*decoder, resize ? DRAVJ_ProcessData_resize : DRAVJ_ProcessDataPartial, rowLimit);
}

RowResult DRAVJ_Decode_Dualcore_Nowait(DecInfo*, OutputInfo*, DecoderInfo* decoder, uint32_t rowLimit,
                                       uint32_t resize) {
    if (decoder->isProgressive()) return kRowFailed;
    // The choice rests on `resize`, not on the decoder's scale, so the two must agree: for a whole
    // image at full scale the resize dispatcher answers kRowFailed.
    return driveRows(*decoder, resize ? DRAVJ_ProcessData_resize : DRAVJ_ProcessData, rowLimit);
}

RowResult DRAVJ_Decode_Dualcore_8to1() { return kRowPending; }

}  // namespace korvo
