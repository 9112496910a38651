// Reduced decodes use transforms of their own, so they are held to what any reduction must give.
#include <cmath>

#include "foundation/arithmetic.h"
#include "support/jpeg.h"

namespace korvo::test {
namespace {

// Decodes JPEGs at reduced sizes and compares the results with pictures painted directly at the
// small size, with other codings of the same coefficients, or with a slower mode. paint evaluates
// a function for each channel of each pixel, so the same formula can give both the original and
// its expected reduction. Decodes go either through decodeWhole in one call or through
// decodeInTwoPhases, which sets the mode, initialises, reads the output size from the handle and
// then decodes. Tests that need exact equality choose sizes and scans for which the two sides must
// agree.
template <class Channel>
Picture paint(int width, int height, Channel channel) {
    Picture picture{width, height, 3, Bytes(size_t(width) * height * 3)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The conversion drops the fraction, so the function must stay within 0 to 255 and add
            // its own half to round.
            for (int c = 0; c < 3; ++c) picture.at(x, y)[c] = uint8_t(channel(x, y, c));
        }
    }
    return picture;
}

// Slow colour waves, as they look after a reduction by `step`.
Picture waves(int width, int height, int step = 1) {
    return paint(width, height, [step](int x, int y, int c) {
        // Takes the middle of the area that a reduced pixel covers: at step 8, pixel 0 stands for
        // position 4.
        const double across = (x + 0.5) * step, down = (y + 0.5) * step;
        // Ranges from 38.5 to 218.5, clear of clipping, with the half included for rounding.
        return 128.5 + 90 * std::sin((across * (c + 1) + down * (3 - c)) / 190 + c);
    });
}

Decoded decodeInTwoPhases(const Bytes& file, int sampleSize, int mode) {
    TestSource source(file);
    const DecInfoPtr info = source.open();
    ZIRUDEROR_SetDecMode(info.get(), mode);
    if (!ZIRUDEROR_SkiaInitializeJPEG(info.get(), sampleSize)) return {};
    // The output size is known only after the first phase, which puts it in the handle.
    return decodeInto(
        KORVO_PIXEL_RGBA8888, int(info->outputWidth), int(info->outputHeight),
        [&](uint8_t* output) { return ZIRUDEROR_SkiaDecodeJPEG(info.get(), output, sampleSize); });
}

TEST(Scales, SmoothPicturesKeepTheirShape) {
    // All sides divide by 8, so the reductions come out even. 192 x 160 is whole in 16 x 16 MCUs,
    // while 200 x 168 and 56 x 56 end in half ones.
    for (const auto& [width, height] : {std::pair(192, 160), {200, 168}, {56, 56}}) {
        for (const std::string layout :
             {"-sample 1x1", "-sample 2x1", "-sample 1x2", "-sample 2x2", "-sample 3x1"}) {
            for (const char* coding : {"", " -progressive"}) {
                const Bytes file = codeJpeg(waves(width, height), layout + coding);
                for (const int step : {2, 4, 8}) {
                    const Picture expected = toRgba(waves(width / step, height / step, step));
                    const Decoded pixels = decodeWhole(file, expected.width, expected.height);
                    // The tolerance grows with the step, 10, 14 and 22, as the reduction averages
                    // over a wider stretch of the wave.
                    EXPECT_TRUE(samePixels(pixels.value(), expected, 6 + 2 * step))
                        << width << " " << layout << coding << " 1/" << step;
                }
            }
        }
    }
}

// cjpeg and jpegtran code the same coefficients either way, refining them bit by bit in the progressive
// files; whole and ragged sizes take different transforms.
TEST(Scales, ProgressiveFilesGiveThePicturesOfTheirBaselineTwins) {
    // Luma's DC comes first and alone, without its lowest bit; the last scan supplies that bit. A
    // decoder that stopped after the first DC scans would lose both colour and precision.
    const std::string loneFirstScan =
        "0: 0-0, 0, 1; 1 2: 0-0, 0, 0; 0: 1-63, 0, 0; 1: 1-63, 0, 0; 2: 1-63, 0, 0; 0: 0-0, 1, 0;";
    for (const auto& [width, height] : {std::pair(64, 48), {100, 70}, {161, 97}}) {
        for (const std::string layout :
             {"-grayscale", "-sample 1x1", "-sample 2x1", "-sample 1x2", "-sample 2x2"}) {
            const Bytes baseline = sampleJpeg(width, height, layout);
            std::vector<Bytes> twins = {sampleJpeg(width, height, layout + " -progressive")};
            // The script names components 1 and 2, which a gray file lacks.
            if (layout != "-grayscale") twins.push_back(withScans(baseline, loneFirstScan));
            for (const int step : {2, 4, 8}) {
                // Ragged sizes round up: 100 x 70 at 1/8 is 13 x 9.
                const int outWidth = ceilDiv(width, step), outHeight = ceilDiv(height, step);
                const Bytes expected = decodeWhole(baseline, outWidth, outHeight).value();
                for (const Bytes& twin : twins) {
                    EXPECT_EQ(decodeWhole(twin, outWidth, outHeight), expected)
                        << width << " " << layout << " 1/" << step << " twin " << &twin - twins.data();
                }
            }
        }
    }
}

TEST(Scales, OneEighthIsExact) {
    for (const char* layout : {"-grayscale", "-sample 1x1", "-sample 2x1", "-sample 4x1"}) {
        const Bytes file = sampleJpeg(160, 96, layout);
        // 160 x 96 is whole in MCUs up to 32 wide, so each of the 20 x 12 pixels comes from a full
        // block.
        EXPECT_TRUE(samePixels(decodeWhole(file, 20, 12).value(), referenceDecode(file, "-scale 1/8")))
            << layout;
    }
}

// Only the first scan is read when it holds every component, and otherwise all of them.
TEST(Scales, ProgressiveOneEighthHasItsColours) {
    const Bytes file = sampleJpeg(160, 96, "-sample 1x1");
    // The DC values come in one scan, in two with luma alone first, or in two with one chroma
    // component left for the second.
    for (const std::string dcScans :
         {"0 1 2: 0-0, 0, 0;", "0: 0-0, 0, 0; 1 2: 0-0, 0, 0;", "0 1: 0-0, 0, 0; 2: 0-0, 0, 0;"}) {
        const Bytes progressive = withScans(file, dcScans + "0: 1-63, 0, 0; 1: 1-63, 0, 0; 2: 1-63, 0, 0;");
        EXPECT_EQ(decodeWhole(progressive, 20, 12), decodeWhole(file, 20, 12).value()) << dcScans;
        EXPECT_EQ(decodeInTwoPhases(progressive, 8, 0), decodeWhole(file, 20, 12)) << dcScans;
    }
}

// A gray image has no chroma to make in one pass, so the list of scans ends where the scale has what it
// reads.
TEST(Scales, HalfReadsItsCoefficientsToTheLastBitAndNoMore) {
    const Bytes file = sampleJpeg(96, 96, "-grayscale");
    // In zigzag order, coefficients 1 to 24 reach to the far corner of the 4 x 4 low-frequency
    // square. The low bit of 1 holds back their last bit.
    const std::string low = "0: 0-0, 0, 0; 0: 1-24, 0, 1;";
    const Bytes coarse = withScans(file, low);
    const Bytes refined = withScans(file, low + "0: 1-24, 1, 0;");
    const Bytes complete = withScans(file, low + "0: 1-24, 1, 0; 0: 25-63, 0, 0;");
    // The refinement must change the picture, which shows that half size does not stop at the
    // coarse values.
    EXPECT_NE(decodeWhole(refined, 48, 48).value(), decodeWhole(coarse, 48, 48).value());
    EXPECT_EQ(decodeWhole(refined, 48, 48), decodeWhole(file, 48, 48).value());
    EXPECT_EQ(decodeWhole(complete, 48, 48), decodeWhole(file, 48, 48).value());
    // Full size does use coefficients 25 to 63, so their lack of effect at half size is not
    // because they are zero.
    EXPECT_NE(decodeWhole(complete, 96, 96).value(), decodeWhole(refined, 96, 96).value());
}

// Pure blue has a Cb of 255. At 1/8 the transform is scalar and looks the limit up; one pass ignores it.
TEST(Scales, LimitedChromaIsCompressedExceptInOnePass) {
    const Bytes file = codeJpeg(paint(32, 32, [](int, int, int c) { return c == 2 ? 255 : 0; }));
    const auto firstCb = [&](int side) {
        // The luma plane takes side * side bytes, so this index is the first Cb sample.
        return decodeWhole(file, side, side, KORVO_PIXEL_I444, KORVO_OPTION_LIMIT_CHROMA)
            .value()[side * side];
    };
    // A side of 4 is 1/8 of the picture and limited; 8 is 1/4 and made in one pass.
    EXPECT_EQ(firstCb(4), 233);
    EXPECT_EQ(firstCb(8), 255);
}

TEST(TwoPhases, GiveThePixelsOfOneCallAtTheNearestSize) {
    for (const char* coding : {"", "-progressive"}) {
        const Bytes file = sampleJpeg(100, 70, coding);
        // Sizes round to nearest but not below 1: 100 x 70 by 3 is 33 x 23, by 8 it is 13 x 9, and
        // by 500 it is 1 x 1.
        for (const auto& [step, width, height] :
             {std::tuple(1, 100, 70), {3, 33, 23}, {8, 13, 9}, {500, 1, 1}}) {
            // The mode is ignored for an image this small.
            EXPECT_EQ(decodeInTwoPhases(file, step, 3), decodeWhole(file, width, height).value())
                << step << coding;
        }
    }
}

// Modes 2 and 3 reach 3/8 and 1/16, here with odd numbers of MCUs both ways.
TEST(TwoPhases, FasterModesDecodeSmallerAndEnlarge) {
    constexpr int kSide = 1040 + 8;
    const Picture original = waves(kSide, kSide);
    for (const char* layout : {"-sample 1x1", "-sample 2x1", "-sample 2x2", "-sample 1x2"}) {
        const Bytes file = codeJpeg(original, layout);
        saveFuzzSeed("jpeg_decode",
                     codeJpeg(original, layout + std::string(" -quality 5 -baseline -optimize")));
        // The floors fall with the step, because the fast mode enlarges from ever fewer samples.
        for (const auto& [step, leastPsnr] : {std::pair(2, 38), {4, 30}, {8, 22}}) {
            const Decoded fast = decodeInTwoPhases(file, step, 2);
            const Decoded exact = decodeInTwoPhases(file, step, 0);
            EXPECT_GT(psnr(fast.value(), exact.value()), leastPsnr) << layout << " 1/" << step;
            // Equal pixels would mean that the mode had been ignored.
            EXPECT_NE(fast, exact);
        }
    }
}

// Blocks of 16 x 16 flat pixels are one sample each at 1/16, whichever decoder makes it.
TEST(TwoPhases, OneSixteenthKeepsFlatTiles) {
    constexpr int kSide = 1024 + 32;
    const auto tiles = [](int tile) {
        // Dividing by the tile size makes the formula scale-free: x = 64 with tiles of 32 and x =
        // 8 with tiles of 4 both fall in tile 2. The values stay between 20 and 219.
        return [tile](int x, int y, int) { return (x / tile * 37 + y / tile * 91) % 200 + 20; };
    };
    for (const char* layout : {"-sample 1x1", "-sample 2x1", "-sample 2x2", "-grayscale"}) {
        const Bytes file = codeJpeg(paint(kSide, kSide, tiles(32)), layout + std::string(" -quality 100"));
        // At 1/16 a tile is two samples across, which enlarging must bring to four without
        // blending the neighbours by more than one level.
        EXPECT_TRUE(samePixels(decodeInTwoPhases(file, 8, 2).value(),
                               toRgba(paint(kSide / 8, kSide / 8, tiles(4))), 1))
            << layout;
    }
}

TEST(TwoPhases, TheSecondConsumesWhatTheFirstKept) {
    TestSource source(sampleJpeg(40, 40), KORVO_SOURCE_PATH);
    const DecInfoPtr info = source.open();
    const GuardedBuffer output(40 * 40 * 4);
    // Without a first phase there is nothing to finish, so the call fails.
    EXPECT_EQ(ZIRUDEROR_SkiaDecodeJPEG(info.get(), output.data(), 1), 0);
    ASSERT_EQ(ZIRUDEROR_SkiaInitializeJPEG(info.get(), 1), 1);
    // Initialising again before decoding is allowed.
    ASSERT_EQ(ZIRUDEROR_SkiaInitializeJPEG(info.get(), 1), 1);
    cancelDecInfo(*info);
    EXPECT_EQ(ZIRUDEROR_SkiaDecodeJPEG(info.get(), output.data(), 1), KORVO_STATUS_CANCELLED);
    // Even a cancelled second phase gives up the kept decoder, so another decode needs a new first
    // phase.
    EXPECT_EQ(info->keptDecoder, nullptr);
}

}  // namespace
}  // namespace korvo::test
