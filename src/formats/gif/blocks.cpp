/*
 * Walks a GIF from its header through the blocks between its images, and records what they say in
 * the state. The header supplies the screen size and the global colours, so it has to be read
 * before an image is sought. Each search then finishes the previous image's data, applies the
 * graphic controls it meets, skips other extensions and stops at the next image's LZW data.
 * `inImageData` carries that position from one search to the next.
 */
#include "formats/gif/blocks.h"

#include <algorithm>
#include <utility>

#include "formats/gif/colors.h"
#include "formats/gif/window.h"
#include "foundation/byte_reader.h"
#include "foundation/gif_blocks.h"

namespace korvo::formats::gif {
namespace {

using namespace korvo::gif;

constexpr uint8_t kInterlacedFlag = 0x40;
constexpr uint8_t kTransparentFlag = 0x01;
constexpr int kDisposalShift = 2;
constexpr int kDisposalMask = 7;

// Accepts `GIF87a` and `GIF89a`, but also other pairs of digits and any last byte from 'A' to 'z',
// such as `GIF00b`.
bool isSignature(const uint8_t* bytes) {
    const auto isDigit = [](uint8_t c) { return c >= '0' && c <= '9'; };
    return bytes[0] == 'G' && bytes[1] == 'I' && bytes[2] == 'F' && isDigit(bytes[3]) && isDigit(bytes[4]) &&
           bytes[5] >= 'A' && bytes[5] <= 'z';
}

// Reads a colour table and makes it the active one.
bool readColorTable(GIFDecoderInfo& state, int count, uint32_t* table) {
    const uint8_t* triples = take(*state.input, 3 * count);
    if (!triples) return false;
    buildColorTable(triples, count, state.outputFormat, table);
    state.activeColors = table;
    state.activeColorCount = count;
    return true;
}

bool readGraphicControl(GIFDecoderInfo& state) {
    // The size byte, the fields and the terminator.
    const uint8_t* block = take(*state.input, kGraphicControlSize + 2);
    // Taking the terminator together with the fields leaves no sub-blocks to skip afterwards.
    if (!block || block[0] != kGraphicControlSize) return false;
    // A flag byte of 0x09, for example, gives disposal 2 (0x09 >> 2) and sets the transparent flag
    // (its lowest bit).
    state.disposal = block[1] >> kDisposalShift & kDisposalMask;
    state.transparent = block[1] & kTransparentFlag;
    state.delay = loadLe16(block + 2) * kMillisecondsPerDelayUnit;
    state.transparentIndex = state.transparent ? block[4] : kNoTransparentIndex;
    return true;
}

bool readExtension(GIFDecoderInfo& state) {
    const uint8_t* label = take(*state.input, 1);
    if (!label) return false;
    return *label == kGraphicControlLabel ? readGraphicControl(state) : skipSubBlocks(*state.input);
}

// A stray separator is usually followed by absurd numbers: a size past the limit, or a position past it
// without a size. A frame that has a size may lie anywhere, even wholly off the screen, where it leaves
// the background showing.
bool isPlausibleDescriptor(const uint8_t* descriptor) {
    const uint16_t left = loadLe16(descriptor), top = loadLe16(descriptor + 2);
    const uint16_t width = loadLe16(descriptor + 4), height = loadLe16(descriptor + 6);
    if (std::max(width, height) > KORVO_MAX_SIDE) return false;
    return std::max(left, top) <= KORVO_MAX_SIDE || (width > 0 && height > 0);
}

// Reads from an image descriptor up to the first sub-block of its data.
bool readImageStart(GIFDecoderInfo& state) {
    // This needs no null check, because `findImage` has just peeked at the same bytes.
    const uint8_t* descriptor = take(*state.input, kImageDescriptorSize);
    state.imageLeft = loadLe16(descriptor);
    state.imageTop = loadLe16(descriptor + 2);
    state.imageWidth = loadLe16(descriptor + 4);
    state.imageHeight = loadLe16(descriptor + 6);
    state.interlaced = (descriptor[8] & kInterlacedFlag) != 0;
    state.interlacePass = state.interlaced;
    state.currentRow = 0;

    // Going back to the global table for each image keeps the local colours of an earlier one from
    // carrying over.
    state.activeColors = state.globalColors;
    state.activeColorCount = state.globalColorCount;
    const auto localCount = static_cast<int>(colorTableEntries(descriptor[8]));
    if (localCount > 0 && !readColorTable(state, localCount, state.localColors)) return false;
    // This has to wait until a local table has been read, since the limit is the count of the
    // active table.
    if (state.transparentIndex > state.activeColorCount) {
        state.transparent = 0;
        state.transparentIndex = kNoTransparentIndex;
    }

    const uint8_t* codeSize = take(*state.input, 1);
    if (!codeSize) return false;
    state.minimumCodeSize = *codeSize;
    // Tells the next search that sub-blocks lie ahead, whether or not the image gets decoded.
    state.input->inImageData = 1;
    return true;
}

// Bytes that start no block are passed over, the trailer among them.
bool findImage(GIFDecoderInfo& state) {
    GIFInputBuffer& input = *state.input;
    // Skips what the decoder left of the previous image. The code reader only peeks at the empty
    // sub-block that ends the data, so it is still there to stop the skip.
    if (std::exchange(input.inImageData, 0) && !skipSubBlocks(input)) return false;

    while (const uint8_t* introducer = take(input, 1)) {
        if (*introducer == kExtensionIntroducer) {
            if (!readExtension(state)) return false;
        } else if (*introducer == kImageSeparator) {
            // The descriptor is only peeked at. If it proves implausible, the search resumes at
            // the byte right after the separator, and a real block that starts within these bytes
            // is not lost.
            const uint8_t* descriptor = peek(input, kImageDescriptorSize);
            if (!descriptor) return false;
            if (isPlausibleDescriptor(descriptor)) return readImageStart(state);
        }
    }
    return false;
}

}  // namespace

bool readHeader(GIFDecoderInfo& state) {
    const uint8_t* header = take(*state.input, kHeaderSize);
    if (!header || !isSignature(header)) return false;
    // The offsets count from the start of the file: six signature bytes, then width, height, the
    // flags that give the table size, and the background index.
    state.screenWidth = loadLe16(header + 6);
    state.screenHeight = loadLe16(header + 8);
    state.globalColorCount = static_cast<int32_t>(colorTableEntries(header[10]));
    state.backgroundIndex = header[11];
    // An empty screen fails before the colour table is read.
    return state.screenWidth > 0 && state.screenHeight > 0 &&
           readColorTable(state, state.globalColorCount, state.globalColors);
}

}  // namespace korvo::formats::gif

int DRAVI_ParseGIFHeader(void*, GIFDecoderInfo* state) {
    GIFInputBuffer& input = *state->input;
    if (ZIRUDEROR_Seek_IO(input.source, 0, SEEK_SET) != 0) return 0;
    // After the seek, the bytes in the window belong to the old position. A flag left set would
    // make the next search skip sub-blocks where the first block begins.
    input.unread = 0;
    input.inImageData = 0;
    return korvo::formats::gif::readHeader(*state);
}

int DRAVI_SeekImageData(void*, GIFDecoderInfo* state) {
    // The flag lets `ZIRUDERORI_DecodeAGIF` refuse to decode when no image was found;
    // `DRAVI_DecodeGIFImage` clears it once it takes the image up.
    state->imagePending = korvo::formats::gif::findImage(*state);
    return state->imagePending;
}
