// Every input layout, against planar input that holds the samples it should give.
#include <array>

#include "encoding.h"
#include "foundation/pixel_format.h"
#include "jpeg/encoder/neon/row_kernels.h"
#include "jpeg/encoder/readers.h"
#include "jpeg/encoder/setup.h"
#include "jpeg/encoder/yuv_helpers.h"

namespace korvo::test {
namespace {

// At this quality a sample that is off by one changes the stream.
constexpr int kExact = 100;
// 16 x 16 fills one 4:2:0 iMCU exactly and 17 x 33 exceeds the grid by one each way, so edges are
// repeated. Odd sides also leave chroma samples that cover fewer than four pixels.
constexpr std::pair<int, int> kSizes[] = {{1, 1}, {2, 2}, {7, 9}, {16, 16}, {17, 33}, {50, 19}};

using Triple = std::array<int, 3>;

// Twelve-bit fixed point without rounding. The luma weights add up to 4096, so white stays 255.
// The shift rounds negative chroma down: for pure red, Cb is 128 - 44 = 84, where the function
// below gives 85.
Triple truncatedYcc(Triple rgb) {
    const auto [r, g, b] = rgb;
    return {(1225 * r + 2404 * g + 467 * b) >> 12, 128 + ((-691 * r - 1357 * g + 2048 * b) >> 12),
            128 + ((2048 * r - 1715 * g - 333 * b) >> 12)};
}

// Sixteen-bit fixed point. Luma adds a half, 32768. Chroma adds 128 * 65536 + 32767, one less than
// a half, so that pure blue gives 16777215 >> 16 = 255 and not 256, which would wrap to 0 in a
// byte.
Triple roundedYcc(Triple rgb) {
    const auto [r, g, b] = rgb;
    return {(19595 * r + 38470 * g + 7471 * b + 32768) >> 16,
            (-11059 * r - 21709 * g + 32768 * b + 8421375) >> 16,
            (32768 * r - 27439 * g - 5329 * b + 8421375) >> 16};
}

// Beyond the image, its edge.
Triple rgbAt(const RawInfo& raw, int x, int y) {
    const uint8_t* p = raw.pixels + (std::min(y, raw.height - 1) * raw.width + std::min(x, raw.width - 1)) *
                                        bytesPerPixel(raw.format);
    if (raw.format == KORVO_PIXEL_BGRA8888) return {p[2], p[1], p[0]};
    if (raw.format != KORVO_PIXEL_RGB565) return {p[0], p[1], p[2]};
    const int word = p[0] | p[1] << 8;
    // Each field expands to the middle of its step, not to the full range: 31 becomes 252 and 63
    // becomes 254, so white is not quite 255.
    return {(word >> 11) * 8 + 4, (word >> 5 & 63) * 4 + 2, (word & 31) * 8 + 4};
}

// The formats differ in more than their weights. RGB888 takes the top left pixel of each 2 x 2
// square, RGB565 averages the colours and then converts, and the formats of four bytes convert
// first and then average.
Triple chromaAt(const RawInfo& raw, int x, int y) {
    if (raw.format == KORVO_PIXEL_RGB888) return truncatedYcc(rgbAt(raw, 2 * x, 2 * y));
    const bool meanColour = raw.format == KORVO_PIXEL_RGB565;
    Triple mean{};
    for (int corner = 0; corner < 4; ++corner) {
        const Triple rgb = rgbAt(raw, 2 * x + corner % 2, 2 * y + corner / 2);
        for (int i = 0; i < 3; ++i) mean[i] += (meanColour ? rgb : roundedYcc(rgb))[i];
    }
    // The added 1 or 2 alternates by column, so that halves do not all round the same way. A sum
    // of 42 gives 43 / 4 = 10 in even columns and 44 / 4 = 11 in odd ones.
    for (int& value : mean) value = (value + (meanColour ? 0 : 1 + x % 2)) / 4;
    return meanColour ? truncatedYcc(mean) : mean;
}

void appendPlane(Bytes& planes, int width, int height, auto sampleAt) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) planes.push_back(sampleAt(x, y));
    }
}

// Lays out luma, then Cb, then Cr, with chroma sides rounded up. The component number passed to
// chroma, 1 or 2, is also the index into a Triple.
Image planarImage(int format, const RawInfo& raw, auto luma, auto chroma) {
    const auto [h, v] = *chromaSubsampling(format);
    Bytes planes;
    appendPlane(planes, raw.width, raw.height, luma);
    for (const int component : {1, 2}) {
        appendPlane(planes, ceilDiv(raw.width, h), ceilDiv(raw.height, v),
                    [&](int x, int y) { return chroma(component, x, y); });
    }
    return {format, raw.width, raw.height, planes};
}

Image noise(int format, int width, int height) {
    return {format, width, height, randomBytes(*pictureSize(format, width, height), width)};
}

