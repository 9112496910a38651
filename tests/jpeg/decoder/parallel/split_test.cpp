// Every strategy gives the bytes of the single-threaded decode.
#include <thread>

#include "jpeg/decoder/parallel/jobs.h"
#include "jpeg/decoder/parallel/split_plan.h"
#include "support/failure_injection.h"
#include "support/jpeg.h"
#include "support/log_capture.h"

namespace korvo::test {
namespace {

Decoded decodeSplit(DecInfo& info, Size size, int sampleSize = 1) {
    return decodeInto(info.outputFormat, size.width, size.height, [&](uint8_t* output) {
        return ZIRUDEROR_PDecodeJPEG(&info, output, size.width, size.height, sampleSize);
    });
}

// The number of threads tells the strategies apart.
void expectSameAsOneThread(const Bytes& file, Size size, size_t threads,
                           PixelFormat format = KORVO_PIXEL_RGBA8888, uint32_t options = 0,
                           InputSourceType type = KORVO_SOURCE_MEMORY) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << ", format " << format);
    const Bytes expected = decodeWhole(file, size.width, size.height, format, options).value();
    TestSource source(file, type);
    const DecInfoPtr info = source.open(format, options);
    // Read after the reference decode and the opening of the handle, so that only threads of the
    // split decode are counted.
    const size_t before = threadsStarted();
    // The sample size is wrong for most requests, which must not matter.
    EXPECT_TRUE(sameBytes(decodeSplit(*info, size, 4).value(), expected));
    EXPECT_EQ(threadsStarted() - before, threads);
    EXPECT_TRUE(sameBytes(decodeWhole(*info, size.width, size.height).value(), expected))
        << "the handle reused";
}

TEST(SplitPlan, FollowsTheImageAndTheRequest) {
    using enum Strategy;
    constexpr Size kPhoto{4000, 3000};
    constexpr int kSmall = 1 << 20, kLarge = 2 << 20;
    // Rows that name just a strategy leave jobs and rowsPerJob at 0, and the plan must match that
    // too. Otherwise jobs counts the whole jobs in the requested height: 3000 / 128 gives 23 and
    // 750 / 8 gives 93, with the remainder not counted. With a restart every 10 MCUs and 64 MCUs
    // to a row, restarts meet the start of a row every 5 rows, or 80 pixels, and the 160 rows of a
    // job are a multiple of that.
    const struct {
        SplitFacts facts;
        Strategy strategy;
        int jobs, rowsPerJob;
    } cases[] = {
        {{kPhoto, kPhoto, 1, 3, {16, 16}, 0, kLarge}, Midpoints, 23, 128},
        {{kPhoto, {1000, 750}, 4, 3, {16, 16}, 0, kSmall}, Midpoints, 5, 128},
        {{kPhoto, {1000, 750}, 4, 3, {16, 16}, 0, kLarge}, LargeMidpoints, 93, 8},
        {{kPhoto, {500, 375}, 8, 3, {16, 16}, 250, kLarge}, Midpoints, 93, 4},
        {{{1024, 3000}, {1024, 3000}, 1, 3, {16, 16}, 10, kSmall}, Midpoints, 18, 160},
        {{kPhoto, kPhoto, 1, 1, {8, 8}, 500, kLarge}, RestartStrips},
        {{kPhoto, kPhoto, 1, 1, {8, 8}, 0, kLarge}, SixtyForty},
        {{kPhoto, kPhoto, 1, 3, {16, 16}, 0, kLarge, true}, SixtyForty},
        {{kPhoto, {500, 375}, 8, 3, {16, 16}, 0, kLarge}, SingleThread},
        {{kPhoto, {250, 187}, 16, 3, {16, 16}, 250, kLarge}, SingleThread},
        {{kPhoto, {1000, 700}, 4, 3, {16, 16}, 0, kLarge}, SingleThread},
        {{{4000, 556}, {1000, 139}, 4, 3, {16, 16}, 0, kLarge}, SingleThread},
        {{{512, 4000}, {256, 2000}, 2, 3, {16, 16}, 0, kLarge}, SingleThread},
    };
    // Bound by reference, because the message finds the case number from the row's address within
    // the array.
    for (const auto& row : cases) {
        const SplitPlan plan = planSplit(row.facts);
        EXPECT_EQ(std::tuple(plan.strategy, plan.jobs, plan.rowsPerJob),
                  std::tuple(row.strategy, row.jobs, row.rowsPerJob))
            << "case " << &row - cases;
    }
}

