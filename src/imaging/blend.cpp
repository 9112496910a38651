/*
 * Lays an overlay that carries its own alpha over a rectangle of an RGB888 or RGB565 image, in
 * place. The entry point checks pointers, mode and bounds before any pixel is written, and a
 * refusal sets the codec error and returns 0. It then picks the kernel for the mode, and blend()
 * runs that along each overlay row in blocks of sixteen pixels. Both kernels split their pixels
 * into channels and leave the arithmetic to mix().
 */
#include <korvo/imaging/blend.h>

#include "foundation/error.h"
#include "imaging/blocks.h"
#include "imaging/planes.h"
#include "imaging/rgb565.h"

namespace korvo::imaging {
namespace {

using namespace simd;

// The weights add up to 257, so that alpha 0 and alpha 255 are both exact.
U16x8 mix(U16x8 under, U16x8 over, U16x8 alpha) {
    // Each product is shifted on its own because their sum could pass 16 bits; one alone is at
    // most 255 * 256 = 65280. Under 100, over 200 and alpha 128 give (100 * 128 >> 8) + (200 * 129
    // >> 8) = 50 + 100 = 150. The result stays within 255, as joined() requires.
    return ((under * (splat<uint16_t>(256) - alpha)) >> 8) + ((over * (alpha + splat<uint16_t>(1))) >> 8);
}

U8x16 mix(U8x16 under, U8x16 over, U8x16 alpha) {
    const EvenOdd d = EvenOdd::split(under), s = EvenOdd::split(over), a = EvenOdd::split(alpha);
    return EvenOdd{mix(d.even, s.even, a.even), mix(d.odd, s.odd, a.odd)}.joined();
}

struct OverRgb888 {
    static constexpr int kPixelBytes = kRgbBytes;

    void operator()(const uint8_t* overlay, uint8_t* pixels) const {
        const Channels<4> over = loadInterleaved4(overlay);
        const Channels<3> under = loadInterleaved3(pixels);
        const U8x16 alpha = over[3];
        storeInterleaved(pixels, mix(under[0], over[0], alpha), mix(under[1], over[1], alpha),
                         mix(under[2], over[2], alpha));
    }
};

struct OverRgb565 {
    static constexpr int kPixelBytes = kRgb565Bytes;

    void operator()(const uint8_t* overlay, uint8_t* pixels) const {
        const auto [overLow, overHigh, alpha] = loadInterleaved3(overlay);
        const auto [underLow, underHigh] = loadInterleaved2(pixels);
        const Channels<3> over = unpackRgb565(overLow, overHigh), under = unpackRgb565(underLow, underHigh);
        storeRgb565(pixels, mix(under[0], over[0], alpha), mix(under[1], over[1], alpha),
                    mix(under[2], over[2], alpha));
    }
};

template <class Kernel>
void blend(const uint8_t* overlay, Size size, uint8_t* dst, int dstWidth, ptrdiff_t x, int y) {
    constexpr int kPixelBytes = Kernel::kPixelBytes;
    // An overlay pixel is a destination pixel followed by one alpha byte: 4 bytes over RGB888, 3
    // over RGB565.
    constexpr int kOverlayBytes = kPixelBytes + 1;
    const ConstPlane from = packedPlane(overlay, size.width, kOverlayBytes);
    const Plane to = packedPlane(dst, dstWidth, kPixelBytes).from(x * kPixelBytes, y);
    for (int row = 0; row < size.height; ++row) {
        forEachBlock(size.width, Kernel{}, perPixel<kOverlayBytes>(from.row(row)),
                     perPixel<kPixelBytes>(to.row(row)));
    }
}

// The sum is taken in 64 bits so that a large start and length cannot wrap round and pass. Start
// 90 with length 20 does not fit in 100.
bool fits(int start, int length, int available) { return start >= 0 && int64_t{start} + length <= available; }

int refuse(int32_t error) {
    setCodecError(error);
    return 0;
}

}  // namespace
}  // namespace korvo::imaging

using namespace korvo;
using namespace korvo::imaging;

int ZIRUDEROR_CODEC_Blend(const uint8_t* overlay, uint8_t* dst, int ovW, int ovH, int dstW, int dstH, int x,
                          int y, int mode) {
    if (overlay == nullptr || dst == nullptr) return refuse(KORVO_CODEC_ERROR_NULL_ARGUMENT);
    const bool over888 = mode == KORVO_BLEND_RGBA8888_OVER_RGB888;
    if (!over888 && mode != KORVO_BLEND_RGBA5658_OVER_RGB565) {
        return refuse(KORVO_CODEC_ERROR_BLEND_DESTINATION);
    }
    if (!fits(x, ovW, dstW) || !fits(y, ovH, dstH)) return refuse(KORVO_CODEC_ERROR_SIZE);

    const Size size{ovW, ovH};
    // An empty overlay within bounds succeeds and changes nothing.
    if (!size.empty()) (over888 ? blend<OverRgb888> : blend<OverRgb565>)(overlay, size, dst, dstW, x, y);
    return 1;
}
