/*
 * Checks the blending of an overlay with alpha onto a canvas of 3-byte or 2-byte pixels. The
 * expected canvas is blended pixel by pixel with blendPixel, and all of it is compared, so a write
 * outside the rectangle shows too. Refused requests are told apart by the code left in
 * debug_DravCodecError, a global that a successful call must leave alone.
 */
#include "imaging/images.h"

namespace korvo::test {
namespace {

// Exact at both ends: alpha 255 gives (under * 1 >> 8) + (over * 256 >> 8) = over, and alpha 0
// gives under. In between, cutting each term by itself can lose one: 101 on 101 at 128 gives 50 +
// 50.
int mix(int under, int over, int alpha) { return (under * (256 - alpha) >> 8) + (over * (alpha + 1) >> 8); }

void blendPixel(const uint8_t* over, uint8_t* under, int pixelBytes) {
    const int alpha = over[pixelBytes];
    if (pixelBytes == 3) {
        for (int c = 0; c < 3; ++c) under[c] = mix(under[c], over[c], alpha);
        return;
    }
    const int s = over[0] | over[1] << 8, d = under[0] | under[1] << 8;
    const uint16_t word =
        packRgb565(mix(d >> 8 & 0xF8, s >> 8 & 0xF8, alpha), mix(d >> 3 & 0xFC, s >> 3 & 0xFC, alpha),
                   mix(d << 3 & 0xF8, s << 3 & 0xF8, alpha));
    under[0] = word & 0xFF;
    under[1] = word >> 8;
}

TEST(Blend, MixesTheRectangleAndNothingElse) {
    constexpr Size kCanvas{53, 40};
    for (const auto& [mode, bytes] :
         {std::pair{KORVO_BLEND_RGBA8888_OVER_RGB888, 3}, {KORVO_BLEND_RGBA5658_OVER_RGB565, 2}}) {
        for (const auto& [size, x, y] :
             {std::tuple{kCanvas, 0, 0}, {{1, 1}, 52, 39}, {{17, 5}, 3, 2}, {{0, 5}, 3, 2}}) {
            const Picture overlay = noise(size, bytes + 1, 2);
            Picture expected = noise(kCanvas, bytes);
            const GuardedBuffer src(overlay.pixels), dst(expected.pixels);
            for (int j = 0; j < size.height; ++j) {
                for (int i = 0; i < size.width; ++i)
                    blendPixel(overlay.at(i, j), expected.at(x + i, y + j), bytes);
            }
            debug_DravCodecError = -1;
            EXPECT_EQ(ZIRUDEROR_CODEC_Blend(src.data(), dst.data(), size.width, size.height, kCanvas.width,
                                            kCanvas.height, x, y, mode),
                      1);
            EXPECT_TRUE(samePixels(dst, expected)) << size << ", mode " << mode;
            EXPECT_EQ(debug_DravCodecError, -1);
        }
    }
}

// The first call has three faults and the second two of them, which fixes the order of the checks:
// null source, mode, position. Each read resets the code, so none is left over for the next.
TEST(Blend, ReportsTheFirstFault) {
    const Bytes overlay(4 * 4 * 4, 255);
    const auto errorOf = [](const uint8_t* src, int x, int y, int mode) {
        EXPECT_TRUE(writes(untouched(4 * 4 * 3), [&](uint8_t* dst) {
            EXPECT_EQ(ZIRUDEROR_CODEC_Blend(src, dst, 4, 4, 4, 4, x, y, mode), 0);
        }));
        return std::exchange(debug_DravCodecError, 0);
    };
    EXPECT_EQ(errorOf(nullptr, 1, 0, 7), 15);
    EXPECT_EQ(errorOf(overlay.data(), 1, 0, 7), 9);
    for (const auto& [x, y] : {std::pair{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {INT32_MAX, 0}})
        EXPECT_EQ(errorOf(overlay.data(), x, y, 5), 12);
}

}  // namespace
}  // namespace korvo::test