TEST(SplitPlan, RegionJobsEndOnMultiplesOfTheirHeight) {
    TestSource source(sampleJpeg(8, 8));
    const DecInfoPtr info = source.open();
    info->sampleSize = 1;
    Bytes output(300 * 4);
    // Rows 130 to 256 lie between two neighbouring multiples of 128, so there is nothing to divide
    // and no list is made.
    EXPECT_EQ(DRAVJ_MakeRDJobList(info.get(), output.data(), 0, 130, 1, 126), 0);
    ASSERT_EQ(DRAVJ_MakeRDJobList(info.get(), output.data(), 0, 100, 1, 300), 1);
    std::vector<int> heights;
    while (const RDJob* job = DRAVJ_GetOneJob(info.get())) heights.push_back(job->strip.height);
    // From row 100 the first job takes 28 rows to reach 128, two more end at 256 and 384, and the
    // last takes the 16 up to 400. A job left over from the refused call would show up here as
    // well.
    EXPECT_EQ(heights, (std::vector{28, 128, 128, 16}));
}

TEST(Split, SixtyForty) {
    expectSameAsOneThread(sampleJpeg(521, 601, "-grayscale"), {521, 601}, 1);
    expectSameAsOneThread(sampleJpeg(601, 603), {300, 301}, 1, KORVO_PIXEL_NV21, 0, KORVO_SOURCE_PATH);
}

TEST(Split, RestartStrips) {
    const Bytes file = sampleJpeg(601, 643, "-grayscale -restart 1");
    expectSameAsOneThread(file, {601, 643}, 5);
    expectSameAsOneThread(file, {150, 160}, 4, KORVO_PIXEL_I420, 0, KORVO_SOURCE_PATH);
    // Restarts need not fall on each row. With MCUs of 16 pixels, 520 columns are 33 MCUs, so
    // three intervals of 22 make exactly two rows and every third restart begins one.
    expectSameAsOneThread(sampleJpeg(520, 512, "-restart 22B"), {520, 512}, 4);
}

TEST(Split, Midpoints) {
    const Bytes file = sampleJpeg(521, 1101);
    for (const PixelFormat format :
         {KORVO_PIXEL_BGRA8888, KORVO_PIXEL_RGB565_ALT, KORVO_PIXEL_I420, KORVO_PIXEL_I422, KORVO_PIXEL_I440,
          KORVO_PIXEL_I444, KORVO_PIXEL_YUYV, KORVO_PIXEL_NV12}) {
        expectSameAsOneThread(file, {521, 1101}, 6, format);
    }
    // Half the height holds four whole jobs of 128 rows, where the full 1101 rows hold eight,
    // hence fewer threads.
    expectSameAsOneThread(file, {260, 550}, 4, KORVO_PIXEL_RGBA8888, 0, KORVO_SOURCE_PATH);
}

TEST(Split, MidpointsBetweenRestarts) {
    const Bytes file = sampleJpeg(1123, 1130, "-quality 50 -restart 1");
    // The restarts are what lets the eighth be split: in the plan above, a colour photo without
    // them stays on one thread at that scale.
    for (const int step : {1, 2, 4, 8}) expectSameAsOneThread(file, {1123 / step, 1130 / step}, 6);
    expectSameAsOneThread(sampleJpeg(520, 1100, "-sample 2x1 -restart 10B"), {520, 1100}, 6,
                          KORVO_PIXEL_RGBA8888, 0, KORVO_SOURCE_PATH);
}

// Five workers for the strips and two for the segments of the caller's pass.
TEST(Split, MidpointsOfALargeFile) {
    for (const int height : {1410, 1412}) {
        const Bytes file = codeJpeg({600, height, 3, randomBytes(600 * height * 3)}, "-quality 100");
        // The strategy depends on the size of the file, so the thread counts below mean something
        // only if the noise has come out this large.
        ASSERT_GE(file.size(), 0x180000u);
        expectSameAsOneThread(file, {150, height / 4}, 7);
        expectSameAsOneThread(file, {300, height / 2}, 7, KORVO_PIXEL_NV21, 0, KORVO_SOURCE_PATH);
    }
}

