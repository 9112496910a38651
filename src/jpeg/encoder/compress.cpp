/*
 * Takes an image through the encoder one iMCU row at a time: the format's reader supplies samples,
 * transformMcu makes quantised blocks of them, and the blocks are coded or stored. Baseline reuses
 * one MCU of blocks on the stack, while a progressive encode writes to stored blocks that outlast
 * the row. Both walk the row with forEachMcu, and encoder.position tells the steps which MCU they
 * are at.
 */
#include "jpeg/encoder/compress.h"

#include <algorithm>

#include "jpeg/encoder/baseline.h"
#include "jpeg/encoder/neon/block_kernels.h"
#include "jpeg/encoder/progressive_passes.h"
#include "jpeg/encoder/scan_geometry.h"

namespace korvo::encoder {
namespace {

void transformMcu(const JEInfo& encoder, uint8_t* const* const* samples, const McuPointers& blocks) {
    for (int i = 0; i < encoder.scan.blockCount; ++i) {
        const McuBlock& member = encoder.scan.blocks[i];
        const Component& component = *member.component;
        const BlockPlace place = placeOf(member, encoder.position);
        JEBlock& block = *blocks[i];
        // MCUs may reach past the component's edge. If it is 5 blocks wide and its MCUs take 2,
        // the third MCU has columns 4 and 5, and column 5 is filled in below.
        if (place.column < component.widthInBlocks && place.row < component.heightInBlocks) {
            transformBlock(samples[component.index] + place.rowInImcuRow * kBlockSide,
                           place.column * kBlockSide, encoder.quantTables[component.quantTable]->divisors,
                           block);
        } else {
            // Outside the image, so never a component's first block. Repeating the DC costs fewest bits.
            std::ranges::fill(block, 0);
            block[0] = (*blocks[i - 1])[0];
        }
    }
}

}  // namespace

bool processAllRows(JEInfo& encoder) {
    while (!encoder.allRowsCoded()) {
        if (!__rav_jpeg_enc_process_image_data(&encoder)) return false;
    }
    return true;
}

}  // namespace korvo::encoder

using namespace korvo::encoder;

int __rav_jpeg_enc_process_image_data(JEInfo* encoder) {
    if (!encoder->format->read(encoder)) return 0;
    std::array<uint8_t**, kMaxComponents> samples{};
    // Collected after the read, so these are the row pointers as the reader left them. Unused
    // entries stay null.
    std::ranges::transform(encoder->components, samples.begin(), &Component::rows);
    return encoder->progressive ? __rav_jpeg_enc_compress_first_pass(encoder, samples.data())
                                : __rav_jpeg_enc_compress_data(encoder, samples.data());
}

int __rav_jpeg_enc_compress_data(JEInfo* encoder, uint8_t* const* const* samples) {
    alignas(BlockPool::kAlignment) JEBlock storage[kMaxBlocksInMcu];
    McuPointers blocks{};
    for (int i = 0; i < kMaxBlocksInMcu; ++i) blocks[i] = &storage[i];

    return forEachMcu(*encoder, [&] {
        transformMcu(*encoder, samples, blocks);
        return codeBaselineMcu(*encoder, encoder->stream, blocks.data());
    });
}

int __rav_jpeg_enc_compress_first_pass(JEInfo* encoder, uint8_t* const* const* samples) {
    if (!encoder->progressive) return 0;

    // The first scan has every component, so walking its MCUs reaches every block.
    const JECoefCtl rowStart = encoder->position;
    McuPointers blocks{};
    forEachMcu(*encoder, [&] {
        // Must come first, since transformMcu writes through these pointers.
        locateStoredMcu(*encoder, blocks);
        transformMcu(*encoder, samples, blocks);
        return true;
    });
    // The walk has moved the position on. It goes back so that the output step handles the blocks
    // just stored.
    encoder->position = rowStart;
    return __rav_jpeg_enc_compress_output(encoder);
}

void __rav_jpeg_enc_do_forward_dct(JEInfo* encoder, const Component* component, uint8_t* const* rows,
                                   JEBlock* blocks, int startRow, int startColumn, int blockCount) {
    const Divisors& divisors = encoder->quantTables[component->quantTable]->divisors;
    for (int i = 0; i < blockCount; ++i) {
        // Blocks are 8 samples apart: with startColumn 16, block 2 starts at column 32.
        transformBlock(rows + startRow, startColumn + i * kBlockSide, divisors, blocks[i]);
    }
}
