// What only a caller that drives a decoder by itself can reach.
#include "jpeg/decoder/drivers/child_handles.h"
#include "jpeg/decoder/drivers/decode.h"
#include "jpeg/decoder/drivers/open_pass.h"
#include "jpeg/decoder/drivers/row_drivers.h"
#include "jpeg/decoder/entropy/region_map.h"
#include "jpeg/decoder/parallel/jobs.h"
#include "jpeg/decoder/parallel/split_plan.h"
#include "jpeg/decoder/setup/output_planes.h"
#include "support/jpeg.h"

namespace korvo::test {
namespace {

constexpr int kSide = 256;

// The step to the right is 9 and the step down is 50. With four tiles a side, the values run from
// 40 to 40 + 27 + 150 = 217, fit a byte and are all different, so a tile taken from the wrong
// place shows.
Picture grayTiles(int side, int tile) {
    Picture picture{side, side, 1, Bytes(size_t(side) * side)};
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) *picture.at(x, y) = uint8_t(40 + x / tile * 9 + y / tile * 50);
    }
    return picture;
}

TEST(DirectCalls, ScalesDownToOneSixtyFourthPickOneBlockOfEachGroup) {
    TestSource source(codeJpeg(grayTiles(kSide, 64), "-quality 100"));
    for (const int index : {4, 5, 6}) {
        const int side = kSide >> index;
        // At index 4 an output pixel stands for 16 x 16 source pixels, or 2 x 2 blocks, and at
        // index 6 for 8 x 8 blocks. The smallest output is thus 4 x 4, where the second region,
        // three wide from column 1, just reaches the right edge.
        for (const Rect& region : {Rect{0, 0, side, side}, {1, side / 2, 3, side / 2}}) {
            const DecInfoPtr info = source.open(KORVO_PIXEL_GRAY8);
            if (region.y != 0) setRegion(*info, region, 0);
            const auto pass = openPass(*info, "", 0, 0);
            const DecoderPtr decoder(DRAVJ_PreInitialize(info.get(), &pass->stream()));
            // The values follow the order in which the geometry declares its fields, so a change
            // to that order has to be repeated here.
            static_cast<OutputGeometry&>(*decoder) = {index, 1,    1 << index, false, side, side,
                                                      0,     0,    side,       side,  true, side,
                                                      side,  side, side,       0,     side, side};
            const GuardedBuffer output(region.width * region.height);
            ASSERT_EQ(DRAVJ_StartDecompression(decoder.get()), kDecodeOk);
            ASSERT_TRUE(aimAtBuffer(*decoder, output.data()));
            EXPECT_NE(driveRows(*decoder, DRAVJ_ProcessData_resize), kRowFailed);
            EXPECT_TRUE(samePixels(
                output, crop(grayTiles(side, 64 >> index), region.x, region.y, region.width, region.height)));
            EXPECT_EQ(info->sampleSize, 1u << index);
        }
    }
}

TEST(DirectCalls, SkippedRowsAreDecodedButNotWritten) {
    const Bytes file = sampleJpeg(40, 40, "-rgb");
    TestSource source(file);
    const DecInfoPtr info = source.open();
    const auto pass = openPass(*info, "", 0, 0);
    // The buffer has room for the 40 - 11 = 29 rows that are written, though the request names the
    // full height. The first row after the skipped ones must land at its start.
    const GuardedBuffer output(40 * 29 * 4);
    OutputInfo request{.output = output.data(), .requestedWidth = 40, .requestedHeight = 40};
    const DecoderPtr decoder(DRAVJ_Initialize(info.get(), &pass->stream(), &request));
    // Both calls drive the same decoder, so the second goes on at row 11, where the first stopped.
    driveRows(*decoder, DRAVJ_ProcessDataSkipRow, 11);
    driveRows(*decoder, DRAVJ_ProcessData);
    EXPECT_TRUE(samePixels(output, crop(referenceDecode(file), 0, 11, 40, 29)));
}

TEST(DirectCalls, AnIndexDescribesItself) {
    TestSource source(sampleJpeg(40, 40, "-progressive"));
    const JpegHandle info = openIndexed(source);
    DecoderInfo* kept = info->keptDecoder;
    // The chroma is halved both ways, so an MCU is 16 rows high and the 40 rows take three MCU
    // rows.
    EXPECT_EQ(DRAVJ_GetMcuHeight(info.get()), 16);
    // Two interleaved DC scans, four of chroma, and four of luma with two rows each.
    EXPECT_EQ(DRAVJ_GetCurrentSnapshotNumber(kept), 14u);
    EXPECT_EQ(DRAVJ_GetSnapshotNumber(kept, 2), 3u);

    // The record still holds the decoder, but its entropy state is gone, so the numbers have to be
    // asked for before this. A region decoded afterwards must report failure.
    _deleteEntropyStateForProg(kept);
    const Decoded region = decodeInto(KORVO_PIXEL_RGBA8888, 16, 16, [&](uint8_t* output) {
        return ZIRUDEROR_DecodeRegion(info.get(), output, 40, 40, 8, 8, 16, 16, 1);
    });
    EXPECT_FALSE(region);
}

TEST(DirectCalls, TheDispatchersRulesAreExported) {
    DecInfo info{};
    info.imageWidth = 4000;
    info.imageHeight = 3004;
    // The ratios of the sides are 4 and 4.29 here, which give 4, and 20 and 20.03 in the third
    // call, which give 20, so the result is not limited to powers of two. In the second call both
    // ratios are about 2, yet a last argument of 4 gives 4.
    EXPECT_EQ(getSampleSize(&info, 1000, 700, 1), 4);
    EXPECT_EQ(getSampleSize(&info, 2000, 1500, 4), 4);
    EXPECT_EQ(getSampleSize(&info, 200, 150, 1), 20);
    // The width ratio is 8, and 3004 / 8 = 375.5, so the heights on both sides of it pass and 377
    // does not.
    EXPECT_TRUE(checkOneToOne(&info, 500, 375));
    EXPECT_TRUE(checkOneToOne(&info, 500, 376));
    EXPECT_FALSE(checkOneToOne(&info, 500, 377));
}

}  // namespace
}  // namespace korvo::test
