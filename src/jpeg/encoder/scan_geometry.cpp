/*
 * Works out from the current scan's script how many MCUs the scan has and which blocks form each,
 * and resets the position within an iMCU row. The script must therefore be in place before either
 * step.
 */
#include "jpeg/encoder/scan_geometry.h"

#include <algorithm>

#include "foundation/arithmetic.h"

using namespace korvo;
using namespace korvo::encoder;

int __rav_jpeg_enc_setup_scan(JEInfo* encoder) {
    Scan& scan = encoder->scan;
    // A scan of one component has one block to an MCU and covers just that component's own blocks,
    // without filling up to whole iMCUs.
    if (scan.script.componentCount == 1) {
        const Component& component = encoder->scanComponent(0);
        scan.mcusPerRow = component.widthInBlocks;
        scan.mcuRows = component.heightInBlocks;
        scan.blockCount = 1;
        scan.blocks[0] = {.component = &component};
        return 1;
    }

    scan.mcusPerRow = ceilDiv(encoder->width, kBlockSide * encoder->maxSampling.h);
    scan.mcuRows = encoder->imcuRows;
    scan.blockCount = 0;
    for (int i = 0; i < scan.script.componentCount; ++i) {
        const Component& component = encoder->scanComponent(i);
        const auto [h, v] = component.sampling;
        // Checked before the blocks are written, so the array cannot overflow. 4:2:0 needs 4 + 1 +
        // 1 = 6.
        if (scan.blockCount + h * v > kMaxBlocksInMcu) {
            logReason(__func__, "excess MAX_BLOCKS_IN_MCU", 3098);
            return encoder->fail(KORVO_ENCODE_BAD_PARAMETERS);
        }
        for (int block = 0; block < h * v; ++block) {
            scan.blocks[scan.blockCount++] = {&component, i, block % h, block / h, h};
        }
    }
    return 1;
}

int kjpeg_per_scan_setup(JEInfo* encoder) { return __rav_jpeg_enc_setup_scan(encoder); }

void __rav_jpeg_enc_setup_imcu(JEInfo* encoder) {
    JECoefCtl& at = encoder->position;
    at = {.imcuRow = at.imcuRow, .mcuRowsInImcuRow = 1};
    if (encoder->scan.script.componentCount == 1) {
        const Component& component = encoder->scanComponent(0);
        // With 5 block rows and v = 2, the third iMCU row has only 5 - 2 * 2 = 1.
        const int rowsLeft = component.heightInBlocks - at.imcuRow * component.sampling.v;
        at.mcuRowsInImcuRow = std::min(component.sampling.v, rowsLeft);
    }
}
