/*
 * Decodes rectangles of a picture through the region calls and compares the bytes with the same
 * rectangles cut out of a whole decode. The parameterised tests run once per sample format on a
 * fixture that holds one open instance; decodeTile reads a rectangle through it into a pre-filled
 * guarded buffer, and cut builds the rectangle expected. The plain tests at the end need a
 * particular picture, a second thread or the lower-level JPEG handle. A cancel stays with a JPEG
 * or DNG handle, so whatever has to decode on that handle must come before it.
 */
#include <gtest/gtest.h>

#include <thread>

#include <unistd.h>

#include "bindings/native/samples.h"
#include "support/failure_injection.h"
#include "support/jpeg.h"

namespace korvo::test {
namespace {

using Instance = Owned<KvRegionHandle, recycle>;

// In pixels of the full-size picture, whatever the sample size. The origin may be negative and the
// far edges may pass the picture's, which is how the tests make overhanging tiles.
struct Tile {
    int x, y, width, height;
};

// In RGBA8888 unless `format` says otherwise; empty on failure.
Bytes decodeTile(const Instance& instance, Tile tile, int sampleSize = 1,
                 PixelFormat format = KORVO_PIXEL_RGBA8888, uint8_t fill = kUnwritten) {
    KvDecodeParam param = {.sampleSize = sampleSize, .colorFormat = int32_t(format)};
    // The buffer's sides are in reduced pixels, rounded down, while the edges handed to the
    // decoder stay in full-size ones: a 96 x 48 tile at 1/16 needs a buffer of 6 x 3.
    const int width = tile.width / sampleSize, height = tile.height / sampleSize;
    // The fill is what a pixel the decoder leaves alone still holds, so a caller comparing with
    // cut gives the same byte to both.
    const GuardedBuffer out(width * height * (format == KORVO_PIXEL_RGB565 ? 2 : 4), fill);
    const int result = decodeRegion2(instance.get(), out.data(), width, height, tile.x, tile.x + tile.width,
                                     tile.y, tile.y + tile.height, &param);
    // Empty stands for failure, so a tile must be at least one sample size wide and high: 8 / 16
    // is 0, and a success would then look the same as a refusal.
    return result == 1 ? out.bytes() : Bytes();
}

// The tile of a picture, with `outside` where it overhangs.
Picture cut(const Picture& picture, Tile tile, uint8_t outside) {
    Picture part = {tile.width, tile.height, picture.channels,
                    Bytes(tile.width * tile.height * picture.channels, outside)};
    // Only the overlap is copied. With the tile at x = -7, picture column 0 lands in column 7 of
    // the part; with no overlap the loops do not run and the part stays all `outside`.
    for (int y = std::max(tile.y, 0); y < std::min(tile.y + tile.height, picture.height); ++y) {
        for (int x = std::max(tile.x, 0); x < std::min(tile.x + tile.width, picture.width); ++x) {
            std::copy_n(picture.at(x, y), picture.channels, part.at(x - tile.x, y - tile.y));
        }
    }
    return part;
}

// The pixels go in as one row, so the sides of the tile are not needed. It is the library's own
// conversion, so a comparison with it shows that both ways to RGB565 agree, not how a channel is
// rounded.
Bytes toRgb565(const Bytes& rgba) {
    Bytes packed(rgba.size() / 2);
    rgba8888_to_rgb565(int(rgba.size() / 4), 1, rgba.data(), reinterpret_cast<uint16_t*>(packed.data()));
    return packed;
}

// Members are initialised in the order written, and that order matters: the file and the whole
// picture need the bytes, and the instance needs the file and the block. They go in reverse, the
// instance first. Each test has a fixture of its own, so a cancel in one does not reach the next.
class RegionDecode : public testing::TestWithParam<Sample> {
protected:
    Bytes bytes = GetParam().file();
    const TempFile file{bytes};
    const Picture whole = wholeRgba(bytes);
    const bool isDng = GetParam().type == KORVO_IMAGE_DNG;
    KvDecodeParam opened{};
    const Instance instance{newInstanceFile(file.path().c_str(), &opened)};
};

TEST_P(RegionDecode, TilesAreCropsAndWriteOnlyTheirVisiblePart) {
    // Separate from the fixture's block, so that the sizes checked at the end can only come from
    // the opening from memory.
    KvDecodeParam param{};
    const Instance fromMemory(newInstanceByteArray(bytes.data(), int(bytes.size()), &param));
    for (const Instance* each : {&instance, &fromMemory}) {
        EXPECT_EQ(std::pair(getWidth(each->get()), getHeight(each->get())), std::pair(kWidth, kHeight));
        for (const Tile tile : {Tile{0, 0, kWidth, kHeight}, {33, 17, 41, 29}, {91, 61, 25, 27}}) {
            EXPECT_TRUE(samePixels(decodeTile(*each, tile), cut(whole, tile, kUnwritten))) << tile.x;
        }
    }
    EXPECT_EQ(std::pair(param.width, param.height), std::pair(kWidth, kHeight));
    EXPECT_EQ(getCropSizeWidth(instance.get()), isDng ? kWidth : 0);
    // A DNG answers a rectangle outside the picture with zeros instead of failing, so the last
    // expectation below would not hold for it.
    if (isDng) return;

    // Overhangs on all four sides: 7 columns on the left, 5 rows above, 3 columns on the right (-7
    // + 10) and 11 rows below (-5 + 16).
    const Tile overhanging = {-7, -5, kWidth + 10, kHeight + 16};
    EXPECT_TRUE(samePixels(decodeTile(instance, overhanging), cut(whole, overhanging, kUnwritten)));
    EXPECT_TRUE(decodeTile(instance, {kWidth, 0, 8, 8}).empty());
}

TEST_P(RegionDecode, BothCallsAndBothFormatsAgreeAtEverySampleSize) {
    const Tile tile = {48, 0, 96, 48};  // overhangs on the right
    for (const int sampleSize : {1, 2, 4, 8, 12, 16}) {
        // Filled with zero because the overhang is compared too: the picture that decodeRegion
        // allocates has zeros there, and zero bytes stay zero when converted to RGB565.
        const Bytes rgba = decodeTile(instance, tile, sampleSize, KORVO_PIXEL_RGBA8888, 0);
        ASSERT_FALSE(rgba.empty()) << sampleSize;
        // At its own size a WBMP's white is 0xFFDF, as the whole picture has it (see the region grid).
        if (GetParam().type != KORVO_IMAGE_WBMP || sampleSize > 1) {
            EXPECT_TRUE(
                sameBytes(decodeTile(instance, tile, sampleSize, KORVO_PIXEL_RGB565, 0), toRgb565(rgba)))
                << sampleSize;
        }

        KvDecodeParam param = {.sampleSize = sampleSize, .colorFormat = KORVO_PIXEL_RGBA8888};
        void* picture =
            decodeRegion(instance.get(), tile.x, tile.x + tile.width, tile.y, tile.y + tile.height, &param);
        EXPECT_TRUE(sameBytes(adopt(picture, rgba.size()), rgba)) << sampleSize;
    }
    // 3 divides both sides of the tile exactly and 7 neither, so it is the sample size that is
    // refused and not a remainder.
    for (const int refused : {3, 7}) EXPECT_TRUE(decodeTile(instance, tile, refused).empty());

    // Any other layout is refused by both calls, with nothing written, rather than answered in RGBA8888.
    const GuardedBuffer out(size_t{4} * tile.width * tile.height);
    for (const int sampleSize : {1, 2, 16}) {
        for (const int format :
             std::initializer_list<int>{KORVO_PIXEL_BGRA8888, KORVO_PIXEL_ARGB8888, KORVO_PIXEL_I420,
                                        KORVO_PIXEL_NV12, KORVO_PIXEL_RGB565_ALT, 99, -1}) {
            SCOPED_TRACE(testing::Message() << "s " << sampleSize << " format " << format);
            KvDecodeParam param = {.sampleSize = sampleSize, .colorFormat = format};
            EXPECT_EQ(
                decodeRegion2(instance.get(), out.data(), tile.width / sampleSize, tile.height / sampleSize,
                              tile.x, tile.x + tile.width, tile.y, tile.y + tile.height, &param),
                0);
            EXPECT_EQ(out.bytes(), Bytes(out.size(), kUnwritten));
            EXPECT_TRUE(adopt(decodeRegion(instance.get(), tile.x, tile.x + tile.width, tile.y,
                                           tile.y + tile.height, &param),
                              1)
                            .empty());
        }
    }
}

TEST_P(RegionDecode, HostileRectanglesFailWithoutTouchingMemory) {
    // Exactly the 2 x 2 RGBA8888 pixels that the calls below name as their output.
    const GuardedBuffer out(16);
    KvDecodeParam param = {.sampleSize = 1, .colorFormat = KORVO_PIXEL_RGBA8888};
    // The edges are reversed across and at the extremes down, so right - left and bottom - top
    // both overflow 32 bits. Success alone is ruled out, as the failure code is not part of the
    // rule.
    EXPECT_NE(
        decodeRegion2(instance.get(), out.data(), 2, 2, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX, &param),
        1);
    EXPECT_NE(decodeRegion2(instance.get(), out.data(), -2, -2, 0, 2, 0, 2, &param), 1);
    // A rectangle of 9 x 9 for an output of 2 x 2 at full size: the DNG decoder refuses the
    // mismatch, and the others succeed and have to stay within the 16 bytes.
    EXPECT_EQ(decodeRegion2(instance.get(), out.data(), 2, 2, 0, 9, 0, 9, &param), isDng ? 0 : 1);
    // Here the call sizes the picture itself, and INT32_MAX - INT32_MIN is 4294967295, which wraps
    // to -1 in 32 bits.
    EXPECT_EQ(decodeRegion(instance.get(), INT32_MIN, INT32_MAX, 0, 1, &param), nullptr);
}

// A rectangle with no pixel of the reduced picture inside: the output is left as it was and the call answers
// 0, but for a DNG, which answers 1 with zeros in both calls, as its renderer does.
TEST_P(RegionDecode, ARectangleBeyondThePictureHasOneAnswer) {
    for (const int s : {1, 2, 4, 8}) {
        // Each tile keeps clear of the last partial cell: that cell ends before kHeight + s, where
        // the third tile starts. The second ends exactly at column 0, which it does not include.
        for (const Tile tile : {Tile{kWidth + 3 * s, 0, 4 * s, 2 * s},
                                {-8 * s, 5, 8 * s, 4 * s},
                                {0, kHeight + s, 2 * s, 2 * s}}) {
            SCOPED_TRACE(testing::Message() << "s " << s << " tile at " << tile.x << ", " << tile.y);
            // A nonzero fill, so that the zeros expected of a DNG must have been written by the
            // decoder.
            const Bytes into = decodeTile(instance, tile, s, KORVO_PIXEL_RGBA8888, 0x5A);
            const size_t size = size_t(tile.width / s) * (tile.height / s) * 4;
            EXPECT_EQ(into, isDng ? Bytes(size) : Bytes());
            KvDecodeParam param = {.sampleSize = s, .colorFormat = KORVO_PIXEL_RGBA8888};
            const Bytes picture = adopt(decodeRegion(instance.get(), tile.x, tile.x + tile.width, tile.y,
                                                     tile.y + tile.height, &param),
                                        size);
            EXPECT_EQ(picture, isDng ? Bytes(size) : Bytes());
        }
    }
}

// A cancel reaches the JPEG and DNG decoders, and from then on every region of theirs fails: a blank tile
// would be cached as the picture. The other formats cannot be cancelled, and go on decoding.
TEST_P(RegionDecode, ACancelledHandleDecodesNoRegionAtAnySize) {
    const bool cancels = isDng || GetParam().type == KORVO_IMAGE_JPEG;
    // Nothing is decoding yet, so the cancel has to be remembered by the handle for the regions
    // that follow.
    ASSERT_EQ(decodeRegionCancel(instance.get()), cancels ? 1 : 0);
    for (const int sampleSize : {1, 2, 8, 16}) {
        for (const PixelFormat format : {KORVO_PIXEL_RGBA8888, KORVO_PIXEL_RGB565}) {
            EXPECT_EQ(decodeTile(instance, {8, 8, 32, 32}, sampleSize, format).empty(), cancels)
                << sampleSize << " " << format;
        }
        KvDecodeParam param = {.sampleSize = sampleSize, .colorFormat = KORVO_PIXEL_RGBA8888};
        void* picture = decodeRegion(instance.get(), 8, 40, 8, 40, &param);
        EXPECT_EQ(picture == nullptr, cancels) << sampleSize;
        // Freeing null does nothing, so this serves both outcomes.
        std::free(picture);
    }
}

TEST_P(RegionDecode, AFailedOpeningLeavesTheBlocksEarlierInstanceAlone) {
    // BMP, GIF and WBMP accept this cancel as well, yet their instance goes on decoding below;
    // only the JPEG's is stopped by it.
    EXPECT_EQ(decodeCancel(&opened), !isDng && GetParam().type != KORVO_IMAGE_PNG);
    void* junk = std::calloc(1, 64);  // freed by the call
    EXPECT_EQ(newInstanceByteArray(junk, 64, &opened), nullptr);
    // The block lets go of the earlier handle when an opening fails, but that handle still belongs
    // to `instance` and must stay usable.
    EXPECT_EQ(opened.activeHandle, nullptr);
    EXPECT_EQ(decodeTile(instance, {0, 0, 8, 8}).empty(),
              GetParam().type == KORVO_IMAGE_JPEG);  // cancelled above
}

TEST_P(RegionDecode, AFailedAllocationGivesNullOrTheRightTile) {
    const Tile tile = {80, 40, 32, 48};
    const Bytes expected = decodeTile(instance, tile, 16, KORVO_PIXEL_RGBA8888, 0);
    // Opens anew on each run, so that the allocations of the opening are failed as well as those
    // of the decode. If the opening fails, decodeRegion is given a null handle and has to return
    // null.
    const auto openAndDecode = [&] {
        KvDecodeParam param = {.sampleSize = 16, .colorFormat = KORVO_PIXEL_RGBA8888};
        const Instance fresh(newInstanceFile(file.path().c_str(), &param));
        return decodeRegion(fresh.get(), tile.x, tile.x + tile.width, tile.y, tile.y + tile.height, &param);
    };
    failEachInTurn(Resource::Memory, openAndDecode, [&](void* picture, bool disturbed) {
        // Null is accepted only in a run that was disturbed; an undisturbed one must give the
        // picture. A picture that does come back has to be right in full, even after a failure
        // that the decoder got over.
        EXPECT_TRUE((disturbed && !picture) || adopt(picture, expected.size()) == expected);
    });
}

// A handle keeps what it opened: another picture renamed over its path, as a save does, or the path's
// removal leaves its tiles those of the first, and a picture written over it in place either leaves them so
// or, where the handle reads the file as it goes and finds it changed, has them refused.
TEST_P(RegionDecode, AFileReplacedUnderTheHandleIsNotReadForIt) {
    // One replacement has the same sides and other pixels, the second has other sides too, so
    // neither stale dimensions nor fresh pixels would pass unnoticed.
    const Bytes other = GetParam().fileOf(samplePicture(kWidth, kHeight, 3, 2));
    const Bytes larger = GetParam().fileOf(samplePicture(kWidth + 40, kHeight + 20, 3, 3));
    const Tile tile = {16, 8, 64, 48};
    ASSERT_TRUE(samePixels(decodeTile(instance, tile), cut(whole, tile, kUnwritten)));
    const std::string beside = file.path() + ".saved";
    for (const Bytes* replacement : {&other, &larger}) {
        writeFile(beside, *replacement);
        // The rename puts a new file at the path, while a descriptor or mapping already open still
        // refers to the old one.
        ASSERT_EQ(std::rename(beside.c_str(), file.path().c_str()), 0);
        EXPECT_TRUE(samePixels(decodeTile(instance, tile), cut(whole, tile, kUnwritten)));
    }
    ASSERT_EQ(unlink(file.path().c_str()), 0);
    EXPECT_TRUE(samePixels(decodeTile(instance, tile), cut(whole, tile, kUnwritten))) << "removed";

    writeFile(file.path(), other);
    KvDecodeParam param{};
    // Opened on the second picture, since the fixture's instance belongs to the removed file and
    // would not notice the write below.
    const Instance again{newInstanceFile(file.path().c_str(), &param)};
    usleep(20'000);  // file times advance in steps of a few milliseconds
    writeFile(file.path(), bytes);
    const Bytes tileAfter = decodeTile(again, tile);
    // What must not come back is a tile of the newly written bytes, or a mixture of the two
    // pictures.
    EXPECT_TRUE(tileAfter.empty() || samePixels(tileAfter, cut(wholeRgba(other), tile, kUnwritten)));
}

// The tests above single out JPEG, PNG, WBMP and DNG by type; BMP and GIF take the general branch,
// as would a format added here.
INSTANTIATE_TEST_SUITE_P(FrontEnd, RegionDecode, testing::Values(kJpeg, kPng, kBmp, kGif, kWbmp, kDng),
                         SampleName());

TEST(FrontEnd, AClippedYuvTileIsBlackOutsideAndKeepsCbAndCrApart) {
    Picture red = {32, 32, 3, Bytes(32 * 32 * 3)};
    for (size_t i = 0; i < red.pixels.size(); i += 3) red.pixels[i] = 255;
    const Bytes file = codeJpeg(red);
    TestSource source(file);
    const JpegHandle info = openIndexed(source);

    // The image holds the last four columns of each tile and its last three rows; at an odd offset a chroma
    // sample beside the margin covers one image pixel, and shows it.
    struct Case {
        // `tile` is in image pixels, `visibleChroma` in chroma samples counted from the tile's
        // corner.
        Tile tile, visibleChroma;
    };
    // In the first case columns 3 to 6 and rows 2 to 4 show the image. Chroma column 1 covers
    // columns 2 and 3, so it already shows; columns 1 to 3 and rows 1 to 2 do, which is {1, 1, 3,
    // 2}.
    for (const auto& [tile, visibleChroma] : {Case{{-3, -2, 7, 5}, {1, 1, 3, 2}},
                                              {{-3, -3, 7, 6}, {1, 1, 3, 2}},
                                              {{-2, -2, 6, 5}, {1, 1, 2, 2}}}) {
        SCOPED_TRACE(testing::Message() << tile.x << ", " << tile.y);
        const int chromaWidth = (tile.width + 1) / 2;
        // Odd sides round up for chroma: a tile of 7 x 5 has 35 luma bytes and 4 x 3 = 12 in each
        // chroma plane, 59 in all for either layout.
        const int lumaSize = tile.width * tile.height, chromaSize = chromaWidth * ((tile.height + 1) / 2);
        const GuardedBuffer planar(lumaSize + 2 * chromaSize), pairs(lumaSize + 2 * chromaSize);
        for (const auto& [out, selector] :
             {std::pair(&planar, KORVO_REGION_I420), {&pairs, KORVO_REGION_NV12}}) {
            ASSERT_EQ(KvDoDecodeRegionEx(info.get(), out->data(), tile.x, tile.y, tile.width, tile.height,
                                         selector, 1),
                      1);
        }
        for (int i = 0; i < lumaSize; ++i) {
            const bool visible = i % tile.width >= -tile.x && i / tile.width >= -tile.y;
            // Pure red has a luma of 0.299 * 255, about 76.
            EXPECT_NEAR(planar[i], visible ? 76 : 0, 1) << i;
        }
        for (int i = 0; i < chromaSize; ++i) {
            const int x = i % chromaWidth - visibleChroma.x, y = i / chromaWidth - visibleChroma.y;
            const bool visible = x >= 0 && x < visibleChroma.width && y >= 0 && y < visibleChroma.height;
            // Red gives a Cb of about 85 and a Cr clamped to 255, and the margin is the neutral
            // 128. The two are far enough apart that swapped planes could not pass.
            EXPECT_NEAR(planar[lumaSize + i], visible ? 85 : 128, 1) << i;
            EXPECT_NEAR(planar[lumaSize + chromaSize + i], visible ? 255 : 128, 1) << i;
            EXPECT_EQ(std::pair(pairs[lumaSize + 2 * i], pairs[lumaSize + 2 * i + 1]),
                      std::pair(planar[lumaSize + i], planar[lumaSize + chromaSize + i]));
        }
    }
}

TEST(FrontEnd, AScaledPngTileAtTheBottomWritesTheCellsThatHoldImageRows) {
    Bytes file = kPng.file();
    KvDecodeParam param{};
    const Instance instance(newInstanceByteArray(file.data(), int(file.size()), &param));
    // Cells 16 to 19 of the rows at 1/4, of which the image ends in cell 18.
    const Bytes tile = decodeTile(instance, {0, kHeight - 10, 4, 16}, 4);
    ASSERT_EQ(tile.size(), 16u);
    // One cell across and four down make 16 bytes. Byte 11 is the alpha of the third cell, the
    // last with image rows, and the four bytes of the fourth must keep the fill.
    EXPECT_EQ(tile[11], 255);
    EXPECT_EQ(std::count(tile.begin() + 12, tile.end(), kUnwritten), 4);
}

TEST(FrontEnd, CancellingAnInstanceFromAnotherThreadEndsItsDecodes) {
    Bytes file = sampleJpeg(400, 300);
    const Picture whole = wholeRgba(file);
    KvDecodeParam param{};
    const Instance instance(newInstanceByteArray(file.data(), int(file.size()), &param));
    // Declared after the instance, so it is joined before the instance is recycled, also when the
    // assertion below leaves the test early.
    const std::jthread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        decodeRegionCancel(instance.get());
    });
    // The cancel is what ends the loop. Until then each tile must be whole, so a decode cut short
    // has to report failure and not hand over a partial picture.
    for (Bytes tile; !(tile = decodeTile(instance, {0, 0, 400, 300})).empty();)
        ASSERT_TRUE(samePixels(tile, whole));
}

// The cancel stays in an indexed handle, though it comes after the last tile has finished.
TEST(FrontEnd, ACancelOfAnIndexedJpegHandleFailsEveryLaterRegion) {
    const Bytes jpeg = kJpeg.file();
    DecInfo* info = ZIRUDEROR_CreateDecInfo(KORVO_SOURCE_MEMORY, jpeg.data(), int32_t(jpeg.size()),
                                            KORVO_PIXEL_RGBA8888, KORVO_OPTION_KEEP_DECODER);
    ASSERT_TRUE(info);
    ASSERT_EQ(ZIRUDEROR_ScanHuffmanInfo(info), 1);
    Bytes tile(16 * 16 * 4);
    // Shows that the handle works before the cancel, so the failures below can be put down to the
    // cancel.
    EXPECT_EQ(KvDoDecodeRegionEx(info, tile.data(), 0, 0, 16, 16, KORVO_REGION_RGBA8888, 1), 1);
    EXPECT_EQ(KvDecodeCancel(info), 1);
    for (int sampleSize : {1, 2, 8}) {
        EXPECT_EQ(KvDoDecodeRegionEx(info, tile.data(), 0, 0, 8, 8, KORVO_REGION_RGBA8888, sampleSize), 0);
        EXPECT_EQ(ZIRUDEROR_DecodeRegion(info, tile.data(), kWidth / sampleSize, kHeight / sampleSize, 0, 0,
                                         8, 8, sampleSize),
                  0);
    }
    // Takes the handle as its argument, so it has to come before the handle itself is destroyed.
    ZIRUDEROR_DestroyJpegInfo(info);
    EXPECT_EQ(ZIRUDEROR_DestroyDecInfo(info), 1);
}

}  // namespace
}  // namespace korvo::test