// A forged file can show the probe another frame than the decoder finds.
TEST(Split, GoesByTheFrameThatIsDecoded) {
    Bytes file = sampleJpeg(600, 600);
    // Growing the file appends zeros behind the image, which make it count as large without
    // changing the picture.
    file.resize(0x180000);
    TestSource source(file);
    const DecInfoPtr info = source.open();
    // The handle now claims 8000x8000 while the file holds 600x600. The request is a quarter of
    // the real frame, and a plan built on the claimed one would place its strips wrongly.
    info->imageType = KORVO_IMAGE_JPEG;
    info->imageWidth = info->imageHeight = 8000;
    EXPECT_TRUE(sameBytes(decodeSplit(*info, {150, 150}).value(), decodeWhole(file, 150, 150).value()));
}

// Where there is none, the search for EXIF reads the whole file.
TEST(Split, LooksForTheOrientationOnceAndNotForEachStrip) {
    TestSource source(sampleJpeg(512, 1100));
    // Begins before the handle is opened, so that a search made during the opening is counted too.
    const LogCapture log;
    EXPECT_TRUE(decodeSplit(*source.open(KORVO_PIXEL_RGBA8888, KORVO_OPTION_EXIF_ORIENTATION), {512, 1100}));
    EXPECT_EQ(log.count("[DRAVJ_CreatExifInfo:4905]"), 1);  // settled for the handle, whose parts inherit it
}

// A requested turn that undoes the EXIF one leaves an upright image, which parts can serve.
TEST(Split, AnExifTurnUndoneByTheRequestedOneIsSplit) {
    // Orientation 6 asks for 90 degrees clockwise, and the 270 requested below complete the full
    // circle.
    const Bytes file = run("exiftool -n -Orientation=6 -", sampleJpeg(520, 520));
    expectSameAsOneThread(file, {520, 520}, 4, KORVO_PIXEL_RGBA8888,
                          KORVO_OPTION_EXIF_ORIENTATION | KORVO_OPTION_ROTATE_270);
}

TEST(Split, ARegionOnTheHandleIsCutIntoBands) {
    for (const char* coding : {"", "-restart 1"}) {
        TestSource source(sampleJpeg(520, 600, coding));
        const DecInfoPtr info = source.open(KORVO_PIXEL_NV12);
        std::tie(info->regionFlag, info->regionX, info->regionY, info->regionWidth, info->regionHeight) =
            std::tuple(1, 100, 50, 200, 401);
        // The calls name the sides of the whole picture, 520x600, but the buffer holds just the
        // region. Its rows 50 to 451 cross 128, 256 and 384, the multiples on which region jobs
        // end.
        const auto decodeWith = [&](auto call) {
            return decodeInto(KORVO_PIXEL_NV12, 200, 401, call).value();
        };
        EXPECT_TRUE(sameBytes(
            decodeWith([&](uint8_t* out) { return ZIRUDEROR_PDecodeJPEG(info.get(), out, 520, 600, 1); }),
            decodeWith([&](uint8_t* out) { return ZIRUDEROR_DecodeJPEG(info.get(), out, 520, 600); })));
    }
}

