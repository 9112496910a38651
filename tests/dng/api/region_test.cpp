// Region decodes.
#include <unistd.h>

#include "dng/api/fixtures.h"
#include "dng/decoder.h"

namespace korvo::dng {
namespace {

using namespace test;

constexpr int kWidth = 78, kHeight = 66;

// Since 7 and 11 share no factor, the multipliers run 0, 7, 3, 10, 6 and so on, without a repeat
// for 11 entries. Neighbours always differ, so a table applied one row or column off shows up.
// Values stay between `base` and `base + 10 * step`.
std::vector<double> varied(int count, double base, double step) {
    std::vector<double> values(count);
    for (int i = 0; i < count; ++i) values[i] = base + step * (i * 7 % 11);
    return values;
}

// An active area of 72 x 60 inside a masked border, and a default crop of 62 x 53 inside that.
DngFile framed(const CfaRows& cfa = kRggb) {
    DngFile file = sampleDng(kWidth, kHeight, cfa);
    // Listed as top, left, bottom, right. The crop set next counts from this area's corner, so it
    // begins at column 7, row 11 of the raw image.
    file.rawTags.set(tag::kActiveArea, kTypeShort, {4, 2, 64, 74});
    setCrop(file, 5, 7, 62, 53);
    return file;
}

// `list` is numbered from 1 to 3, as in DNG, and the array from 0.
DngFile framedWith(int list, const std::vector<Opcode>& opcodes) {
    DngFile file = framed();
    file.opcodes[list - 1] = opcodes;
    return file;
}

// Decodes the file whole, then region by region, and compares each region with the same cut of the
// whole. One decoder serves all the rectangles, so anything that one decode left behind for the
// next would show as well. The cropped picture must be at least 46 wide and 34 high for the fixed
// rectangles to fit.
void expectRegionsEqualTheCrop(const DngFile& source, int tolerance = 0) {
    const Bytes file = source.write();
    for (const char* target : {"dng_decode", "dng_region"}) saveFuzzSeed(target, file);
    const Picture whole = develop(file);
    const Regions regions(file);
    ASSERT_EQ(regions.result, KORVO_DNG_OK);
    const int w = whole.width, h = whole.height;
    // The whole picture, a single pixel, a block that starts on an odd row, a single row of 17
    // pixels, and the far corner. Small and odd rectangles test whether the decoder reads enough
    // neighbours around them.
    for (const KorvoDngRect& rect : std::initializer_list<KorvoDngRect>{
             {0, 0, h, w}, {0, 0, 1, 1}, {21, 22, 34, 41}, {26, 29, 27, 46}, {h - 9, w - 14, h, w}}) {
        EXPECT_TRUE(samePixels(regions.pixels(rect),
                               crop(whole, rect.left, rect.top, rect.width(), rect.height()), tolerance))
            << "region at row " << rect.top << ", column " << rect.left;
    }
}

TEST(DngRegion, EqualsTheCropForEveryPattern) {
    // First a file that sets neither an active area nor a crop, so that a failure here is not
    // about offsets.
    expectRegionsEqualTheCrop(sampleDng(kWidth, kHeight));
    for (const CfaRows& cfa : {kRggb, kSixBySix, CfaRows{"RGG", "GGG", "GGB"}, CfaRows{}}) {
        SCOPED_TRACE(testing::PrintToString(cfa));
        expectRegionsEqualTheCrop(framed(cfa));
    }
}

TEST(DngRegion, EqualsTheCropWithBlackPatternsAndDeltas) {
    DngFile file = framed();
    // The 15 levels form 3 rows of 5 columns, counted from the active area. The region at row 21,
    // column 22 begins 28 rows and 27 columns into that area, so it must start at row 1, column 2
    // of the pattern.
    file.rawTags.set(tag::kBlackLevelRepeatDim, kTypeShort, {3, 5})
        .set(tag::kBlackLevel, kTypeShort, varied(15, 500, 300));
    expectRegionsEqualTheCrop(file);
    // One horizontal delta for each of the 72 columns of the active area, and below one vertical
    // delta for each of its 60 rows. They are added on top of the pattern set above.
    file.rawTags.set(tag::kBlackLevelDeltaH, kTypeSRational, varied(72, -400, 200));
    file.rawTags.set(tag::kBlackLevelDeltaV, kTypeSRational, varied(60, 0, 150));
    expectRegionsEqualTheCrop(file);
}

TEST(DngRegion, EqualsTheCropWithEveryOpcodeThatAllowsIt) {
    using namespace opcode;
    // Rows 11 to 51 at a pitch of 2 make 20 lines, and columns 13 to 57 at a pitch of 4 make 11.
    // The per-line tables below must have exactly these lengths.
    const Area area = {.rect = {11, 13, 51, 57}, .rowPitch = 2, .colPitch = 4};
    for (const int list : {1, 2, 3}) {
        SCOPED_TRACE(list);
        expectRegionsEqualTheCrop(
            framedWith(list, {mapTable({.rect = {30, 30, 35, 40}}, {9000}), mapPolynomial(area, {0, 0.5}),
                              perLine(kDeltaPerRow, area, varied(20, 0, 900)),
                              perLine(kDeltaPerColumn, area, varied(11, 0, 700)),
                              perLine(kScalePerRow, area, varied(20, 0.5, 0.1)),
                              perLine(kScalePerColumn, area, varied(11, 1, -0.05))}));
        // The centre is off the middle, so a vignette measured from the region instead of the
        // image would not match.
        expectRegionsEqualTheCrop(framedWith(list, {vignette({0.8, 0, 0, 0, 0}, {0.3, 0.6})}));
        // The only case here with a tolerance: regions under a gain map may differ by one level.
        expectRegionsEqualTheCrop(
            framedWith(list, {gainMap(area, {{2, 3}, varied(6, 0.5, 0.1), 1, {1, 0.5}})}), 1);
    }
    // The list names two single pixels and a rectangle one column wide, column 44 from row 12 to
    // row 53.
    DngFile damaged =
        framedWith(1, {badPixelsConstant(1, 1), badPixelsList(1, {{36, 35}, {38, 40}}, {{12, 44, 54, 45}})});
    // Gives two samples the value 1, which the constant opcode treats as bad. In the crop they are
    // columns 24 and 31 of row 26. The second lies in the one-row region, where its neighbours
    // above and below are outside the rectangle.
    damaged.raw.at(31, 37) = damaged.raw.at(38, 37) = 1;
    expectRegionsEqualTheCrop(damaged);
}

TEST(DngRegion, WhatLiesOutsideTheImageIsBlank) {
    const Bytes file = sampleDng().write();
    const Regions regions(file);
    // The rectangle starts 5 rows above and 7 columns left of the image, so the 48 x 36 picture
    // sits at (7, 5), and the blank rows below it begin at 5 + 36 = 41.
    const Picture around = {60, 50, 4, regions.pixels({-5, -7, 45, 53})};
    EXPECT_TRUE(samePixels(crop(around, 7, 5, 48, 36), develop(file)));
    EXPECT_EQ(crop(around, 0, 0, 7, 50).pixels, Bytes(7 * 50 * 4));
    EXPECT_EQ(crop(around, 0, 41, 60, 9).pixels, Bytes(60 * 9 * 4));
    // Just past the right edge, just before the left one, and at both ends of the integer range,
    // where adding an offset to the coordinate could overflow. The last start leaves room for
    // `start + 2` to be INT32_MAX itself.
    for (const int32_t start : {48, -2, INT32_MIN, INT32_MAX - 2}) {
        EXPECT_EQ(regions.pixels({0, start, 2, start + 2}), Bytes(16)) << start;
    }
}

// The raw image goes on beyond the default crop, but the whole picture ends there, and so does every region.
TEST(DngRegion, BeyondTheDefaultCropIsBlack) {
    const Bytes file = framed().write();
    const Picture whole = develop(file);
    const Regions regions(file);
    const int w = whole.width, h = whole.height;
    constexpr int kBefore = 6, kAfter = 7;
    for (const KorvoDngRect& inside :
         std::initializer_list<KorvoDngRect>{{0, 0, 20, 30}, {h - 20, w - 30, h, w}}) {
        // Grows the rectangle over the near corner of the crop in the first case and over the far
        // corner in the second.
        const KorvoDngRect rect = {inside.top - kBefore, inside.left - kBefore, inside.bottom + kAfter,
                                   inside.right + kAfter};
        const Picture around = {int(rect.width()), int(rect.height()), 4, regions.pixels(rect)};
        SCOPED_TRACE(testing::Message() << "region at row " << rect.top << ", column " << rect.left);
        Picture expected = {around.width, around.height, 4, Bytes(around.pixels.size())};
        // Copies only what lies inside the crop onto a zeroed picture. In the second case 33 rows
        // are asked for from row h - 26, so 26 are copied and the last 7 stay zero.
        for (int y = std::max(0, -rect.top); y < std::min(around.height, h - rect.top); ++y) {
            for (int x = std::max(0, -rect.left); x < std::min(around.width, w - rect.left); ++x)
                std::copy_n(whole.at(rect.left + x, rect.top + y), 4, expected.at(x, y));
        }
        EXPECT_TRUE(samePixels(around, expected));
    }
}

// A rectangle with nothing of the crop inside is black wherever it lies: in the margin of raw image around
// the crop, beyond the raw image, or across both.
TEST(DngRegion, ARectangleWhollyOutsideTheCropIsBlack) {
    // The rectangles touch the crop without sharing a pixel with it, so an edge taken one row or
    // column too far would let picture data through.
    const Bytes file = framed().write();
    const Picture whole = develop(file);
    const Regions regions(file);
    const int w = whole.width, h = whole.height;
    // The crop starts 5 columns and 7 rows into the active area, which goes on 5 columns beyond it.
    for (const KorvoDngRect& rect : std::initializer_list<KorvoDngRect>{{0, w, 10, w + 4},
                                                                        {-7, 0, 0, 12},
                                                                        {20, -5, 30, 0},
                                                                        {-3, -3, 0, 0},
                                                                        {0, w + 2, 3, w + 12},
                                                                        {h, 0, h + 6, 8}}) {
        SCOPED_TRACE(testing::Message() << "region at row " << rect.top << ", column " << rect.left);
        // Filled with a value other than 0, so that the zeros expected below must have been
        // written by the decode.
        const GuardedBuffer out(size_t{4} * rect.width() * rect.height(), 0x5A);
        EXPECT_EQ(regions.decode(rect, out), KORVO_DNG_OK);
        EXPECT_EQ(out.bytes(), Bytes(out.size()));
    }
}

TEST(DngRegion, AnInstanceDescribesItsFileAndAllocatesPictures) {
    DngFile source = framed();
    // Longer than the instance keeps: the name is expected back cut to 255 characters.
    source.tags.setText(tag::kMake, std::string(300, 'k'));
    const TempFile path(source.write());
    const Regions regions(std::string(path.path()));
    ASSERT_EQ(regions.result, KORVO_DNG_OK);
    DngInstance* instance = regions.params.dngInstance;
    // The width and height are those of the full raw image, 78 x 66, not of the active area or the
    // crop. The crop is reported separately, relative to the active area.
    EXPECT_EQ((std::vector{regions.params.width, getDngWidth(instance), getDngHeight(instance),
                           KDngGetCropOriginX(instance), KDngGetCropOriginY(instance),
                           KDngGetCropSizeWidth(instance), KDngGetCropSizeHeight(instance)}),
              (std::vector{kWidth, kWidth, kHeight, 5, 7, 62, 53}));
    EXPECT_EQ(KDngGetExifMake(instance), std::string(255, 'k'));

    // The order is top, bottom, left, right, as in the exported call, and the picture is freed
    // with the returned pointer.
    const auto allocated = [&](int top, int bottom, int left, int right) {
        return MallocPtr<uint8_t>(
            DngDecodeRegion(top, bottom, left, right, &regions.params, regions.decoder(), instance));
    };
    EXPECT_TRUE(
        samePixels(ByteSpan(allocated(3, 9, 10, 30).get(), 6 * 20 * 4), crop(develop(source), 10, 3, 20, 6)));
    // Four zeros still yield a picture, while the next rectangle, with no rows but four columns,
    // yields null.
    EXPECT_NE(allocated(0, 0, 0, 0), nullptr);
    EXPECT_EQ(allocated(9, 9, 0, 4), nullptr);
    // The height and width of this rectangle do not fit in 32 bits, so it must be refused before a
    // size is computed from them.
    EXPECT_EQ(allocated(INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX), nullptr);
    // The bottom, 3 rows or more above the top in other cases too, is here row 3 against a top of
    // 9, so the call is refused as unavailable.
    EXPECT_EQ(regions.decode({9, 4, 3, 8}, GuardedBuffer(4)), KORVO_DNG_UNAVAILABLE);
}

TEST(DngRegion, AOneShotDecoderGivesTheSameRegion) {
    const Bytes file = framed().write();
    // The size must match the rectangle: 41 - 22 = 19 columns and 34 - 21 = 13 rows.
    decInfo request = {.width = 19, .height = 13, .rdTop = 21, .rdBottom = 34, .rdLeft = 22, .rdRight = 41};
    const GuardedBuffer out(19 * 13 * 4);
    ASSERT_TRUE(KorvoDngDecoder(charsOf(file), sizeOf(file)).decode(out.data(), &request));
    EXPECT_TRUE(samePixels(out, crop(develop(file), 22, 21, 19, 13)));
}

// A file with a warp still decodes as a whole, but no region decoder opens on it. The separate
// region query names the warp as the reason.
TEST(DngRegion, RefusesWarpsAndOtherFiles) {
    for (const Opcode& warp : {opcode::warp(opcode::kWarpRectilinear, {{1, 0.01, 0, 0, 0, 0}}),
                               opcode::warp(opcode::kWarpFisheye, {{1, 0, 0, 0}})}) {
        const Bytes file = framedWith(3, {warp}).write();
        saveFuzzSeed("dng_decode", file);
        EXPECT_EQ(decodeResult(file), KORVO_DNG_OK);
        EXPECT_EQ(Regions(file).result, KORVO_DNG_NOT_DECODABLE);
        decInfo request{};
        EXPECT_EQ(parseDNGImageBuffer_for_RD(charsOf(file), sizeOf(file), &request),
                  KORVO_DNG_ERROR_REGION_HAS_WARP);
    }
    // Bytes that are not a TIFF and a source without bytes get different codes.
    EXPECT_EQ(Regions(toBytes("no TIFF")).result, KORVO_DNG_NOT_DECODABLE);
    EXPECT_EQ(Regions(ByteSpan()).result, KORVO_DNG_EMPTY_SOURCE);
}

// A file written in place no longer matches the raw image that the instance keeps, even once its old bytes
// are back: its decodes fail, while the instance stays whole, and a new one reads the file as it is.
TEST(DngRegion, AFileThatChangesFailsItsDecodesButNotTheInstance) {
    const Bytes original = sampleDng().write();
    const TempFile path(original);
    const Regions regions(path.path());
    const KorvoDngRect rect = {30, 40, 36, 48};
    const Bytes expected = regions.pixels(rect);
    const GuardedBuffer out(expected.size());
    // The new picture is 100 x 100 and contains the rectangle as well, so the failure comes from
    // the change and not from the bounds.
    writeFile(path.path(), sampleDng(100, 100).write());
    EXPECT_EQ(regions.decode(rect, out), KORVO_DNG_ERROR_OPEN_FILE);
    writeFile(path.path(), toBytes("no TIFF"));
    EXPECT_EQ(regions.decode(rect, out), KORVO_DNG_ERROR_OPEN_FILE);
    // The next write restores the same bytes and the same size, so the file times have to differ
    // for the change to be noticed.
    usleep(20'000);  // file times advance in steps of a few milliseconds
    writeFile(path.path(), original);
    EXPECT_EQ(regions.decode(rect, out), KORVO_DNG_ERROR_OPEN_FILE);
    EXPECT_EQ(Regions(path.path()).pixels(rect), expected);
}

// Two releases of one decoder, from two threads or one after the other, free it once.
TEST(DngRegion, ASecondReleaseIsRefusedUntouched) {
    const Bytes bytes = sampleDng().write();
    Regions regions(bytes);
    ASSERT_EQ(regions.result, KORVO_DNG_OK);
    EXPECT_EQ(DngRdDestroy(regions.decoder(), regions.params.dngInstance), 0);
    // Both releases answer 0, and the destructor of `regions` then makes a third.
    EXPECT_EQ(DngRdDestroy(regions.decoder(), regions.params.dngInstance), 0);
}

// A blank tile would pass for the picture.
TEST(DngRegion, ACancelledDecoderDecodesNothing) {
    const Bytes bytes = sampleDng().write();
    const TempFile file(bytes);
    const Regions fromMemory(bytes), fromFile(file.path());
    for (const Regions* regions : {&fromMemory, &fromFile}) {
        // The handle is all that the request carries, and it names the decoder to cancel.
        decInfo request = {.handle = regions->decoder()};
        EXPECT_EQ(cancelDecoding_for_RD(&request), 1);
        // The code depends on the source: a decoder over a file reports that it was stopped, one
        // over memory that it cannot decode.
        const int stopped = regions == &fromFile ? KORVO_DNG_FILE_STOPPED : KORVO_DNG_NOT_DECODABLE;
        const GuardedBuffer out(4 * 4 * 4);
        // The second attempt shows that the first failure does not use up the cancellation.
        for (int attempt = 0; attempt < 2; ++attempt) EXPECT_EQ(regions->decode({0, 0, 4, 4}, out), stopped);
        EXPECT_EQ(
            DngDecodeRegion(0, 4, 0, 4, &regions->params, regions->decoder(), regions->params.dngInstance),
            nullptr);
    }
}

}  // namespace
}  // namespace korvo::dng
