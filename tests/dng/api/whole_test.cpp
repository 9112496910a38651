// Whole pictures.
#include <korvo/imaging.h>

#include <cmath>
#include <thread>

#include "dng/api/fixtures.h"
#include "dng/decoder.h"
#include "dng/rgba_picture.h"
#include "foundation/live_handles.h"
#include "foundation/pixel_format.h"
#include "support/failure_injection.h"
#include "support/log_capture.h"

namespace korvo::dng {
namespace {

using namespace test;

// Builds the reference for a reduced decode. Both sides are divided by sampleSize and rounded to
// nearest, halves upwards, so 50 by 35 becomes 25 by 18 at 2 and 17 by 12 at 3. Values of 1 or
// less, -1 included, return the full picture unchanged.
Picture scaledDown(const Picture& full, int sampleSize) {
    if (sampleSize <= 1) return full;
    const auto side = [&](int size) {
        return static_cast<int>(std::lround(static_cast<double>(size) / sampleSize));
    };
    Picture small = samplePicture(side(full.width), side(full.height), 4);
    korvo_resize_rgba8888(full.pixels.data(), small.pixels.data(), full.width, full.height, small.width,
                          small.height);
    // Alpha is set by hand so that the reference is opaque whatever the resize leaves in the
    // fourth byte.
    for (size_t alpha = 3; alpha < small.pixels.size(); alpha += 4) small.pixels[alpha] = 255;
    return small;
}

// Packs four bytes per pixel into two, low byte first, and drops alpha. A 50 by 35 picture goes
// from 7000 to 3500 bytes, and that length is what the RGB565 comparisons use.
Bytes toRgb565(const Picture& rgba) {
    NumberWriter out = {.bigEndian = false};
    for (size_t i = 0; i < rgba.pixels.size(); i += 4) {
        out.integer(packRgb565(rgba.pixels[i], rgba.pixels[i + 1], rgba.pixels[i + 2]), 2);
    }
    return out.bytes;
}

// Runs buffer and file input, with returned and caller-supplied output, against one reference made
// from the full-size development. The crop starts off the origin, so an entry that ignored it
// would show other pixels.
TEST(DngWhole, EveryEntryGivesTheSamePictureAtEverySizeAndFormat) {
    DngFile source = sampleDng(56, 40);
    setCrop(source, 3, 2, 50, 35);
    const Bytes file = source.write();
    const TempFile path(file);
    const Picture full = develop(file);
    for (const int sampleSize : {-1, 1, 2, 3}) {
        for (const int rgba : {1, 0}) {
            SCOPED_TRACE(testing::Message() << sampleSize << (rgba ? " RGBA" : " RGB565"));
            const Bytes expected =
                rgba ? scaledDown(full, sampleSize).pixels : toRgb565(scaledDown(full, sampleSize));
            KvDecodeParam params = {.sampleSize = sampleSize};
            const MallocPtr<uint8_t> fromBuffer(KDngDecodeBuffer(charsOf(file), sizeOf(file), rgba, &params));
            const MallocPtr<uint8_t> fromFile(KDngDecodeFile(path.path().c_str(), rgba, &params));
            // These hold exactly the expected number of bytes, which leaves no slack for an output
            // of a larger size or format.
            const GuardedBuffer intoBuffer(expected.size()), intoFile(expected.size());
            EXPECT_EQ(KDngDecodeBuffer2Buf(charsOf(file), sizeOf(file), intoBuffer.data(), 0, rgba, &params),
                      1);
            EXPECT_EQ(KDngDecodeFile2Buf(path.path().c_str(), intoFile.data(), 0, rgba, &params), 1);
            // The reported size is that of the crop before reduction, so it stays 50 by 35 at
            // sample sizes 2 and 3 as well.
            EXPECT_EQ(std::pair(params.width, params.height), std::pair(50, 35));
            for (const uint8_t* pixels :
                 {fromBuffer.get(), fromFile.get(), intoBuffer.data(), intoFile.data()}) {
                // The fatal form is needed because the next line reads through the pointer.
                ASSERT_NE(pixels, nullptr);
                EXPECT_TRUE(sameBytes({pixels, expected.size()}, expected));
            }
        }
    }
}

TEST(DngWhole, ThePictureDoesNotDependOnHowTheSamplesAreStored) {
    DngFile file = sampleDng();
    const Picture expected = develop(file);
    // The tile sizes deliberately do not divide the 48 by 36 image. Tiles 32 wide need a second
    // column that reaches past the right edge, and strips of 7 rows leave a last one with a single
    // row (36 = 5 * 7 + 1).
    for (const Storage& storage :
         {Storage{.bigEndian = true, .tileLength = 1}, Storage{.tileWidth = 32, .tileLength = 16},
          Storage{.compression = kCompressionDeflate, .predictor = 2, .tileLength = 7}}) {
        file.storage = storage;
        // Flipping this each round also varies where the raw image sits in the file, which must
        // not affect the picture either.
        file.inSubIfd = !file.inSubIfd;
        EXPECT_TRUE(samePixels(develop(file), expected));
    }
}

TEST(DngWhole, NeutralProfileTablesAndAMaskLeaveThePictureAlone) {
    constexpr uint16_t kColorMatrix2 = 50722, kCameraCalibration1 = 50723, kAnalogBalance = 50727,
                       kBaselineExposure = 50730, kCalibrationIlluminant2 = 50779, kHueSatMapDims = 50937,
                       kHueSatMapData1 = 50938, kHueSatMapData2 = 50939, kToneCurve = 50940,
                       kLookTableDims = 50981, kLookTableData = 50982, kLookTableEncoding = 51108,
                       kBaselineExposureOffset = 51109;
    DngFile file = sampleDng(24, 18);
    const std::vector<double> matrix = {1.2, -0.3, -0.1, -0.4, 1.3, 0.1, 0, 0.2, 0.6};
    // The matrix goes in before the reference is developed, so the later comparison measures only
    // the tags added after it.
    file.tags.set(tag::kColorMatrix1, kTypeSRational, matrix)
        .set(tag::kCalibrationIlluminant1, kTypeShort, {21});
    const Picture plain = develop(file);

    // One table fits both maps, since 4 * 3 * 1 and 3 * 2 * 2 are both 12 entries. An entry is
    // three floats: a hue shift, where neutral is 0, and two scales, where neutral is 1.
    std::vector<double> unchanged(3 * 2 * 2 * 3, 1);
    for (size_t hueShift = 0; hueShift < unchanged.size(); hueShift += 3) unchanged[hueShift] = 0;
    // With the same matrix under both illuminants, blending between them gives that matrix at any
    // white.
    file.tags.set(kColorMatrix2, kTypeSRational, matrix).set(kCalibrationIlluminant2, kTypeShort, {17});
    file.tags.set(kCameraCalibration1, kTypeSRational, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    // Equal gains in the three channels do not change their balance, and a tone curve through (0,
    // 0) and (1, 1) is the identity.
    file.tags.set(kAnalogBalance, kTypeRational, {2, 2, 2}).set(kToneCurve, kTypeFloat, {0, 0, 1, 1});
    // The two exposures cancel only when added: 0.5 + -0.5 = 0. Reading just one of them would
    // shift the brightness.
    file.tags.set(kBaselineExposure, kTypeSRational, {0.5})
        .set(kBaselineExposureOffset, kTypeSRational, {-0.5});
    file.tags.set(kHueSatMapDims, kTypeLong, {4, 3, 1}).set(kLookTableDims, kTypeLong, {3, 2, 2});
    for (const uint16_t table : {kHueSatMapData1, kHueSatMapData2, kLookTableData})
        file.tags.set(table, kTypeFloat, unchanged);
    file.tags.set(kLookTableEncoding, kTypeLong, {1});
    // The mask is a second image in the file, and the decoder must not take it for the main one.
    file.tags.children[tag::kSubIfds] = {
        imageDirectory(randomSamples(6, 4, 1, 8), {.bits = 8}, kSubFileTransparencyMask, 4)};
    saveFuzzSeed("dng_decode", file.write());
    // One code value of tolerance absorbs the rounding of the extra table and curve stages.
    EXPECT_TRUE(samePixels(develop(file), plain, 1));
}

TEST(DngWhole, StaggeredAndMonochromeSensorsShowAFlatSceneFlat) {
    DngFile file = {.raw = makeSamples(24, 20, 1, [](int, int, int) { return 9000; })};
    // The crop keeps 6 pixels away from all four borders of the 24 by 20 image, so only interior
    // pixels, with neighbours on all sides, are compared.
    const Picture expected = crop(develop(file), 6, 6, 12, 8);
    for (const double layout : {2, 5, 7}) {
        file.rawTags.set(tag::kCfaLayout, kTypeShort, {layout});
        for (const char* target : {"dng_decode", "dng_region"}) saveFuzzSeed(target, file.write());
        EXPECT_TRUE(samePixels(crop(develop(file), 6, 6, 12, 8), expected)) << layout;
    }
    // An empty cfa turns the same samples into a single-channel image without a mosaic. It takes
    // another route through the decoder, hence the tolerance of 1.
    const DngFile monochrome = {.raw = file.raw, .cfa = {}};
    saveFuzzSeed("dng_decode", monochrome.write());
    EXPECT_TRUE(samePixels(crop(develop(monochrome), 6, 6, 12, 8), expected, 1));
}

TEST(DngWhole, AMosaicOfTwoExposuresIsDevelopedFromTheFirst) {
    const DngFile single = sampleDng(24, 18);
    // Plane 0 repeats the single exposure sample by sample while plane 1 is a constant 100, so any
    // mixing of the second plane into the result would show.
    const DngFile dual = {.raw = makeSamples(24, 18, 2, [&](int x, int y, int plane) {
                              return plane == 0 ? single.raw.at(x, y) : 100.0;
                          })};
    for (const char* target : {"dng_decode", "dng_region"}) saveFuzzSeed(target, dual.write());
    EXPECT_TRUE(samePixels(develop(dual), develop(single)));
}

TEST(DngWhole, ShowsTheDefaultCropAsTheSummariesReportIt) {
    const DngFile uncropped = sampleDng();
    const Picture all = develop(uncropped);
    // Crop values are x, y, width and height; the expected rectangle is top, left, bottom, right.
    // Origin and size are rounded separately: x 4.5 gives 5 and width 20.5 gives 21, so right is
    // 26. Oversized crops are cut at the 48 by 36 image. An x of 500 lies outside it, so the full
    // width is shown while the rows still follow the crop.
    const struct {
        std::vector<double> crop;
        KorvoDngRect shown;
    } cases[] = {
        {{}, {0, 0, 36, 48}},
        {{4.5, 3.4, 20.5, 10}, {3, 5, 13, 26}},
        {{10, 6, 4000, 3000}, {6, 10, 36, 48}},
        {{500, 6, 10, 10}, {6, 0, 16, 48}},
    };
    for (const auto& [values, shown] : cases) {
        SCOPED_TRACE(testing::PrintToString(values));
        DngFile source = uncropped;
        if (!values.empty()) setCrop(source, values[0], values[1], values[2], values[3]);
        const Bytes file = source.write();
        EXPECT_TRUE(
            samePixels(develop(file), crop(all, shown.left, shown.top, shown.width(), shown.height())));

        DngMetaDataSummary quick{}, full{};
        EXPECT_EQ(KDngParseMetaDataBA(charsOf(file), sizeOf(file), &quick), 1);
        EXPECT_EQ(KDngParseMetaData(TempFile(file).path().c_str(), &full), 1);
        // Compares the two summaries byte for byte, so a field filled by only one of the entry
        // points fails here. Both start zeroed so that fields neither one writes agree.
        EXPECT_EQ(std::memcmp(&quick, &full, sizeof full), 0);
        // The point takes its vertical value first, like the rectangles, which is why height
        // precedes width.
        EXPECT_EQ((KorvoDngPoint{quick.cropHeight, quick.cropWidth}), shown.size());
    }
}

TEST(DngWhole, AnImageSmallerThanItsCropIsCentred) {
    DngFile file = sampleDng();
    const Picture all = develop(file);
    // Trimming leaves 41 by 30 pixels for a crop of 48 by 36. The margins are (48 - 41) / 2 = 3,
    // rounded down, on the left and (36 - 30) / 2 = 3 at the top, which gives the offset of 3, 3
    // below.
    file.opcodes[2] = {opcode::trimBounds({0, 0, 30, 41})};
    for (const char* target : {"dng_decode", "dng_region"}) saveFuzzSeed(target, file.write());
    const Picture trimmed = develop(file);
    EXPECT_TRUE(samePixels(crop(trimmed, 3, 3, 41, 30), crop(all, 0, 0, 41, 30)));
    // The uncovered margin is zero in all four bytes, alpha included, rather than opaque black.
    EXPECT_EQ(crop(trimmed, 0, 0, 3, 36).pixels, Bytes(3 * 36 * 4));
}

TEST(DngWhole, TheCallersLevelsReplaceTheFilesOnRequest) {
    DngFile source = sampleDng();
    const Bytes file = source.write();
    const auto decodeWith = [&](int useInfo, uint32_t repeatRows) {
        decInfo request = {.width = 48,
                           .height = 36,
                           .userBlackRepeatRows = repeatRows,
                           .userBlackRepeatCols = 1,
                           .userWhiteLevel = {40000},
                           .useInfo = useInfo};
        request.userBlackLevel[0] = 1000;
        // Rows of the black level pattern lie 32 entries apart in the request, so index 32 is the
        // second row of a pattern one column wide.
        request.userBlackLevel[32] = 3000;
        const GuardedBuffer out(48 * 36 * 4);
        EXPECT_TRUE(KorvoDngDecoder(charsOf(file), sizeOf(file)).decode(out.data(), &request));
        return out.bytes();
    };
    EXPECT_TRUE(samePixels(decodeWith(0, 2), develop(file)));
    // A repeat of 9 rows is out of range. The decode still succeeds but falls back to the levels
    // in the file.
    EXPECT_TRUE(samePixels(decodeWith(1, 9), develop(file)));
    // The same levels written as tags give the reference. Changing source here does not touch
    // file, whose bytes were written earlier.
    source.rawTags.set(tag::kBlackLevelRepeatDim, kTypeShort, {2, 1})
        .set(tag::kBlackLevel, kTypeShort, {1000, 3000});
    source.rawTags.set(tag::kWhiteLevel, kTypeShort, {40000});
    EXPECT_TRUE(samePixels(decodeWith(1, 2), develop(source)));
}

TEST(DngWhole, NoiseReductionRemovesASpike) {
    DngFile file = {.raw = makeSamples(40, 40, 3, [](int, int, int) { return 8000; }), .cfa = {}};
    const Picture flat = develop(file);
    for (int plane = 0; plane < 3; ++plane) file.raw.at(20, 20, plane) = 60000;
    // Shows that the spike is visible without noise reduction; otherwise the next check could pass
    // without any filtering.
    EXPECT_FALSE(samePixels(develop(file), flat, 3));
    EXPECT_TRUE(samePixels(develop(file.write(), 1), flat, 3));
}

TEST(DngWhole, ACornerCanBeDrawnWithoutARequest) {
    const Bytes file = sampleDng().write();
    const GuardedBuffer out(20 * 10 * 4);
    ASSERT_TRUE(KorvoDngDecoder(charsOf(file), sizeOf(file)).decode(out.data(), 20, 10));
    EXPECT_TRUE(samePixels(out, crop(develop(file), 0, 0, 20, 10)));

    const Picture rgb = samplePicture(37, 12);
    // The buffer still holds the decoded corner, so the conversion must overwrite all of it. The
    // source rows are 37 pixels wide and the target rows 20, and the result is 20, not the 200
    // pixels written.
    EXPECT_EQ(convertRGB2RGBA(out.data(), 20, 10, rgb.pixels.data(), 37, 12), 20U);
    EXPECT_TRUE(samePixels(out, toRgba(crop(rgb, 0, 0, 20, 10))));
}

// Each case spoils one raw tag of an otherwise decodable file. An active area of 37 rows, for
// example, is just one more than the image has.
TEST(DngWhole, RefusalsHaveTheirCodes) {
    const struct {
        uint16_t code;
        std::vector<double> values;
        int result;
    } cases[] = {
        {tag::kNewSubFileType, {1}, KORVO_DNG_NOT_DECODABLE},
        {tag::kCompression, {kCompressionJpeg}, KORVO_DNG_NOT_DECODABLE},
        {tag::kCompression, {kCompressionLzw}, KORVO_DNG_ERROR_BAD_FORMAT},
        {tag::kDefaultCropSize, {0, 10}, KORVO_DNG_EMPTY},
        {tag::kActiveArea, {0, 0, 37, 48}, KORVO_DNG_ERROR_BAD_FORMAT},
        {tag::kSamplesPerPixel, {5}, KORVO_DNG_ERROR_BAD_FORMAT},
        {tag::kBlackLevelRepeatDim, {9, 1}, KORVO_DNG_ERROR_BAD_FORMAT},
        {tag::kCfaRepeatPatternDim, {2, 0}, KORVO_DNG_ERROR_BAD_FORMAT},
        {tag::kImageLength, {4000000}, KORVO_DNG_ERROR_BAD_FORMAT},
    };
    for (const auto& [code, values, result] : cases) {
        DngFile source = sampleDng();
        source.rawTags.set(code, kTypeLong, values);
        const Bytes file = source.write();
        const size_t before = bytesRequested();
        EXPECT_EQ(decodeResult(file), result) << code;
        // A refusal must come before buffers are sized from the tags. An image length of 4000000
        // at 48 samples a row would call for far more than this 1 MiB.
        EXPECT_LT(bytesRequested() - before, 1U << 20) << code;
    }
    EXPECT_EQ(decodeResult({}), KORVO_DNG_EMPTY);
    // A side that the sample size would shrink to nothing is kept as one pixel.
    EXPECT_EQ(decodeResult(sampleDng().write(), {.sampleSize = 80}), KORVO_DNG_OK);
}

TEST(DngWhole, AFileDecodeLogsItsResult) {
    DngFile lossless = sampleDng();
    lossless.rawTags.set(tag::kCompression, kTypeShort, {kCompressionJpeg});
    KvDecodeParam params{};
    const LogCapture log;
    EXPECT_EQ(KDngDecodeFile(TempFile(lossless.write()).path().c_str(), 1, &params), nullptr);
    EXPECT_EQ(KDngDecodeFile("/no/such/file", 1, &params), nullptr);
    EXPECT_TRUE(log.contains("Return : -6 \n") && log.contains("Return : -9992 \n"));
    // The file entry leaves dngResult as it was even on failure, so the code is found in the log.
    // The buffer entry does store it, as the cancel test relies on.
    EXPECT_EQ(params.dngResult, 0);
}

TEST(DngWhole, EveryTruncationIsAnError) {
    DngFile source = sampleDng(8, 6);
    source.inSubIfd = true;
    const Bytes file = source.write();
    const LogCapture quiet;
    // Starts at 1 because empty input has a code of its own, KORVO_DNG_EMPTY. The file is decoded
    // once per byte of its length, which is why the image is only 8 by 6.
    for (size_t size = 1; size < file.size(); ++size) {
        const GuardedBuffer cut(ByteSpan(file).first(size));
        EXPECT_EQ(decodeResult(cut), KORVO_DNG_ERROR_BAD_FORMAT) << size;
    }
}

// Each of the passes over the whole image that a file asks for is worth threads, but a decode starts them
// once for each stage, not once for each pass.
TEST(DngWhole, ThreadsStartedDoNotGrowWithTheOpcodes) {
    constexpr int kSide = 256;
    constexpr int kPasses = 100;
    const opcode::Area whole = {{0, 0, kSide, kSide}};
    const opcode::Values deltas = makeSamples(kSide, 1, 1, [](int, int row, int) { return row % 3; }).values;
    // Gives every opcode list the requested number of passes and counts only the threads started
    // while developing. One pass of deltas times 100 and 100 passes of the plain deltas both add
    // 0, 100 or 200 to a row.
    const auto developed = [&](int passes, double scale) {
        DngFile source = sampleDng(kSide, kSide);
        opcode::Values scaled = deltas;
        for (double& delta : scaled) delta *= scale;
        for (auto& list : source.opcodes)
            list.assign(passes, opcode::perLine(opcode::kDeltaPerRow, whole, scaled));
        const Bytes file = source.write();
        const size_t before = threadsStarted();
        Picture picture = develop(file);
        return std::pair(std::move(picture), threadsStarted() - before);
    };
    // Deltas of whole code values add up exactly.
    const auto [once, threadsForOne] = developed(1, kPasses);
    const auto [many, threadsForMany] = developed(kPasses, 1);
    // Equal pictures prove that the 100 passes really ran, without which an equal thread count
    // would mean little.
    EXPECT_TRUE(samePixels(many, once));
    EXPECT_EQ(threadsForMany, threadsForOne);
}

// The decode has more rounds of noise reduction than it could finish, so it ends only by the cancel.
TEST(DngWhole, AnotherThreadCanCancelThroughTheActiveHandle) {
    const Bytes file = sampleDng(200, 150).write();
    for (const int delayMs : {0, 2, 50}) {
        KvDecodeParam params = {.noiseReductionRounds = INT32_MAX};
        std::thread canceller([&] {
            const auto request = [&] {
                // The decoding thread publishes the handle while this one polls it, so it is read
                // under the lock for live handles.
                const auto lock = lockLiveHandles();
                return static_cast<decInfo*>(params.activeHandle);
            };
            while (!request()) std::this_thread::yield();
            // The delays aim the cancel at different moments, from just after the handle appears
            // to well into the noise reduction.
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            EXPECT_EQ(KDngCancelDecoding(request()), 1);
        });
        EXPECT_EQ(KDngDecodeBuffer(charsOf(file), sizeOf(file), 1, &params), nullptr);
        // The canceller refers to params by reference, so it must be joined before params goes out
        // of scope at the end of the round.
        canceller.join();
        EXPECT_EQ(params.dngResult, KORVO_DNG_NOT_DECODABLE);
    }
    EXPECT_EQ(KDngCancelDecoding(nullptr), 0);
}

}  // namespace
}  // namespace korvo::dng
