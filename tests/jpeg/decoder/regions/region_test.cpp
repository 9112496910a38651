// However a rectangle is reached, it equals the crop of the whole decode.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <thread>

#include "jpeg/decoder/entropy/region_map.h"
#include "support/failure_injection.h"
#include "support/files.h"
#include "support/jpeg.h"

namespace korvo::test {
namespace {

using RegionCall = decltype(&ZIRUDEROR_DecodeRegion);

// Wide enough for several snapshots in each row, and ragged both ways.
constexpr int kWidth = 619;
// With 16-pixel MCUs, 619 is 38 whole MCUs and 11 pixels, and 301 is 18 whole rows and 13 pixels,
// so the last column and the last row are both partial.
constexpr int kHeight = 301;

// The rectangle is in pixels of the reduced picture, not of the image, and the output buffer holds
// the rectangle alone. The picture's size is rounded down as in wholePicture, so the two line up:
// at step 4 both work on 154x75. The call parameter lets the threaded entry points run through the
// same code.
Decoded decodeRegion(DecInfo& info, Rect rect, int step = 1, RegionCall call = ZIRUDEROR_DecodeRegion) {
    return decodeInto(info.outputFormat, rect.width, rect.height, [&](uint8_t* output) {
        return call(&info, output, kWidth / step, kHeight / step, rect.x, rect.y, rect.width, rect.height,
                    step);
    });
}

// A decode that fails throws from value(), which ends the test there instead of comparing against
// an empty picture.
Picture wholePicture(const Bytes& file, int step = 1) {
    return {kWidth / step, kHeight / step, 4, decodeWhole(file, kWidth / step, kHeight / step).value()};
}

// A refused decode becomes a failed assertion here and is not dereferenced, so callers can pass
// the result of decodeRegion straight in. With the default tolerance of 0 the pixels must match
// exactly.
testing::AssertionResult isCrop(const Decoded& region, const Picture& whole, Rect rect, int tolerance = 0) {
    auto result = region
                      ? samePixels(*region, crop(whole, rect.x, rect.y, rect.width, rect.height), tolerance)
                      : testing::AssertionFailure() << "refused";
    return result << " in " << rect.width << "x" << rect.height << "+" << rect.x << "+" << rect.y;
}

// The whole picture, its bottom right pixel, and five random rectangles that lie inside it. The
// generator is seeded with the width, and minstd_rand is fixed by the standard, so a failing
// rectangle comes up again on the next run.
std::vector<Rect> someRectangles(int width, int height) {
    std::vector<Rect> rects = {{0, 0, width, height}, {width - 1, height - 1, 1, 1}};
    std::minstd_rand random(width);
    for (int i = 0; i < 5; ++i) {
        const int x = int(random() % width), y = int(random() % height);
        // Since x is at most width - 1, the divisor is at least 1 and x plus the rectangle's width
        // is at most the picture's: for x = 618 of 619 the divisor is 1, the remainder 0 and the
        // width 1. The braces also fix the order of the two draws, left to right, which function
        // arguments would not.
        rects.push_back({x, y, 1 + int(random() % (width - x)), 1 + int(random() % (height - y))});
    }
    return rects;
}

// With the index and without.
void expectCrops(const std::string& coding, int step, int tolerance = 0) {
    SCOPED_TRACE(coding + " 1/" + std::to_string(step));
    const Bytes file = sampleJpeg(kWidth, kHeight, coding);
    const Picture whole = wholePicture(file, step);
    // Done at step 1 alone, so that a coding tested at several scales saves its seed once. The
    // seed is a smaller, coarser image than the one under test.
    if (step == 1) saveFuzzSeed("jpeg_region", sampleJpeg(300, 70, coding + " -quality 10"));
    // Declared ahead of both handles, so it is destroyed after them.
    TestSource source(file);
    const JpegHandle indexed = openIndexed(source);
    ASSERT_TRUE(indexed);
    const DecInfoPtr plain = source.open();
    for (const Rect& rect : someRectangles(whole.width, whole.height)) {
        EXPECT_TRUE(isCrop(decodeRegion(*indexed, rect, step), whole, rect, tolerance)) << " from the index";
        EXPECT_TRUE(isCrop(decodeRegion(*plain, rect, step), whole, rect, tolerance));
    }
}

// The restart intervals here come in MCU rows and, with the suffix B, in single MCUs, so restarts
// fall both at the ends of rows and inside them.
TEST(Regions, OfSequentialImagesAreExactAtEveryScale) {
    for (const char* coding : {"", "-sample 2x1 -restart 7B", "-sample 1x1 -restart 40B",
                               "-sample 1x2 -restart 1", "-sample 3x1", "-grayscale -sample 2x2", "-rgb"}) {
        for (const int step : {1, 2, 4, 8}) expectCrops(coding, step);
    }
}

// A region is made from the scans and with the transforms of the whole picture at its scale.
TEST(Regions, OfProgressiveImagesAreExactAtEveryScale) {
    for (const std::string layout :
         {"", "-sample 2x1", "-sample 1x1", "-sample 1x2 -restart 3B", "-grayscale -sample 2x2"}) {
        for (const int step : {1, 2, 4, 8}) expectCrops(layout + " -progressive", step);
    }
}

// The RGB cases can use the small picture through expectCrops, even where 1/64 leaves 9x4 pixels
// of it. The YCbCr cases follow with a picture of their own.
TEST(Regions, BelowOneEighthAreReducedFromIt) {
    for (const int step : {16, 32, 64}) {
        expectCrops("-rgb", step);
        expectCrops("-rgb -progressive", step);
    }

    // A whole decode samples YCbCr outputs under 100 pixels rather than filtering them, so these need a
    // larger picture.
    constexpr Size kPicture{1700, 900};
    constexpr int kSampleSize = 16;
    // 1700 / 16 and 900 / 16 round down to 106x56.
    constexpr Size kReduced{kPicture.width / kSampleSize, kPicture.height / kSampleSize};
    for (const char* coding : {"", "-sample 2x1 -restart 3", "-progressive", "-progressive -sample 1x1"}) {
        const Bytes file = sampleJpeg(kPicture.width, kPicture.height, coding);
        const Picture whole{kReduced.width, kReduced.height, 4,
                            decodeWhole(file, kReduced.width, kReduced.height).value()};
        TestSource source(file);
        const JpegHandle indexed = openIndexed(source);
        const DecInfoPtr plain = source.open();
        for (const Rect& rect : someRectangles(kReduced.width, kReduced.height)) {
            for (DecInfo* info : {indexed.get(), plain.get()}) {
                // The decodeRegion helper would pass the size of the 619x301 picture, so the call
                // is spelled out with this picture's size.
                const Decoded region =
                    decodeInto(KORVO_PIXEL_RGBA8888, rect.width, rect.height, [&](uint8_t* out) {
                        return ZIRUDEROR_DecodeRegion(info, out, kReduced.width, kReduced.height, rect.x,
                                                      rect.y, rect.width, rect.height, kSampleSize);
                    });
                EXPECT_TRUE(isCrop(region, whole, rect))
                    << coding << (info == plain.get() ? "" : " from the index");
            }
        }
    }
}

TEST(Regions, ComeFromFilesAndCallbacksButNotFromStdio) {
    const Rect rect{301, 203, 290, 77};
    for (const char* coding : {"", "-progressive"}) {
        const Bytes file = sampleJpeg(kWidth, kHeight, coding);
        for (const InputSourceType type : kAllSourceTypes) {
            TestSource source(file, type);
            // The temporary handle lives until the end of this statement, long enough for the
            // decode, and the pixels it returns are held by value.
            const Decoded region = decodeRegion(*openIndexed(source), rect);
            // A stdio source has to be refused, while the others have to give the exact crop. The
            // cast makes both branches bool, so isCrop's own message is lost and the source type
            // is printed in its place.
            EXPECT_TRUE(type == KORVO_SOURCE_STDIO ? !region : bool(isCrop(region, wholePicture(file), rect)))
                << type;
        }
    }
}

TEST(Regions, OfImagesWithTwoSequentialScansNeedNoIndex) {
    // The scan script puts component 0 in a scan of its own and components 1 and 2 together in a
    // second one.
    const Bytes file = withScans(sampleJpeg(kWidth, kHeight), "0; 1 2;");
    TestSource source(file);
    for (const int step : {1, 4}) {
        const Rect rect{67, 35, 50, 30};
        // Each step opens a fresh handle that was never asked for an index, which is the way such
        // a file is served.
        EXPECT_TRUE(isCrop(decodeRegion(*source.open(), rect, step), wholePicture(file, step), rect));
    }
    // The same file through openIndexed gives no region, even for a small rectangle at the corner.
    EXPECT_FALSE(decodeRegion(*openIndexed(source), {0, 0, 8, 8}));
}

// The expected bytes are put together plane by plane from a whole I420 decode, then compared with
// what three entry points write from one handle.
TEST(Regions, InPlanarFormatsHavePlanesOfTheirOwnSize) {
    const Bytes file = sampleJpeg(kWidth, kHeight);
    const Bytes whole = decodeWhole(file, kWidth, kHeight, KORVO_PIXEL_I420).value();
    // The corner is even, so it falls exactly on a chroma sample, (135, 50). The sides are odd, so
    // the chroma planes round up: 101x91 of luma goes with 51x46 in each of the other two planes,
    // 13883 bytes in all.
    const Rect rect{270, 100, 101, 91};
    Bytes expected;
    auto plane = whole.begin();
    for (const int step : {1, 2, 2}) {
        // The whole picture's planes round up too: 619x301, then 310x151 twice. Rounding down here
        // would put the start of the later planes, and the length of their rows, out of step with
        // the decoded data.
        const int width = ceilDiv(kWidth, step), height = ceilDiv(kHeight, step);
        const Picture part = crop({width, height, 1, Bytes(plane, plane + width * height)}, rect.x / step,
                                  rect.y / step, ceilDiv(rect.width, step), ceilDiv(rect.height, step));
        expected.insert(expected.end(), part.pixels.begin(), part.pixels.end());
        plane += width * height;
    }
    TestSource source(file);
    const JpegHandle info = openIndexed(source, KORVO_PIXEL_I420);
    for (const RegionCall call :
         {ZIRUDEROR_DecodeRegion, ZIRUDEROR_PDecodeRegion, ZIRUDEROR_P2DecodeRegion}) {
        EXPECT_TRUE(sameBytes(decodeRegion(*info, rect, 1, call).value(), expected));
    }
}

TEST(Regions, TurnInTheirOwnBuffer) {
    const Bytes file = sampleJpeg(kWidth, kHeight);
    TestSource source(file);
    const JpegHandle info = openIndexed(source, KORVO_PIXEL_RGBA8888, KORVO_OPTION_ROTATE_90);
    // Under a quarter turn the picture's size is passed as turned, 301x619, but the rectangle
    // stays in the coordinates of the unturned image: 33x70 at (301, 17). What is written is 70
    // wide and 33 high, so the buffer has its sides swapped.
    const Decoded region = decodeInto(KORVO_PIXEL_RGBA8888, 70, 33, [&](uint8_t* output) {
        return ZIRUDEROR_DecodeRegion(info.get(), output, kHeight, kWidth, 301, 17, 33, 70, 1);
    });
    // The expected pixels are cropped first and turned afterwards by an outside tool, so the
    // rotation is not checked against the decoder's own.
    const Bytes expected = run("pamflip -cw", toPnm(crop(wholePicture(file), 301, 17, 33, 70)));
    EXPECT_TRUE(samePixels(region.value(), fromPnm(expected)));
}

// The first rectangle hangs over the top left corner, the second over the bottom right with 7
// columns and 4 rows inside, and the third lies wholly beyond the right edge. The call succeeds
// for all three, and pixels with no counterpart in the image keep the fill value.
TEST(Regions, LeaveWhatLiesOutsideTheImageUnwritten) {
    const Bytes file = sampleJpeg(kWidth, kHeight);
    const Picture whole = wholePicture(file);
    TestSource source(file);
    const JpegHandle info = openIndexed(source);
    for (const Rect rect :
         {Rect{-5, -3, 20, 20}, {kWidth - 7, kHeight - 4, 20, 20}, {INT32_MAX - 5, 0, 20, 20}}) {
        Picture expected{rect.width, rect.height, 4, Bytes(20 * 20 * 4, kUnwritten)};
        for (int y = 0; y < rect.height; ++y) {
            for (int x = 0; x < rect.width; ++x) {
                // The column is summed in 64 bits because INT32_MAX - 5 plus x passes the range of
                // int once x reaches 6.
                const int64_t column = int64_t{rect.x} + x, row = rect.y + y;
                if (column < 0 || column >= kWidth || row < 0 || row >= kHeight) continue;
                std::copy_n(whole.at(int(column), int(row)), 4, expected.at(x, y));
            }
        }
        EXPECT_TRUE(samePixels(decodeRegion(*info, rect).value(), expected)) << rect.x;
    }
}

// ScanHuffmanInfo returns 0 both for a handle opened without the option to keep its decoder and
// for one that already has its index. The tests that build an index themselves expect 1 from the
// first call.
TEST(Index, IsBuiltOnceAndOnlyWhenAskedFor) {
    TestSource source(sampleJpeg(kWidth, kHeight));
    EXPECT_EQ(ZIRUDEROR_ScanHuffmanInfo(source.open().get()), 0);
    const JpegHandle info = openIndexed(source);
    EXPECT_EQ(ZIRUDEROR_ScanHuffmanInfo(info.get()), 0);
    // A step of 3 is refused although the handle has its index and the rectangle is inside the
    // picture.
    EXPECT_FALSE(decodeRegion(*info, {0, 0, 8, 8}, 3));
    cancelDecInfo(*info);
    // Once cancelled, the handle refuses a region that would otherwise be plain to decode.
    EXPECT_FALSE(decodeRegion(*info, {0, 0, 8, 8}));

    TestSource sampledByFour(sampleJpeg(64, 64, "-sample 4x1"));
    EXPECT_FALSE(openIndexed(sampledByFour));
}

TEST(Index, IsBuiltByTheFirstDecodeOfAHandleThatKeepsItsDecoder) {
    for (const char* coding : {"", "-progressive"}) {
        const Bytes file = sampleJpeg(kWidth, kHeight, coding);
        TestSource source(file);
        // Ownership passes through release() because the handle that open() returns and JpegHandle
        // are different smart pointers. The source, declared earlier, outlives both.
        const JpegHandle info(source.open(KORVO_PIXEL_RGBA8888, KORVO_OPTION_KEEP_DECODER).release());
        ASSERT_TRUE(decodeWhole(*info, kWidth / 2, kHeight / 2));
        // Noted between two whole decodes at different scales. The second must find the same
        // decoder in place, neither dropped nor replaced, and still give the exact picture.
        const DecoderInfo* kept = info->keptDecoder;
        EXPECT_TRUE(samePixels(decodeWhole(*info, kWidth, kHeight).value(), wholePicture(file)));
        EXPECT_TRUE(kept && kept == info->keptDecoder);
    }
}

// The data above and to the left of the region is overwritten once it has been indexed.
TEST(Index, SparesReadingTheRestOfTheImage) {
    Bytes file = sampleJpeg(kWidth, kHeight);
    // Taken before the bytes are overwritten, as is the index below. After that the file no longer
    // has a readable header, so neither could be made.
    const Picture whole = wholePicture(file);
    const JpegHandle info(ZIRUDEROR_CreateDecInfo(KORVO_SOURCE_MEMORY, file.data(), int32_t(file.size()),
                                                  KORVO_PIXEL_RGBA8888, KORVO_OPTION_KEEP_DECODER));
    ASSERT_EQ(ZIRUDEROR_ScanHuffmanInfo(info.get()), 1);
    std::fill_n(file.begin(), file.size() / 2, 0);
    // Rows 250 to 289 of 301 are coded far into the second half of the data, which is left intact.
    const Rect rect{520, 250, 60, 40};
    EXPECT_TRUE(isCrop(decodeRegion(*info, rect), whole, rect));
}

// A handle over a path reads the file that it opened, whatever becomes of the name: a picture renamed over
// it, as a save does, or its removal leaves the regions those of the picture indexed. A file written in place
// no longer matches the index, and its regions are refused.
TEST(Index, OfAPathKeepsTheFileThatItOpened) {
    enum class Change { RenamedOver, Removed, WrittenInPlace, WrittenInPlaceAtItsSize };
    for (const char* coding : {"", "-restart 1", "-sample 1x1", "-progressive"}) {
        const Bytes file = sampleJpeg(kWidth, kHeight, coding);
        const Picture whole = wholePicture(file);
        // It has the dimensions and the coding of the indexed file, so those cannot tell the two
        // apart.
        const Bytes other = codeJpeg(samplePicture(kWidth, kHeight, 3, 2), coding);
        for (const Change change : {Change::RenamedOver, Change::Removed, Change::WrittenInPlace,
                                    Change::WrittenInPlaceAtItsSize}) {
            // A new file for every change, so that no case starts from what an earlier one left on
            // disk.
            const KeptFile kept;
            writeFile(kept.path(), file);
            const JpegHandle info(ZIRUDEROR_CreateDecInfo(KORVO_SOURCE_PATH, kept.path().c_str(), 0,
                                                          KORVO_PIXEL_RGBA8888, KORVO_OPTION_KEEP_DECODER));
            ASSERT_EQ(ZIRUDEROR_ScanHuffmanInfo(info.get()), 1);
            // In the same folder as the picture, since rename() does not work across file systems.
            const std::string beside = kept.folder() + "/saved.jpg";
            // File times tell a write in place, and they advance in steps of a few milliseconds.
            usleep(20'000);
            switch (change) {
                case Change::RenamedOver:
                    writeFile(beside, other);
                    ASSERT_EQ(std::rename(beside.c_str(), kept.path().c_str()), 0);
                    break;
                case Change::Removed: ASSERT_EQ(unlink(kept.path().c_str()), 0); break;
                case Change::WrittenInPlace: writeFile(kept.path(), other); break;
                case Change::WrittenInPlaceAtItsSize: {
                    // The same bytes but for the middle of the entropy-coded data.
                    Bytes edited = file;
                    // Reversing a stretch keeps the length, so the file's size cannot give the
                    // change away.
                    std::reverse(edited.begin() + edited.size() / 3, edited.begin() + edited.size() / 2);
                    writeFile(kept.path(), edited);
                    break;
                }
            }
            // Renaming and removal act on the name, and the file already open stays as it was. The
            // other two changes alter that very file.
            const bool stays = change == Change::RenamedOver || change == Change::Removed;
            // One rectangle covers the top rows and the other the middle, so refusal does not hang
            // on whether the rows asked for were the ones altered.
            for (const Rect rect : {Rect{0, 0, kWidth, 16}, Rect{300, 150, 200, 140}}) {
                const Decoded region = decodeRegion(*info, rect);
                if (stays) {
                    EXPECT_TRUE(isCrop(region, whole, rect)) << coding << ", change " << int(change);
                } else {
                    EXPECT_FALSE(region) << coding << ", change " << int(change);
                }
            }
        }
    }
}

// A viewer may outlast an edit of its picture.
TEST(Index, OfAProgressiveFileDoesNotServeTheFileThatReplacesIt) {
    const TempFile file(sampleJpeg(kWidth, kHeight, "-progressive"));
    const JpegHandle info(ZIRUDEROR_CreateDecInfo(KORVO_SOURCE_PATH, file.path().c_str(), 0,
                                                  KORVO_PIXEL_RGBA8888, KORVO_OPTION_KEEP_DECODER));
    ASSERT_EQ(ZIRUDEROR_ScanHuffmanInfo(info.get()), 1);
    // The index is built once, before the loop. Each file written to the path has the indexed
    // dimensions but differs in its components, its sampling or its kind of coding.
    for (const char* coding : {"-progressive -grayscale", "-progressive -sample 1x1", ""}) {
        writeFile(file.path(), sampleJpeg(kWidth, kHeight, coding));
        EXPECT_FALSE(decodeRegion(*info, {0, 0, kWidth, 16})) << coding;
    }
}

TEST(Index, OfAProgressiveFileDoesNotGrowWithItsRestarts) {
    // The source is made before the first reading of the counter, so the file's own bytes, which
    // grow with its restart markers, stay out of the difference.
    const auto bytesFor = [](const std::string& restarts) {
        TestSource source(sampleJpeg(kWidth, kHeight, "-progressive " + restarts));
        const size_t before = bytesRequested();
        EXPECT_TRUE(openIndexed(source));
        return bytesRequested() - before;
    };
    // An interval of 1B puts a restart after every MCU, the most a file can have, and it must cost
    // exactly as much memory as none at all.
    EXPECT_EQ(bytesFor("-restart 1B"), bytesFor(""));
}

// The data ends in the last iMCU row, 13 rows above the bottom, where a whole decode tolerates its loss.
TEST(Index, IsBuiltOfAFileThatEndsInItsLastRows) {
    for (const char* coding : {"", "-progressive"}) {
        const Bytes file = sampleJpeg(kWidth, kHeight, coding);
        // The last 200 bytes take the end marker and some of the entropy-coded data with them.
        const Bytes shortened(file.begin(), file.end() - 200);
        // Decoded from the shortened file, so the expected pixels include whatever a whole decode
        // makes of the lost part.
        const Picture whole = wholePicture(shortened);
        TestSource source(shortened);
        const JpegHandle info = openIndexed(source);
        ASSERT_TRUE(info) << coding;
        // Rows 250 to 300 reach the bottom of the picture, so the region takes in the rows whose
        // data is missing.
        const Rect rect{10, 250, 300, 51};
        EXPECT_TRUE(isCrop(decodeRegion(*info, rect), whole, rect)) << coding;
    }
}

TEST(Index, KeepsItsSnapshotsInStepWithRestarts) {
    // For intervals of 6, 40, 48 and 17 the group divides the interval: 6, 8, 16 and 1. An
    // interval of 100, equal to the second argument, gets 16 although 16 does not divide it, the
    // same as with no restarts.
    for (const auto& [interval, group] : {std::pair(0, 16), {100, 16}, {6, 6}, {40, 8}, {48, 16}, {17, 1}}) {
        EXPECT_EQ(chooseSnapshotGroup(interval, 100), group) << interval;
    }
}

TEST(RegionThreads, TwoShareOneRegion) {
    const Bytes file = sampleJpeg(kWidth, kHeight);
    for (const InputSourceType type : {KORVO_SOURCE_MEMORY, KORVO_SOURCE_PATH}) {
        TestSource source(file, type);
        const JpegHandle info = openIndexed(source);
        // Pairs each entry point with the number of threads it starts when it splits a region: one
        // for PDecodeRegion, two for P2DecodeRegion.
        for (const auto& [call, threads] :
             {std::pair<RegionCall, size_t>(ZIRUDEROR_PDecodeRegion, 1), {ZIRUDEROR_P2DecodeRegion, 2}}) {
            // Rectangles are in reduced pixels: 74 rows at 1/4 stand for 296 rows of the image and
            // are split, while 63 rows at full size are decoded without starting a thread.
            for (const auto& [rect, step, split] : {std::tuple(Rect{263, 21, 301, 279}, 1, true),
                                                    {{33, 1, 100, 74}, 4, true},
                                                    {{263, 100, 301, 63}, 1, false}}) {
                const size_t before = threadsStarted();
                EXPECT_TRUE(isCrop(decodeRegion(*info, rect, step, call), wholePicture(file, step), rect));
                // The difference also spans the whole decode used for comparison, so the count
                // holds only as long as that decode starts no threads.
                EXPECT_EQ(threadsStarted() - before, split ? threads : 0);
            }
        }
    }
}

// A tall, narrow image keeps enough rows to divide at these scales: 22x155 at 1/9, 16x116 at 1/12
// and 12x87 at 1/16. The rectangle leaves a margin on all four sides, so its parts are true crops.
TEST(RegionThreads, SplitRegionsPastAnEighthIntoCropsToo) {
    constexpr int kTallWidth = 200, kTallHeight = 1400;
    const Bytes file = sampleJpeg(kTallWidth, kTallHeight);
    TestSource source(file);
    const JpegHandle info = openIndexed(source);
    for (const int step : {9, 12, 16}) {
        const int width = kTallWidth / step, height = kTallHeight / step;
        const Picture whole = {width, height, 4, decodeWhole(file, width, height).value()};
        const Rect rect = {1, 3, width - 2, height - 5};
        for (const RegionCall call : {ZIRUDEROR_PDecodeRegion, ZIRUDEROR_P2DecodeRegion}) {
            const size_t before = threadsStarted();
            const Decoded region =
                decodeInto(KORVO_PIXEL_RGBA8888, rect.width, rect.height, [&](uint8_t* out) {
                    return call(info.get(), out, width, height, rect.x, rect.y, rect.width, rect.height,
                                step);
                });
            EXPECT_TRUE(isCrop(region, whole, rect)) << "1/" << step;
            EXPECT_GT(threadsStarted(), before) << "1/" << step;
        }
    }
}

TEST(RegionThreads, AnInstanceLetsGoOfTheIndex) {
    const Bytes file = sampleJpeg(kWidth, kHeight);
    TestSource source(file);
    const JpegHandle info = openIndexed(source);
    const Rect rect{5, 7, 100, 200};
    // The instance is made for the same rectangle that is decoded below. After the decode it must
    // no longer point to a decoder, while the handle it came from keeps its own and remains the
    // owner of the index.
    const DecInfoPtr instance(ZIRUDEROR_CreateRegionDecoderInstance(info.get(), 5, 7, 100, 200, 1));
    EXPECT_TRUE(
        isCrop(decodeRegion(*instance, rect, 1, ZIRUDEROR_PDecodeRegionBase), wholePicture(file), rect));
    EXPECT_EQ(instance->keptDecoder, nullptr);
    EXPECT_NE(info->keptDecoder, nullptr);
}

TEST(RegionThreads, NoFailureIsReportedAsSuccess) {
    const Bytes file = sampleJpeg(kWidth, kHeight);
    const Rect rect{300, 100, 40, 100};
    // Worked out before any failure is injected, so the reference itself cannot be disturbed.
    const Picture expected = crop(wholePicture(file), rect.x, rect.y, rect.width, rect.height);
    TestSource source(file);
    const JpegHandle info = openIndexed(source);
    const GuardedBuffer output(expected.pixels.size());
    for (const RegionCall call : {ZIRUDEROR_PDecodeRegion, ZIRUDEROR_P2DecodeRegion}) {
        const auto decode = [&] {
            // Refilled before each attempt; otherwise pixels left by an earlier success could pass
            // for the output of a call that wrote nothing.
            std::ranges::fill(output, kUnwritten);
            return call(info.get(), output.data(), kWidth, kHeight, rect.x, rect.y, rect.width, rect.height,
                        1);
        };
        for (const Resource resource : {Resource::Memory, Resource::Threads}) {
            failEachInTurn(resource, decode, [&](int result, bool disturbed) {
                // A call that reports success must have written the exact pixels, even if a
                // failure was injected along the way. A call that reports failure is accepted only
                // when one was injected.
                EXPECT_TRUE(result ? bool(samePixels(output, expected)) : disturbed);
            });
        }
    }
}

TEST(RegionThreads, ManyShareOneIndex) {
    for (const char* coding : {"", "-progressive"}) {
        TestSource source(sampleJpeg(kWidth, kHeight, coding), KORVO_SOURCE_PATH);
        const JpegHandle info = openIndexed(source);
        const Rect rect{70, 10, 80, 60};
        // Declared after the source, the handle and the rectangle, so the threads are joined
        // before anything they refer to is destroyed.
        std::vector<std::jthread> threads;
        for (const int step : {1, 2, 4}) {
            // The expected pixels are decoded on the main thread as the closure is made, while
            // threads for earlier steps may already be using the index. The step is captured by
            // value because the loop moves on while the thread runs.
            threads.emplace_back([&, step, expected = decodeRegion(*info, rect, step).value()] {
                for (int round = 0; round < 5; ++round) EXPECT_EQ(decodeRegion(*info, rect, step), expected);
            });
        }
    }
}

}  // namespace
}  // namespace korvo::test
