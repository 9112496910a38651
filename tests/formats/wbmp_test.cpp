/*
 * Decodes small WBMP files built in memory and compares the pixels with Netpbm's or with a
 * reference scaling of the decoder's own full-size picture. Those cases go through decodeWbmp; the
 * last one calls the exported number helpers directly. Random row bits make a misplaced row or bit
 * visible as a pixel difference.
 */
#include "decoding.h"
#include "fixtures.h"
#include "foundation/geometry.h"

namespace korvo::test {
namespace {

constexpr Pixel kTopSixBits{0xFC, 0xFC, 0xFC, 0xFF};

// 131 x 50: the width takes two bytes.
Bytes wbmpFile() {
    // Seven bits a byte, the top bit meaning more follow: 0x81 0x03 is 1 * 128 + 3 = 131, and 131
    // pixels need 17 bytes a row.
    Bytes file{0, 0, 0x81, 0x03, 50};
    append(file, randomBytes(17 * 50));
    return file;
}

Decoded decodeWbmp(Ask ask, const Bytes& file = wbmpFile()) {
    return decode(ZIRUDERORI_DecodeWBMP, file, ask);
}

TEST(Wbmp, EqualsNetpbmAndIsCentredRoundingUp) {
    saveFuzzSeed("wbmp", wbmpFile());
    const Picture expected = toRgba(fromPnm(run("wbmptopbm | pamdepth -quiet 255", wbmpFile())));
    for (const InputSourceType source : {KORVO_SOURCE_MEMORY, KORVO_SOURCE_PATH}) {
        for (const PixelFormat format : {KORVO_PIXEL_RGB888, KORVO_PIXEL_RGBA8888, KORVO_PIXEL_BGRA8888}) {
            // 3 spare pixels each way put the picture at (3 + 1) / 2 = 2.
            const Decoded decoded = decodeWbmp({134, 53, 0, format, source});
            EXPECT_EQ(decoded.outputSize, std::pair(131, 50));
            EXPECT_TRUE(samePixels(decoded.picture, inFormat(placed(expected, 134, 53, 2, 2), format)));
        }
    }
    EXPECT_EQ(decodeWbmp({2, 1, 0, KORVO_PIXEL_RGB565}, {0, 0, 2, 1, 0x80}).picture.pixels,
              (Bytes{0xDF, 0xFF, 0, 0}));
}

TEST(Wbmp, ScalesToFiveGreys) {
    // White masked to six bits is 0xFC, and a quarter of it is exactly 63, so four points average
    // to 0, 63, 126, 189 or 252.
    const Picture quartered = masked(decodeWbmp({131, 50}).picture, kTopSixBits);
    const Picture fitted = placed(fourPointScaled(quartered, 40, 15), 40, 40, 0, 13);
    EXPECT_TRUE(samePixels(decodeWbmp({40, 40}).picture, fitted));
    EXPECT_TRUE(
        samePixels(decodeWbmp({40, 10}).picture, placed(fourPointScaled(quartered, 26, 10), 40, 10, 7, 0)));
    EXPECT_TRUE(
        samePixels(decodeWbmp({40, 70, KORVO_OPTION_STRETCH}).picture, fourPointScaled(quartered, 40, 70)));
}

TEST(Wbmp, FillsABoxOfItsOwnShapeAndKeepsEverySide) {
    Bytes thin{0, 0, 0x87, 0x68, 1};  // 1000 x 1
    append(thin, randomBytes(125));
    // Each box is the image's shape after rounding: 131 * 25 / 50 = 65.5 gives 66, while 1000 x 1
    // at width 3 keeps one row instead of none.
    const struct {
        Bytes file;
        Size image;
        int width, height;
    } cases[] = {{wbmpFile(), {131, 50}, 66, 25},
                 {wbmpFile(), {131, 50}, 44, 17},
                 {wbmpFile(), {131, 50}, 16, 6},
                 {thin, {1000, 1}, 500, 1},
                 {thin, {1000, 1}, 3, 1}};
    for (const auto& [file, image, width, height] : cases) {
        const Picture quartered = masked(decodeWbmp({image.width, image.height}, file).picture, kTopSixBits);
        const Decoded decoded = decodeWbmp({width, height}, file);
        EXPECT_EQ(decoded.outputSize, std::pair(width, height));
        EXPECT_TRUE(samePixels(decoded.picture, fourPointScaled(quartered, width, height))) << width;
    }
}

TEST(Wbmp, RefusesOtherTypesShortFilesAndOtherSourcesAndFormats) {
    Bytes endlessWidth(30, 0x80);
    endlessWidth[0] = endlessWidth[1] = 0;
    // In order: a nonzero type, a continued fixed header, 9 pixels with one of their two bytes, a
    // zero width, and a width that never ends.
    for (const Bytes& file :
         {Bytes{1, 0, 1, 1, 0}, {0, 0x80, 1, 1, 0}, {0, 0, 9, 1, 0}, {0, 0, 0, 1, 0}, endlessWidth}) {
        EXPECT_EQ(decodeWbmp({9, 9, KORVO_OPTION_STRETCH}, file).result, 0);
    }
    EXPECT_EQ(decodeWbmp({9, 9, 0, KORVO_PIXEL_ARGB8888}).result, 0);
    EXPECT_EQ(decodeWbmp({9, 9, 0, KORVO_PIXEL_RGBA8888, KORVO_SOURCE_STDIO}).result, 0);
}

TEST(Wbmp, NumberHelpers) {
    const uint8_t data[] = {0x81, 0xEA, 0x30, 0x7F};
    GuardedBuffer packed(3);
    int index = 0;
    int count = 0;
    for (const int expected : {30000, 127, 0}) {
        // index carries over between calls: 1 * 16384 + 106 * 128 + 48 = 30000, then 0x7F, then
        // the end of the data with a count of 0.
        DRAVI_WBMPdecodeMultibyte(data, 4, &index, &count, packed.data());
        EXPECT_EQ(DRAVI_WBMPgetMultibyte2Int(packed.data(), count, count), expected);
    }
    EXPECT_EQ(count, 0);
    EXPECT_EQ(DRAVI_WBMPpow(-3, 5), -243);
    EXPECT_EQ(drav_pow(2, 31), INT32_MIN);
    EXPECT_EQ(drav_pow(7, -1), 1);
}

}  // namespace
}  // namespace korvo::test
