// Previews, stored and developed.
#include "dng/api/fixtures.h"

namespace korvo::dng {
namespace {

using namespace test;

constexpr uint32_t kPhotometricRgb = 2;

// The file is also kept as a fuzz seed. A failed decode is recorded and still returns the buffer,
// so the caller's comparison runs as well.
Picture preview(const DngFile& source, int width, int height) {
    const Bytes file = source.write();
    saveFuzzSeed("dng_decode", file);
    const GuardedBuffer out(size_t{4} * width * height);
    EXPECT_EQ(decodeDNGPreviewImageBuffer2(charsOf(file), sizeOf(file), out.data(), width, height),
              KORVO_DNG_OK);
    return {width, height, 4, out.bytes()};
}

TEST(DngPreview, AJpegPreviewIsDecodedAndCutToFit) {
    for (const int channels : {3, 1}) {
        // With 1x1 sampling the chroma is stored at full size, so djpeg and the decoder under test
        // have no chroma upsampling to differ in.
        const Bytes jpeg = run("cjpeg -sample 1x1", toPnm(samplePicture(40, 24, channels)));
        const Picture expected = toRgba(fromPnm(run("djpeg", jpeg)));
        // The random samples only serve to build a complete directory. The lines below replace
        // them with the JPEG and set its compression and byte count, while size and photometric
        // already fit it.
        TiffDirectory directory =
            imageDirectory(randomSamples(40, 24, channels, 8), {.bits = 8}, kSubFilePreview,
                           channels == 3 ? kPhotometricYCbCr : kPhotometricBlackIsZero);
        directory.set(tag::kCompression, kTypeShort, {kCompressionJpeg});
        directory.set(tag::kStripByteCounts, kTypeLong, {double(jpeg.size())}).blocks[tag::kStripOffsets] = {
            jpeg};
        DngFile source = sampleDng();
        source.tags.children[tag::kSubIfds] = {directory};

        const Bytes file = source.write();
        int width = 0, height = 0;
        EXPECT_EQ(parseDNGPreviewImageBuffer2(charsOf(file), sizeOf(file), &width, &height), KORVO_DNG_OK);
        EXPECT_EQ(std::pair(width, height), std::pair(40, 24));
        const Picture decoded = preview(source, 40, 24);
        EXPECT_TRUE(samePixels(decoded, expected, 4));
        // Wanted at 17 x 30, the 40 x 24 preview is not scaled: its left 17 columns are kept, and
        // the 6 rows it lacks below are filled with zeros, alpha included.
        const Picture tall = preview(source, 17, 30);
        EXPECT_TRUE(samePixels(crop(tall, 0, 0, 17, 24), crop(decoded, 0, 0, 17, 24)));
        EXPECT_EQ(crop(tall, 0, 24, 17, 6).pixels, Bytes(17 * 6 * 4));
    }
}

// The thumbnail is uncompressed, so a preview exists but its own samples are not used: the request
// is met from the raw image.
DngFile withThumbnail(const Picture& scene, const CfaRows& cfa) {
    DngFile file = {.raw = photograph(scene, cfa), .cfa = cfa};
    file.tags.children[tag::kSubIfds] = {
        imageDirectory(randomSamples(4, 3, 3, 8), {.bits = 8}, kSubFilePreview, kPhotometricRgb)};
    return file;
}

// `samplePicture` only supplies a picture of the right size, and `color` then replaces each of its
// pixels.
Picture paint(const std::function<std::array<uint8_t, 3>(int x, int y)>& color) {
    Picture scene = samplePicture(96, 72);
    for (int y = 0; y < scene.height; ++y) {
        for (int x = 0; x < scene.width; ++x) std::ranges::copy(color(x, y), scene.at(x, y));
    }
    return scene;
}

// A pixel of a smaller picture comes near the whole picture's, not to it.
constexpr int kResizeTolerance = 4;

TEST(DngPreview, OtherwiseTheWholeRawImageIsDevelopedAtTheWantedSize) {
    // Four flat quarters that meet at column 48 and row 36. The comparison below looks at their
    // centres, away from the edges that scaling blurs.
    const Picture chart = paint([](int x, int y) {
        return std::array<uint8_t, 3>{uint8_t(x < 48 ? 120 : 20), uint8_t(y < 36 ? 100 : 30), 50};
    });
    for (const CfaRows& cfa : {kRggb, kSixBySix, CfaRows{}}) {
        const DngFile source = withThumbnail(chart, cfa);
        const Picture whole = develop(source);
        // Goes from a sixth of the raw image's 96 columns to more than its full width, so
        // enlarging is covered too.
        for (const int width : {16, 48, 60, 96, 120}) {
            const Picture small = preview(source, width, width * 3 / 4);
            for (const int quarterX : {1, 3}) {
                for (const int quarterY : {1, 3}) {
                    // Compares the same place in both pictures: at 16 x 12 the third quarter is
                    // pixel (12, 9), and in the whole 96 x 72 picture it is (72, 54).
                    EXPECT_TRUE(
                        samePixels(crop(small, small.width * quarterX / 4, small.height * quarterY / 4, 1, 1),
                                   crop(whole, 24 * quarterX, 18 * quarterY, 1, 1), kResizeTolerance))
                        << width << " wide, pattern " << testing::PrintToString(cfa);
                }
            }
        }
    }
}

// Every pixel the colour of the first pixel of `like`.
Picture flatAs(const Picture& like, int width, int height) {
    Picture flat = {width, height, 4, {}};
    // The range from `at(0, 0)` up to `at(1, 0)` is the four bytes of the first pixel.
    for (int i = 0; i < width * height; ++i)
        flat.pixels.insert(flat.pixels.end(), like.at(0, 0), like.at(1, 0));
    return flat;
}

TEST(DngPreview, AFlatColourKeepsItsLevelsAtEveryScale) {
    for (const std::array<uint8_t, 3> color : {std::array<uint8_t, 3>{200, 120, 40}, {181, 181, 181}}) {
        for (const CfaRows& cfa : {kRggb, CfaRows{}}) {
            const DngFile source = withThumbnail(paint([&](int, int) { return color; }), cfa);
            const Picture whole = develop(source);
            // The whole picture must be flat first, or else a difference below would say nothing
            // about scaling.
            ASSERT_TRUE(samePixels(whole, flatAs(whole, whole.width, whole.height)));
            // Several sizes do not divide evenly: 95 gives a height of 71, so the two directions
            // scale by slightly different factors. A flat colour must survive this without the
            // resize tolerance.
            for (const int width : {16, 52, 58, 72, 84, 95, 96, 130}) {
                const int height = width * 3 / 4;
                EXPECT_TRUE(samePixels(preview(source, width, height), flatAs(whole, width, height)))
                    << width << " wide, pattern " << testing::PrintToString(cfa);
            }
        }
    }
}

TEST(DngPreview, AGainMapStillCancelsTheFallOff) {
    // The level falls from 199 in the first column to 100 in the last, close to half.
    const Picture dimOnTheRight = paint([](int x, int) {
        const auto level = static_cast<uint8_t>(std::lround(200 / (1 + (x + 0.5) / 96)));
        return std::array{level, level, level};
    });
    for (const int list : {2, 3}) {
        DngFile source = withThumbnail(dimOnTheRight, kRggb);
        // The gain doubles from 0.25 at the left to 0.5 at the right while the light halves, so
        // their product stays near 50 across the picture. Opcode lists are numbered from 1, the
        // array from 0.
        source.opcodes[list - 1] = {opcode::gainMap({.rect = {0, 0, 72, 96}}, {{1, 2}, {0.25, 0.5}})};
        const Picture small = preview(source, 24, 18);
        // Compares the first four columns of the 24 with the last four, where an ignored map would
        // leave the largest difference.
        EXPECT_TRUE(samePixels(crop(small, 0, 0, 4, 18), crop(small, 20, 0, 4, 18), 2)) << list;
    }
}

TEST(DngPreview, NothingToDrawIsUnavailable) {
    DngFile overLosslessData = withThumbnail(samplePicture(16, 12), kRggb);
    // Here a thumbnail exists, but the raw image it would be developed from is declared as JPEG
    // compressed. That too is answered as unavailable.
    overLosslessData.rawTags.set(tag::kCompression, kTypeShort, {kCompressionJpeg});
    const Bytes withoutPreview = sampleDng().write();
    for (const Bytes& file : {withoutPreview, overLosslessData.write()}) {
        const GuardedBuffer out(4 * 3 * 4);
        EXPECT_EQ(decodeDNGPreviewImageBuffer2(charsOf(file), sizeOf(file), out.data(), 4, 3),
                  KORVO_DNG_UNAVAILABLE);
        // A refused call must not touch the caller's buffer, not even to blank it.
        EXPECT_EQ(out.bytes(), Bytes(out.size(), kUnwritten));
    }
    int width = 9, height = 9;
    EXPECT_EQ(parseDNGPreviewImageBuffer2(charsOf(withoutPreview), sizeOf(withoutPreview), &width, &height),
              KORVO_DNG_UNAVAILABLE);
    EXPECT_EQ(std::pair(width, height), std::pair(0, 0));
}

}  // namespace
}  // namespace korvo::dng
