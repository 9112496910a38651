// How the blocks of a scan group into MCUs, and the walk over those.
#pragma once

#include "jpeg/encoder/encoder.h"

// Lay out the MCUs of the encoder's current scan (T.81 A.2).
KORVO_API int __rav_jpeg_enc_setup_scan(JEInfo* encoder);
KORVO_API int kjpeg_per_scan_setup(JEInfo* encoder);

// Moves to the first MCU of the current iMCU row.
KORVO_API void __rav_jpeg_enc_setup_imcu(JEInfo* encoder);

namespace korvo::encoder {

// Calls `code()` with `encoder.position` at each MCU that is left in the iMCU row, then moves to the
// next row. If `code()` fails, the position stays at that MCU.
template <class Code>
bool forEachMcu(JEInfo& encoder, Code&& code) {
    if (encoder.allRowsCoded()) return false;
    JECoefCtl& at = encoder.position;
    for (; at.mcuRowOffset < at.mcuRowsInImcuRow; ++at.mcuRowOffset, at.mcuColumn = 0) {
        for (; at.mcuColumn < encoder.scan.mcusPerRow; ++at.mcuColumn) {
            if (!code()) return false;
        }
    }
    ++at.imcuRow;
    __rav_jpeg_enc_setup_imcu(&encoder);
    return true;
}

// Where a block of the MCU at `at` lies in its component, in blocks.
struct BlockPlace {
    int column;
    int rowInImcuRow;
    int row;
};

inline BlockPlace placeOf(const McuBlock& block, const JECoefCtl& at) {
    const int rowInImcuRow = at.mcuRowOffset + block.y;
    return {at.mcuColumn * block.mcuWidth + block.x, rowInImcuRow,
            at.imcuRow * block.component->sampling.v + rowInImcuRow};
}

using McuPointers = std::array<JEBlock*, kMaxBlocksInMcu>;

// Points `blocks` at the current MCU in the whole-image arrays of a progressive encoder.
inline void locateStoredMcu(const JEInfo& encoder, McuPointers& blocks) {
    for (size_t i = 0; const McuBlock& block : encoder.scan.mcuBlocks()) {
        const BlockPlace place = placeOf(block, encoder.position);
        blocks[i++] = &block.component->coefficients.rows[place.row][place.column];
    }
}

}  // namespace korvo::encoder