TEST(EncoderInput, ConvertsEachRgbFormatByItsOwnArithmetic) {
    for (const int format :
         {KORVO_PIXEL_RGB565, KORVO_PIXEL_RGB888, KORVO_PIXEL_RGBA8888, KORVO_PIXEL_BGRA8888}) {
        const auto toYcc = bytesPerPixel(format) == 4 ? roundedYcc : truncatedYcc;
        for (const auto& [width, height] : kSizes) {
            const Image rgb = noise(format, width, height);
            // Forces some samples to the top of the range, where an overflow would show. This has
            // to precede the planar copy, which is computed from the same pixels.
            std::fill_n(rgb.pixels, rgb.storage->size() / 8, 255);
            const Image planar = planarImage(
                KORVO_PIXEL_I420, rgb, [&](int x, int y) { return toYcc(rgbAt(rgb, x, y))[0]; },
                [&](int component, int x, int y) { return chromaAt(rgb, x, y)[component]; });
            EXPECT_EQ(encode(rgb, kExact), encode(planar, kExact))
                << "format " << format << ", width " << width;
        }
    }
}

TEST(EncoderInput, TakesInterleavedYuvApart) {
    for (const auto& [width, height] : kSizes) {
        const int pairBytes = roundUp(width, 2);
        const Image yuyv = noise(KORVO_PIXEL_YUYV, width, height);
        const Image i422 = planarImage(
            KORVO_PIXEL_I422, yuyv, [&](int x, int y) { return yuyv.pixels[2 * (y * pairBytes + x)]; },
            [&](int component, int x, int y) {
                // Each group of four bytes is Y, Cb, Y, Cr, so component 1 is at offset 1 and
                // component 2 at offset 3.
                return yuyv.pixels[2 * y * pairBytes + 4 * x + 2 * component - 1];
            });
        EXPECT_EQ(encode(yuyv, kExact), encode(i422, kExact)) << width;

        for (const int format : {KORVO_PIXEL_NV12, KORVO_PIXEL_NV21}) {
            const Image nv = noise(format, width, height);
            const uint8_t* pairs = nv.pixels + width * height;
            const Image i420 = planarImage(
                KORVO_PIXEL_I420, nv, [&](int x, int y) { return nv.pixels[y * nv.width + x]; },
                [&](int component, int x, int y) {
                    // NV12 stores Cb first and NV21 stores Cr first. The comparison gives offset 1
                    // for Cr in NV12 and for Cb in NV21, and 0 otherwise.
                    return pairs[y * pairBytes + 2 * x + ((component == 2) == (format == KORVO_PIXEL_NV12))];
                });
            EXPECT_EQ(encode(nv, kExact), encode(i420, kExact)) << width;
        }
    }
}

TEST(EncoderInput, KeepsEveryPlanarSampleAndRepeatsTheEdges) {
    for (const int format : {KORVO_PIXEL_I420, KORVO_PIXEL_I422, KORVO_PIXEL_I440, KORVO_PIXEL_I444}) {
        for (const auto& [width, height] : {std::pair{1, 1}, {17, 33}, {50, 19}}) {
            SCOPED_TRACE(testing::Message() << "format " << format << ", width " << width);
            const Image busy = noise(format, width, height);
            EXPECT_TRUE(sameBytes(decode(encode(busy, kExact), "-grayscale").pixels,
                                  ByteSpan(busy.pixels, width * height), 2));

            // Padding of any other value would ring into the picture at this quality.
            const Image red = planarImage(
                format, busy, [](int, int) { return 76; },
                [](int component, int, int) { return component == 1 ? 85 : 255; });
            Picture expected = {width, height, 3, Bytes(3 * width * height)};
            // Y 76, Cb 85 and Cr 255 decode to a red of 76 + 1.402 * 127, about 254, with green
            // and blue near 0.
            for (size_t i = 0; i < expected.pixels.size(); i += 3) expected.pixels[i] = 254;
            EXPECT_TRUE(samePixels(decode(encode(red, 75)), expected, 1));
        }
    }
}

TEST(EncoderInput, ReadsSeparatePlanesLikeOneBlock) {
    // 35 x 513 has chroma of 18 x 257, rounded up both ways. The height is one more than 512, so
    // the parallel encode also has an odd last row.
    constexpr size_t kLuma = 35 * 513, kChroma = 18 * 257;
    for (const int format : {KORVO_PIXEL_I420, KORVO_PIXEL_NV21, KORVO_PIXEL_NV12}) {
        const Image block(format, 35, 513);
        const bool planar = format == KORVO_PIXEL_I420;
        const GuardedBuffer y(ByteSpan(block.pixels, kLuma));
        // For NV12 and NV21 this plane holds both chroma components as pairs, hence the double
        // size and no third plane.
        const GuardedBuffer cb(ByteSpan(block.pixels + kLuma, planar ? kChroma : 2 * kChroma));
        const GuardedBuffer cr(ByteSpan(block.pixels + kLuma + kChroma, kChroma));
        const RawInfo apart = {.width = 35,
                               .height = 513,
                               .format = format,
                               .planes = {y.data(), cb.data(), planar ? cr.data() : nullptr}};
        EXPECT_TRUE(sameBytes(encode(apart), encode(block)));
        EXPECT_TRUE(sameBytes(encodeInParallel(apart), encode(block)));
    }
}