TEST(Split, WhatPartsCannotServeStaysOnOneThread) {
    constexpr Size kSize{520, 520};
    // The same size is split over four threads when it is upright and baseline, so a count of 0
    // below comes from the format, turn, source or coding and not from the size.
    const Bytes file = sampleJpeg(520, 520);
    expectSameAsOneThread(file, kSize, 0, KORVO_PIXEL_RGB565);
    expectSameAsOneThread(file, kSize, 0, KORVO_PIXEL_RGBA8888, KORVO_OPTION_ROTATE_180);
    expectSameAsOneThread(run("exiftool -n -Orientation=6 -", file), kSize, 0, KORVO_PIXEL_RGBA8888,
                          KORVO_OPTION_EXIF_ORIENTATION);
    expectSameAsOneThread(file, kSize, 0, KORVO_PIXEL_RGBA8888, 0, KORVO_SOURCE_STDIO);
    expectSameAsOneThread(file, kSize, 0, KORVO_PIXEL_RGBA8888, 0, KORVO_SOURCE_CALLBACKS);
    expectSameAsOneThread(run("jpegtran -progressive", file), kSize, 0);
    // Luma and chroma lie in separate scans, so no single stretch of the file holds all the
    // components of a strip.
    expectSameAsOneThread(withScans(file, "0; 1 2;"), kSize, 0);
    expectSameAsOneThread(run("jpegtran -grayscale", file), kSize, 0, KORVO_PIXEL_GRAY8);
}

class EachStrategy : public testing::TestWithParam<const char*> {
protected:
    static constexpr Size kSize{512, 520};
    // Built anew for each test, so a test may cut its file short without touching the others. In
    // the plan above, grayscale goes to SixtyForty, or to RestartStrips when there are restarts,
    // and colour to midpoints.
    Bytes file_ = sampleJpeg(kSize.width, kSize.height, GetParam() + std::string(" -quality 30"));
};

INSTANTIATE_TEST_SUITE_P(Split, EachStrategy,
                         testing::Values("", "-restart 1", "-grayscale", "-grayscale -restart 1"));

TEST_P(EachStrategy, FailsWhenAPartDoes) {
    saveFuzzSeed("jpeg_split", sampleJpeg(64, 64, GetParam()));
    // Only the end of the data is lost, so parts higher up can still succeed; the failure of one
    // has to fail the whole decode.
    file_.resize(file_.size() * 9 / 10);
    TestSource source(file_);
    EXPECT_FALSE(decodeSplit(*source.open(), kSize));
}

TEST_P(EachStrategy, ReportsSuccessOnlyWithEveryPixel) {
    const Bytes expected = decodeWhole(file_, kSize.width, kSize.height, KORVO_PIXEL_NV21).value();
    TestSource source(file_);
    const GuardedBuffer output(expected.size());
    const auto decode = [&] {
        // Wiped before each attempt, or the pixels of an earlier success could pass for those of a
        // later one that skipped a strip.
        std::memset(output.data(), kUnwritten, output.size());
        // The handle is opened within the attempt, so the injected failures reach the opening as
        // well as the decode.
        return ZIRUDEROR_PDecodeJPEG(source.open(KORVO_PIXEL_NV21).get(), output.data(), kSize.width,
                                     kSize.height, 1);
    };
    const auto check = [&](int result, bool disturbed) {
        // Failure is accepted only if something was made to fail, and success only with the full
        // picture.
        EXPECT_TRUE(result ? output.bytes() == expected : disturbed);
    };
    failEachInTurn(Resource::Threads, decode, check);
    failEachInTurn(Resource::Memory, decode, check);
}

TEST_P(EachStrategy, CanBeCancelledFromAnotherThread) {
    TestSource source(file_);
    const DecInfoPtr info = source.open();
    const Bytes expected = decodeSplit(*info, kSize).value();
    bool stopped = false;
    // Whether a cancellation lands inside a decode is a matter of timing, so the decode is
    // repeated until one is stopped, at most 200 times.
    for (int attempt = 0; attempt < 200 && !stopped; ++attempt) {
        // Lives for one round: its destructor requests the stop and joins, so no cancellation can
        // come from it after the round has ended.
        const std::jthread canceller([&](const std::stop_token& done) {
            while (!done.stop_requested()) cancelDecInfo(*info), std::this_thread::yield();
        });
        const Decoded pixels = decodeSplit(*info, kSize);
        stopped = !pixels;
        // A decode that escapes the cancellations must be complete; a partial picture may not be
        // reported as success.
        EXPECT_TRUE(stopped || pixels == expected);
    }
    EXPECT_TRUE(stopped);
    // The canceller may still have struck after the last decode returned. Neither that nor the
    // stopped decode may carry over into this one on the same handle.
    EXPECT_EQ(decodeSplit(*info, kSize), expected);
}

}  // namespace
}  // namespace korvo::test
