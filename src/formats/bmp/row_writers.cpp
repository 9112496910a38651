/*
 * Turns one row of stored pixels, or of finished sums, into an output format by pairing a pixel
 * layout with writeRow. Nothing is kept between calls, so the caller advances rows and places each
 * one; a step counts two bytes for RGB565 and single bytes otherwise.
 */
#include "formats/bmp/row_writers.h"

#include <algorithm>

using namespace korvo::formats;
using namespace korvo::formats::bmp;

namespace {

template <unsigned Bits>
const uint8_t* writeIndexedRow(const uint8_t* row, void* out, int count, int pixelStep,
                               const uint8_t* colorTable, int format) {
    writeRow(row, out, count, pixelStep, format, IndexedPixels<Bits>{colorTable});
    // Rounds up to whole bytes without the row's padding: five 4-bit pixels take (20 + 7) / 8 = 3
    // bytes. A negative count writes nothing and returns `row` itself.
    return row + (int64_t{std::max(count, 0)} * Bits + 7) / 8;
}

}  // namespace

const uint8_t* DRAVI_BMP_Write1bitOutput(const uint8_t* src, void* out, int count, int pixelStep,
                                         const uint8_t* colorTable, int format) {
    return writeIndexedRow<1>(src, out, count, pixelStep, colorTable, format);
}

const uint8_t* DRAVI_BMP_Write4bitOutput(const uint8_t* src, void* out, int count, int pixelStep,
                                         const uint8_t* colorTable, int format) {
    return writeIndexedRow<4>(src, out, count, pixelStep, colorTable, format);
}

void DRAVI_BMP_Write8bitOutput(const uint8_t* src, void* out, int count, int pixelStep,
                               const uint8_t* colorTable, int format) {
    writeIndexedRow<8>(src, out, count, pixelStep, colorTable, format);
}

void DRAVI_BMP_Write16bitOutput(const uint8_t* src, void* out, int count, int pixelStep, uint32_t redMask,
                                uint32_t greenMask, uint32_t blueMask, uint32_t redShift, uint32_t greenShift,
                                uint32_t blueShift, int format) {
    // The shifts are relative to a 5-6-5 layout: a red mask of 0x7C00 needs a shift of 1, so full
    // red gives 0x7C00 << 1 >> 8 = 0xF8.
    writeRow(src, out, count, pixelStep, format,
             BitFieldPixels{redMask, greenMask, blueMask, redShift, greenShift, blueShift});
}

void DRAVI_BMP_Write24bitOutput(const uint8_t* src, void* out, int count, int pixelStep, int format) {
    writeRow(src, out, count, pixelStep, format, BgrPixels{});
}

void DRAVI_BMP_Write32bitOutput(const uint8_t* src, void* out, int count, int pixelStep, int format) {
    writeRow(src, out, count, pixelStep, format, BgrxPixels{});
}

void DRAVI_BMP_WriteResizedOutput(const uint32_t* sums, void* out, int count, int pixelStep, int format) {
    // These sums hold 10-bit fields, so four samples of 255 add up to 1020 without a carry, and
    // the shift by 2 gives 255 again.
    writeRow(reinterpret_cast<const uint8_t*>(sums), out, count, pixelStep, format, WideSums{});
}

void DRAVI_BMP_WriteResizedOutputWithAlpha(const uint32_t* sums, void* out, int count, int pixelStep,
                                           int format) {
    // The samples were quartered before they were added, so the sums are already colours; their
    // top byte is ignored and the output is opaque.
    DRAVI_BMP_Write32bitOutput(reinterpret_cast<const uint8_t*>(sums), out, count, pixelStep, format);
}

void putPixel(void* buffer, const uint8_t* colorTable, int pixelIndex, int paletteIndex, int format) {
    if (format == KORVO_PIXEL_RGB565_ALPHA) return;
    const ptrdiff_t offset = ptrdiff_t{pixelIndex} * opaquePixelSize(static_cast<uint32_t>(format));
    // Only the low eight bits count, so 256 selects entry 0.
    const auto index = static_cast<uint8_t>(paletteIndex);
    DRAVI_BMP_Write8bitOutput(&index, static_cast<uint8_t*>(buffer) + offset, 1, 0, colorTable, format);
}
