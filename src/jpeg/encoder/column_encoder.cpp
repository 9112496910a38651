// Codes prepared blocks one MCU column at a time. Each MCU row has a stream of its own, and a restart marker
// between two rows is all it takes to join them.
#include <algorithm>
#include <new>
#include <utility>

#include "foundation/arithmetic.h"
#include "jpeg/encoder/baseline.h"

using namespace korvo;
using namespace korvo::encoder;

namespace {

constexpr int64_t kSmallestUsefulShare = 128;  // bytes for each block of an MCU
constexpr int64_t kDefaultRowCapacity = 4096;

// A row's share of the expected size, and a quarter more.
size_t rowCapacity(const JEInfo& encoder) {
    const int64_t expected = encoder.params ? std::max(encoder.params->expectedSize, 0) : 0;
    const int64_t share = ceilDiv<int64_t>(expected * 5 / 4, encoder.scan.mcuRows);
    if (share < kSmallestUsefulShare * encoder.scan.blockCount) return kDefaultRowCapacity;
    return static_cast<size_t>(std::min<int64_t>(share, INT32_MAX));
}

// Columns make the whole scan, so they cannot follow MCUs that were coded another way.
bool isScanEmpty(const JEInfo& encoder) {
    const JECoefCtl& at = encoder.position;
    return at.imcuRow == 0 && at.mcuRowOffset == 0 && at.mcuColumn == 0;
}

bool joinRows(EntropyStream& output, std::span<EntropyStream> rows) {
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0 && !writeMarker(output, restartMarker(static_cast<int>(i) - 1))) return false;
        if (!padToByte(rows[i]) || !output.dest.write(rows[i].dest.buffered())) return false;
    }
    return true;
}

}  // namespace

int __rav_jpeg_enc_col_encoder_init(JEInfo* encoder) {
    if (!encoder || !isScanEmpty(*encoder)) return 0;
    const Scan& scan = encoder->scan;
    const int interval = encoder->stream.restarts.interval();
    if (scan.mcuRows > 1 && interval != scan.mcusPerRow) return 0;

    std::unique_ptr<EntropyStream[]> rows(new (std::nothrow) EntropyStream[scan.mcuRows]);
    if (!rows) return 0;
    for (EntropyStream& row : std::span(rows.get(), scan.mcuRows)) {
        // Only a lone row can be longer than the interval, and so hold markers of its own.
        row.restarts = RestartSchedule(interval);
        if (!row.dest.openOwnMemory(rowCapacity(*encoder))) return 0;
    }
    encoder->columns = {.rows = std::move(rows),
                        .firstSample = reinterpret_cast<uintptr_t>(encoder->source[0])};
    return 1;
}

int __rav_jpeg_enc_col_entroy_encoder(JEInfo* encoder, JEBlock* const* mcus, const uint8_t** column) {
    if (!encoder || !mcus) return 0;
    ColumnStreams& columns = encoder->columns;
    if (!columns.rows || columns.columnsDone == encoder->scan.mcusPerRow) return 0;
    for (int& row = columns.nextRow; row < encoder->scan.mcuRows; ++row) {
        if (!codePreparedMcu(*encoder, columns.rows[row], mcus + row * kMaxBlocksInMcu)) return 0;
    }
    columns.nextRow = 0;
    const int samplesDone = ++columns.columnsDone * kBlockSide * encoder->maxSampling.h;
    if (column) *column = reinterpret_cast<const uint8_t*>(columns.firstSample + samplesDone);
    return 1;
}

int __rav_jpeg_enc_col_encoder_finish(JEInfo* encoder) {
    if (!encoder || !encoder->columns.rows || !isScanEmpty(*encoder)) return 0;
    if (encoder->columns.columnsDone < encoder->scan.mcusPerRow) return 0;
    const ColumnStreams columns = std::exchange(encoder->columns, {});
    if (encoder->stream.dest.kind() == KORVO_DEST_CALLBACK) return 0;
    if (!joinRows(encoder->stream, {columns.rows.get(), static_cast<size_t>(encoder->scan.mcuRows)})) {
        return encoder->fail(KORVO_ENCODE_OUT_OF_MEMORY);
    }
    encoder->position.imcuRow = encoder->imcuRows;
    return 1;
}
