// The walk along the MCUs of one iMCU row, which all sequential row decoders share. It decodes the MCUs that
// the window needs, and passes over the others as cheaply as the source allows.
#pragma once

#include <array>
#include <cstring>

#include "jpeg/decoder/decoder_info.h"

namespace korvo {

// The blocks of one MCU.
class McuBlocks {
public:
    McuBlocks() {
        for (int i = 0; i < kMaxBlocksInMcu; ++i) pointers_[i] = storage_[i];
    }
    McuBlocks(const McuBlocks&) = delete;
    McuBlocks& operator=(const McuBlocks&) = delete;

    Coef* const* pointers() const { return pointers_; }
    const Coef* operator[](int block) const { return storage_[block]; }

    void clear(int count) { std::memset(storage_, 0, count * sizeof storage_[0]); }
    void clearDc(int count) {
        for (int i = 0; i < count; ++i) storage_[i][0] = 0;
    }

private:
    alignas(kWorkAlignment) Coef storage_[kMaxBlocksInMcu][kBlockCoefs] = {};
    Coef* pointers_[kMaxBlocksInMcu];
};

// Where a block of the MCU belongs.
struct BlockPlace {
    const ComponentInfo* component;  // the frame's record
    int x, y;                        // among that component's blocks in the MCU
    int blocksWide;
};

using McuLayout = std::array<BlockPlace, kMaxBlocksInMcu>;

// The first blocksInMcu entries describe an MCU of the current scan.
McuLayout mcuLayout(const DecoderInfo& decoder);

struct ColumnRange {
    int first, end;

    bool contains(int column) const { return column >= first && column < end; }
};

// The MCUs of `mcuSpan` image pixels, out of `mcus` in a row, that meet the source window.
ColumnRange windowColumns(const DecoderInfo& decoder, int mcuSpan, int mcus);
// The same for the MCUs of the current scan.
ColumnRange windowColumns(const DecoderInfo& decoder);

// Whether the current iMCU row is so near the bottom that failing data is no reason to give the picture up.
bool isInToleratedTail(const DecoderInfo& decoder);

// Records the published position as the one that failed.
void noteFailedMcu(DecoderInfo& decoder);

// The MCU decoder that yields DC values only.
McuDecodeFunc dcDecoder(const DecoderInfo& decoder);

struct McuDecoders {
    McuDecodeFunc plain;
    McuDecodeFunc resuming = nullptr;  // when set, each MCU row starts at a snapshot of the region index
};

struct WalkPlan {
    McuDecoders interior;
    McuDecoders lastColumn = interior;
};

enum class WalkResult {
    Complete,
    TailLost,  // the data failed in the tolerated tail; flat blocks were stored for the rest
    Damaged,
};

namespace detail {

ColumnRange columnsToStore(const DecoderInfo& decoder);
McuDecodeFunc skipDecoder(const DecoderInfo& decoder, McuDecodeFunc plain);

}  // namespace detail

// Calls store(blocks, mcuRowInIMcu, mcuColumn) for each MCU of the current iMCU row that the window needs.
// With `DcOnly` only the first coefficient of each block means anything.
template <bool DcOnly, class Store>
WalkResult walkMcus(DecoderInfo& decoder, const WalkPlan& plan, Store store) {
    const ColumnRange stored = detail::columnsToStore(decoder);
    const bool indexed = plan.interior.resuming != nullptr;
    const ColumnRange read = indexed ? ColumnRange{roundDown(stored.first, decoder.snapshotGroup), stored.end}
                                     : ColumnRange{0, decoder.mcusPerRow};
    const McuDecodeFunc skip = detail::skipDecoder(decoder, plan.interior.plain);
    const int blockCount = decoder.blocksInMcu;

    McuBlocks blocks;
    bool lost = false;
    for (int row = 0; row < decoder.coefController.mcuRowsPerIMcu; ++row) {
        decoder.mcuRowInIMcu = row;
        for (int column = read.first; column < read.end; ++column) {
            decoder.mcuColumn = column;
            const bool wanted = stored.contains(column);
            const McuDecoders& decoders = column == decoder.mcusPerRow - 1 ? plan.lastColumn : plan.interior;
            const McuDecodeFunc decode =
                indexed && column == read.first ? decoders.resuming : (wanted ? decoders.plain : skip);

            if (wanted) DcOnly ? blocks.clearDc(blockCount) : blocks.clear(blockCount);
            if (!lost && !decode(&decoder, blocks.pointers())) {
                noteFailedMcu(decoder);
                if (!isInToleratedTail(decoder)) return WalkResult::Damaged;
                lost = true;
                blocks.clear(blockCount);
            }
            if (wanted) store(blocks, row, column);
        }
    }
    return lost ? WalkResult::TailLost : WalkResult::Complete;
}

}  // namespace korvo
