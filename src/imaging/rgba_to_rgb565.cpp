/*
 * Packs RGBA8888 pixels into RGB565, dropping alpha and the low bits of each channel. Callers
 * choose between one pass and strips on threads; both end in convertRows, which treats packed rows
 * as one long run of pixels. When the strips cannot be run, the calling thread converts the whole
 * image instead.
 */
#include <korvo/imaging/from_rgba.h>

#include "imaging/blocks.h"
#include "imaging/conversion.h"
#include "imaging/planes.h"
#include "imaging/rgb565.h"

namespace korvo::imaging {
namespace {

void convertRows(Size size, const uint8_t* src, uint16_t* dst) {
    const auto kernel = [](const uint8_t* from, uint8_t* to) {
        const auto [red, green, blue, alpha] = simd::loadInterleaved4(from);
        storeRgb565(to, red, green, blue);
    };
    // Packed rows are one long row.
    forEachBlock(ptrdiff_t(size.area()), kernel, perPixel<kRgbaBytes>(src),
                 perPixel<kRgb565Bytes>(reinterpret_cast<uint8_t*>(dst)));
}

void convert(Size size, const uint8_t* src, uint16_t* dst, Threads threads) {
    if (size.empty()) return;
    const auto makeStrip = [&](int firstRow, int rows) {
        // Widened before multiplying, so that a large image does not overflow an int.
        const ptrdiff_t first = ptrdiff_t{firstRow} * size.width;
        return Rgb565Strip{size.width, rows, dst + first, src + first * kRgbaBytes};
    };
    // The count rounds down but stays at 1 for an image shorter than kStripHeight.
    const StripLayout layout{size.height, kStripHeight, std::max(size.height / kStripHeight, 1)};
    if (threads == Threads::No || !runStrips(layout, _rgba8888_to_rgb565_tp, makeStrip)) {
        convertRows(size, src, dst);
    }
}

}  // namespace
}  // namespace korvo::imaging

using namespace korvo::imaging;

void rgba8888_to_rgb565(int width, int height, const uint8_t* src, uint16_t* dst) {
    convert({width, height}, src, dst, conversionThreads(height));
}

void _rgba8888_to_rgb565_sg(int width, int height, const uint8_t* src, uint16_t* dst) {
    convert({width, height}, src, dst, Threads::No);
}

void _rgba8888_to_rgb565_tps(int width, int height, const uint8_t* src, uint16_t* dst) {
    convert({width, height}, src, dst, Threads::Yes);
}

void _rgba8888_to_rgb565_tp(Rgb565Strip* strip) {
    convertRows({strip->width, strip->rows}, strip->src_row, strip->dst_row);
}