TEST(EncoderInput, RowKernelsWriteExactlyTheirWidth) {
    for (const int width : {1, 16, 23}) {
        for (const int format : {KORVO_PIXEL_RGBA8888, KORVO_PIXEL_BGRA8888}) {
            const Image image = noise(format, width, 1);
            const GuardedBuffer y(width), cb(width), cr(width);
            // The kernel is told to write row 1. Row 0 is null, so writing to the wrong row
            // crashes, and the exactly sized buffers catch a write past the width.
            uint8_t* const rows[3][2] = {{nullptr, y.data()}, {nullptr, cb.data()}, {nullptr, cr.data()}};
            uint8_t* const* const output[] = {rows[0], rows[1], rows[2]};
            (format == KORVO_PIXEL_RGBA8888 ? rgbx_to_ycc_neon : bgrx_to_ycc_neon)(width, &image.pixels,
                                                                                   output, 1, 1);
            for (int x = 0; x < width; ++x)
                EXPECT_EQ((Triple{y[x], cb[x], cr[x]}), roundedYcc(rgbAt(image, x, 0)));
        }
    }

    // Every mean is 10.5, so the output shows nothing but the alternating rounding.
    const Bytes top(16, 10), bottom(16, 11);
    const uint8_t* const input[] = {top.data(), bottom.data()};
    const GuardedBuffer means(8);
    uint8_t* const output = means.data();
    h2v2_downsample(input, &output, 1);
    EXPECT_EQ(means.bytes(), (Bytes{10, 11, 10, 11, 10, 11, 10, 11}));
}

TEST(EncoderInput, ReadsYuyvAs420FromItsEvenRows) {
    // RGB565 only lends its two bytes a pixel: the test reads the rows as YUYV, the first being Y
    // 1, Cb 2, Y 3, Cr 4.
    Image image(KORVO_PIXEL_RGB565, 2, 3, Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    const EncDestRequest nowhere = {.kind = KORVO_DEST_MEMORY};
    const EncTableInfo tables{};
    const encoder::EncoderPtr open(__rav_jpeg_enc_initiaize(&image, &nowhere, &tables, nullptr));
    EXPECT_EQ(__rav_jpeg_enc_get_raw_lumaview422_data_for_yuv422(open.get()), 0);
    ASSERT_EQ(__rav_jpeg_enc_get_raw_lumaview422_data(open.get()), 1);
    const auto& [y, cb, cr] = open->components;
    // Luma keeps every row, so row 1 starts with 5, and the last sample, 11, is repeated to the
    // block's edge. Chroma row 1 comes from image row 2 and gives 10. The 6 of image row 1 is
    // skipped.
    EXPECT_EQ((Bytes{y.rows[1][0], y.rows[15][7], cb.rows[0][0], cr.rows[0][7], cb.rows[1][0]}),
              (Bytes{5, 11, 2, 4, 10}));
}

TEST(YuvHelpers, UnpackScaleAndConvert) {
    // Luma sits at bit 22, Cb at bit 12 and Cr at bit 2, eight bits each. Chroma is taken from
    // every second word, so the 5 is dropped.
    const uint32_t words[] = {1u << 22 | 2u << 12 | 3u << 2, 4u << 22 | 5u << 12, ~0u};
    Bytes planes(7);
    __rav_jpeg_enc_write_yuv_to_yuv420(words, 3, &planes[0], &planes[3], &planes[5]);
    EXPECT_EQ(planes, (Bytes{1, 4, 255, 2, 255, 3, 255}));

    const GuardedBuffer yuyv(Bytes{10, 100, 20, 200, 50, 104, 60, 204, 30, 108, 40, 208, 70, 112, 80, 212});
    const GuardedBuffer i420(4);
    // A width of 5 is more than the source's 4 and is refused. The accepted call halves both
    // sides: the first luma is (10 + 20 + 30 + 40) / 4 = 25, and Cb is the mean of 100, 104, 108
    // and 112, which is 106.
    EXPECT_EQ(__rav_jpeg_enc_down_scale_yuv422(yuyv.data(), 4, 2, i420.data(), 5, 1), 0);
    EXPECT_EQ(__rav_jpeg_enc_down_scale_yuv422(yuyv.data(), 4, 2, i420.data(), 2, 1), 1);
    EXPECT_EQ(i420.bytes(), (Bytes{25, 65, 106, 206}));

    // Two red pixels and a white one. The odd width leaves the third pixel with a chroma sample of
    // its own. The pairs hold the same values with Cb first, so both functions must agree.
    const uint8_t luma[] = {76, 76, 255}, cb[] = {85, 128}, cr[] = {255, 128}, pairs[] = {85, 255, 128, 128};
    std::array<uint16_t, 3> fromPlanes{}, fromPairs{};
    rav_LumYUV420toRGB565(luma, cb, cr, fromPlanes.data(), 3, 1);
    rav_LumPYV0420toRGB565(luma, pairs, fromPairs.data(), 3, 1);
    EXPECT_EQ(fromPlanes, (std::array<uint16_t, 3>{0xF800, 0xF800, 0xFFFF}));
    EXPECT_EQ(fromPairs, fromPlanes);
}

}  // namespace
}  // namespace korvo::test
