// The two-phase decode writes exactly the picture whose size its first phase published.
#include "foundation/geometry.h"
#include "foundation/pixel_format.h"
#include "support/jpeg.h"

namespace korvo::test {
namespace {

// A byte that the decoder leaves alone keeps its fill, so equal results over 0x00 and over 0xFF
// show that every byte was written.
constexpr uint8_t kFills[] = {0x00, 0xFF};

// Carries the handle from the first phase to the second. A failed first phase leaves `info` null,
// so callers test it before they finish.
struct Published {
    DecInfoPtr info;
    Size size;
};

Published initialize(TestSource& source, int sampleSize, uint32_t options = 0,
                     PixelFormat format = KORVO_PIXEL_RGBA8888) {
    DecInfoPtr info = source.open(format, options);
    if (ZIRUDEROR_SkiaInitializeJPEG(info.get(), sampleSize) != 1) return {};
    const Size size{int(info->outputWidth), int(info->outputHeight)};
    return {std::move(info), size};
}

// The second phase into a buffer of exactly the published size, filled with `fill` beforehand.
Decoded finish(Published& phase, int sampleSize, uint8_t fill, PixelFormat format = KORVO_PIXEL_RGBA8888) {
    // The buffer follows the published size and not the sample size given to this call, so a
    // second phase that accepted a different one would write a picture of another size into it.
    const GuardedBuffer output(pictureSize(format, phase.size.width, phase.size.height).value(), fill);
    const int result = ZIRUDEROR_SkiaDecodeJPEG(phase.info.get(), output.data(), sampleSize);
    return result == 1 ? Decoded(output.bytes()) : std::nullopt;
}

// Opens a source of its own, so nothing carries over between calls. An empty result can mean that
// either phase failed, and `size` is set only when the first one succeeded.
Decoded twoPhases(const Bytes& file, int sampleSize, uint32_t options, uint8_t fill, Size* size = nullptr) {
    TestSource source(file);
    Published phase = initialize(source, sampleSize, options);
    if (!phase.info) return {};
    if (size) *size = phase.size;
    return finish(phase, sampleSize, fill);
}

TEST(TwoPhases, ASampleSizeThatChangesThePublishedSizeIsRefused) {
    for (const char* coding : {"", "-progressive"}) {
        const Bytes file = sampleJpeg(300, 200, coding);
        TestSource source(file);
        // The pairs go both ways: 8 then 1 would put 300 by 200 pixels into a buffer for 38 by 25,
        // while 1 then 2 would fill only part of its buffer.
        for (const auto& [first, second] : {std::pair(8, 1), {8, 2}, {2, 1}, {1, 2}, {4, 8}, {3, 2}}) {
            SCOPED_TRACE(testing::Message() << coding << " " << first << " then " << second);
            Published phase = initialize(source, first);
            ASSERT_TRUE(phase.info);
            EXPECT_FALSE(finish(phase, second, 0));
            EXPECT_FALSE(phase.info->keptDecoder) << "the second phase consumes the decoder either way";
        }
        // The same source is opened once more after the refusals, and an unchanged sample size
        // must still work.
        Published phase = initialize(source, 4);
        EXPECT_TRUE(finish(phase, 4, 0)) << coding;
    }
}

TEST(TwoPhases, AQuarterTurnPublishesAndDrawsTheTurnedPicture) {
    for (const char* coding : {"", "-progressive"}) {
        const Bytes file = sampleJpeg(160, 97, coding);
        for (const int sampleSize : {1, 2, 3, 8}) {
            Size plainSize;
            // The unrotated decode is the reference: turning it in memory gives the size and the
            // pixels that each rotated decode must produce.
            const Decoded plain = twoPhases(file, sampleSize, 0, 0, &plainSize);
            ASSERT_TRUE(plain);
            const Picture unturned{plainSize.width, plainSize.height, 4, *plain};
            for (const auto& [rotation, orientation] : {std::pair(KORVO_OPTION_ROTATE_90, 6),
                                                        {KORVO_OPTION_ROTATE_180, 3},
                                                        {KORVO_OPTION_ROTATE_270, 8}}) {
                SCOPED_TRACE(testing::Message() << coding << " 1/" << sampleSize << " rotation " << rotation);
                const Picture expected = upright(unturned, orientation);
                Size size;
                const Decoded first = twoPhases(file, sampleSize, rotation, kFills[0], &size);
                const Decoded second = twoPhases(file, sampleSize, rotation, kFills[1]);
                ASSERT_TRUE(first && second);
                // At 1/2 the plain picture is 80 by 49, so quarter turns must publish 49 by 80 and
                // the half turn 80 by 49.
                EXPECT_EQ(size, (Size{expected.width, expected.height}));
                EXPECT_EQ(*first, *second) << "every sample is written";
                EXPECT_TRUE(samePixels(*first, expected));
            }
        }
    }
}

// Whatever the sample size, each sample of the published size is written, and nothing beyond it.
TEST(TwoPhases, EverySampleSizeWritesThePublishedSizeWhole) {
    for (const char* coding : {"", "-progressive", "-sample 1x1"}) {
        const Bytes file = sampleJpeg(131, 77, coding);
        // Goes by ones up to 20 and then by sevens, ending with 132 and 139, which exceed both the
        // width of 131 and the height of 77.
        for (int sampleSize = 1; sampleSize <= 140; sampleSize += sampleSize < 20 ? 1 : 7) {
            for (const uint32_t rotation : {0u, uint32_t(KORVO_OPTION_ROTATE_90)}) {
                SCOPED_TRACE(testing::Message() << coding << " 1/" << sampleSize << " rotation " << rotation);
                const Decoded first = twoPhases(file, sampleSize, rotation, kFills[0]);
                const Decoded second = twoPhases(file, sampleSize, rotation, kFills[1]);
                ASSERT_TRUE(first && second);
                EXPECT_EQ(*first, *second);
            }
        }
    }
}

// Building an index leaves the handle set for regions of the whole image, which a two-phase decode ignores.
TEST(TwoPhases, ARegionLeftOnTheHandleHasNoSay) {
    for (const char* coding : {"", "-progressive"}) {
        const Bytes file = sampleJpeg(300, 200, coding);
        TestSource source(file);
        const Decoded expected = twoPhases(file, 8, 0, 0);
        ASSERT_TRUE(expected);
        // One region covers the image and the other is far smaller. If the second were honoured,
        // the result could not equal the 38 by 25 picture in `expected`.
        for (const Rect region : {Rect{0, 0, 300, 200}, {5, 7, 20, 10}}) {
            SCOPED_TRACE(testing::Message() << coding << " " << region.width);
            Published phase = initialize(source, 8);
            ASSERT_TRUE(phase.info);
            DecInfo& info = *phase.info;
            // The region is set after the size has been published, so it is the second phase that
            // has to ignore it.
            std::tie(info.regionFlag, info.regionX, info.regionY, info.regionWidth, info.regionHeight) =
                std::tuple(1, region.x, region.y, region.width, region.height);
            // `expected` was decoded over 0x00 and this picture over 0xFF, so an unwritten sample
            // would show as a difference.
            EXPECT_EQ(finish(phase, 8, 0xFF), expected);
            EXPECT_EQ(std::tie(info.regionFlag, info.regionWidth), std::tuple(1u, uint32_t(region.width)))
                << "the handle keeps its region";
        }
    }
    const Bytes file = sampleJpeg(300, 200);
    TestSource source(file);
    const JpegHandle indexed = openIndexed(source);
    ASSERT_TRUE(indexed);
    ZIRUDEROR_DestroyJpegInfo(indexed.get());
    ZIRUDEROR_SetDecOption(indexed.get(), 0);
    ASSERT_EQ(ZIRUDEROR_SkiaInitializeJPEG(indexed.get(), 8), 1);
    // 300 / 8 is 37.5 and rounds up to 38; 200 / 8 is 25.
    const GuardedBuffer output(*pictureSize(KORVO_PIXEL_RGBA8888, 38, 25));
    EXPECT_EQ(ZIRUDEROR_SkiaDecodeJPEG(indexed.get(), output.data(), 8), 1);
    EXPECT_EQ(output.bytes(), twoPhases(file, 8, 0, kUnwritten));
}

TEST(TwoPhases, FormatsThatCannotTurnKeepTheUnturnedSize) {
    const Bytes file = sampleJpeg(160, 97);
    TestSource source(file);
    for (const PixelFormat format : {KORVO_PIXEL_I420, KORVO_PIXEL_NV21, KORVO_PIXEL_I444}) {
        Published phase = initialize(source, 2, KORVO_OPTION_ROTATE_90, format);
        ASSERT_TRUE(phase.info);
        // 97 / 2 rounds up to 49. A turned picture would be 49 by 80, so the option is passed over
        // here without an error.
        EXPECT_EQ(phase.size, (Size{80, 49})) << format;
        EXPECT_TRUE(finish(phase, 2, 0, format)) << format;
    }
}

TEST(TwoPhases, AFormatChangedBetweenThePhasesIsRefused) {
    const Bytes file = sampleJpeg(160, 97);
    TestSource source(file);
    // The first phase runs as RGBA8888 both times. The second entry therefore changes nothing, and
    // shows that RGB565 is refused for the change alone.
    for (const PixelFormat format : {KORVO_PIXEL_RGB565, KORVO_PIXEL_RGBA8888}) {
        Published phase = initialize(source, 2);
        ASSERT_TRUE(phase.info);
        phase.info->outputFormat = format;
        EXPECT_EQ(finish(phase, 2, 0, format).has_value(), format == KORVO_PIXEL_RGBA8888) << format;
    }
}

TEST(TwoPhases, ATurnChangedBetweenThePhasesIsRefusedWhereItChangesTheSize) {
    const Bytes file = sampleJpeg(160, 97);
    TestSource source(file);
    // At 1/2 the size is 80 by 49 when unturned or turned by 180 degrees, and 49 by 80 when turned
    // by 90 or 270. Only a change from one of these sizes to the other is refused.
    for (const auto& [before, after, accepted] : {std::tuple(0u, uint32_t(KORVO_OPTION_ROTATE_90), false),
                                                  {KORVO_OPTION_ROTATE_270, 0u, false},
                                                  {KORVO_OPTION_ROTATE_90, KORVO_OPTION_ROTATE_270, true},
                                                  {0u, KORVO_OPTION_ROTATE_180, true}}) {
        Published phase = initialize(source, 2, before);
        ASSERT_TRUE(phase.info);
        ZIRUDEROR_SetDecOption(phase.info.get(), after);
        EXPECT_EQ(finish(phase, 2, 0).has_value(), accepted) << before << " then " << after;
    }
}

}  // namespace
}  // namespace korvo::test
