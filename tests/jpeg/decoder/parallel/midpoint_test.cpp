/*
 * Checks the records of entropy decoder state that let a decode begin part of the way down an
 * image: at which rows they are saved, how they are laid out in bytes, what a decode resumed from
 * them gives and which of them are refused. Tests that need real records get them from
 * saveMidPoints, which decodes through one info and copies what is left in it. They then hand a
 * record to a fresh decoder, which must carry on from that row. The last test instead lets a split
 * decode pass starting points to its waiting jobs.
 */
#include "jpeg/decoder/parallel/midpoint.h"

#include "foundation/threads.h"
#include "jpeg/decoder/drivers/child_handles.h"
#include "jpeg/decoder/drivers/row_drivers.h"
#include "jpeg/decoder/parallel/jobs.h"
#include "support/jpeg_parts.h"

namespace korvo::test {
namespace {

constexpr int kWidth = 96, kHeight = 1600;  // 100 rows of MCUs

std::vector<MidPoint> saveMidPoints(const Bytes& file, int count, int reduction = 1) {
    TestSource source(file);
    const DecInfoPtr info = source.open();
    info->midpointCount = count;
    std::vector<MidPoint> records;
    // The second decode with the same info must leave neither more nor fewer records than were
    // asked for. They are copied out below because the info ends with this function.
    for (int decodes = 0; decodes < 2; ++decodes)
        EXPECT_TRUE(decodeWhole(*info, kWidth / reduction, kHeight / reduction));
    for (const MidPoint* record : info->midpoints) {
        if (record) records.push_back(*record);
    }
    return records;
}

std::vector<uint32_t> rowsOf(const std::vector<MidPoint>& records) {
    std::vector<uint32_t> rows;
    for (const MidPoint& record : records) rows.push_back(decodeMidPoint(record).value().iMcuRow);
    return rows;
}

TEST(MidPoints, AreSavedAtEvenDistances) {
    using Rows = std::vector<uint32_t>;
    const Bytes file = sampleJpeg(kWidth, kHeight);
    // Three points cut 100 rows into four parts of 25, and each record lies one row past a
    // multiple of that. The output scale makes no difference.
    EXPECT_EQ(rowsOf(saveMidPoints(file, 3)), (Rows{26, 51, 76}));
    EXPECT_EQ(rowsOf(saveMidPoints(file, 3, 8)), (Rows{26, 51, 76}));
    // However many are asked for, the records stay 16 rows apart, which gives five here.
    EXPECT_EQ(rowsOf(saveMidPoints(file, 1000)), (Rows{17, 33, 49, 65, 81}));
    EXPECT_EQ(rowsOf(saveMidPoints(file, 0)), Rows{});
    EXPECT_EQ(rowsOf(saveMidPoints(run("jpegtran -progressive", file), 3)), Rows{});
}

TEST(MidPoints, KeepTheirStoredLayout) {
    // Numbers are stored with the low byte first, and the values have distinct bytes so that a
    // swapped field or byte shows. 40000 needs all 16 bits unsigned, and -2 shows that the
    // predictors keep their sign.
    EntropyState entropy = {{.position = 0x030201,
                             .unreadMarker = 0xD3,
                             .bitBuffer = 0x0A0B0C0D,
                             .bytesLeft = 0x0504,
                             .restartsToGo = 40000,
                             .nextRestart = 3,
                             .bitCount = 29,
                             .flags = ReaderState::kInsufficientData},
                            {-2, 1, 2, 3}};
    const MidPoint record = encodeMidPoint({0x01020304, 0x0506, 0x0708, entropy, 416, 26});
    // clang-format off
    const Bytes expected = {4, 3, 2, 1,  6, 5,  8, 7,  1, 2, 3, 0,  0xD3, 0, 0, 0,  13, 12, 11, 10,  0, 0, 0, 0,
                            4, 5,  0x40, 0x9C,  1,  0,  3, 0,  29, 0, 0, 0,  0, 0,  0xFE, 0xFF, 1, 0, 2, 0, 3, 0,
                            0, 0,  0xA0, 1, 0, 0,  26, 0, 0, 0,  26, 0, 0, 0,  26, 0, 0, 0,  0, 0, 0, 0};
    // clang-format on
    EXPECT_TRUE(sameBytes(record.bytes, expected));
    EXPECT_TRUE(sameBytes(encodeMidPoint(decodeMidPoint(record).value()).bytes, expected));
}

TEST(MidPoints, ResumeAnySourceAtAnotherScale) {
    constexpr int kTop = 51 * 16;
    // A row has 6 MCUs and a restart interval 7, so row 51 begins after 306 MCUs, 5 into an
    // interval, and the restart counter has to be restored too.
    for (const std::string options : {"", "-restart 7B"}) {
        const Bytes file = sampleJpeg(kWidth, kHeight, options);
        const MidPoint record = saveMidPoints(file, 3, 4)[1];
        const Picture expected = crop(referenceDecode(file), 0, kTop, kWidth, kHeight - kTop);
        for (const InputSourceType type : kAllSourceTypes) {
            // The buffer holds just the rows from kTop down, so the resumed decode must write its
            // first row at the start.
            const GuardedBuffer output(expected.pixels.size());
            OpenDecoder decoder(file, type);
            ASSERT_TRUE(decoder.setUp(1, output.data()));
            decoder->owner->splitJobStart = &(*allocateRecord<MidPoint>().release() = record);
            ASSERT_TRUE(LOAD_MID_POINT(decoder.get()));
            EXPECT_NE(driveRows(*decoder, DRAVJ_ProcessData), kRowFailed);
            EXPECT_TRUE(samePixels(output, expected));
        }
    }
}

TEST(MidPoints, ThatCannotBeOfTheImageAreRefused) {
    const Bytes file = sampleJpeg(kWidth, kHeight, "-restart 7B");
    const MidPoint record = saveMidPoints(file, 1)[0];
    OpenDecoder decoder(file);
    ASSERT_TRUE(decoder.setUp());
    // The source's size, the image's, the position twice, the marker, the restart counters, the bits and the
    // row
    for (const int offset : {0, 4, 6, 10, 11, 13, 27, 30, 32, 52}) {
        MidPoint forged = record;
        // One byte changes per copy. In the high byte of the restart count this adds 61440, far
        // beyond the interval of 7.
        forged.bytes[offset] ^= 0xF0;
        EXPECT_FALSE(resumeAtMidpoint(*decoder, forged)) << offset;
    }
    // A refusal must leave the decoder as it was, so that it can still take the genuine record.
    EXPECT_EQ(decoder->iMcuRowCounter, 0);
    EXPECT_TRUE(resumeAtMidpoint(*decoder, record));
}

// The pool has no workers, so the jobs wait until the data above them has been destroyed.
TEST(MidPoints, SpareTheJobsOfASplitTheRowsAboveThem) {
    constexpr int kStrip = kHeight / 4;
    Bytes file = sampleJpeg(kWidth, kHeight);
    const Picture expected = referenceDecode(file);
    const DecInfoPtr info(ZIRUDEROR_CreateDecInfo(
        KORVO_SOURCE_MEMORY, file.data(), static_cast<int32_t>(file.size()), KORVO_PIXEL_RGBA8888, 0));
    const PoolPtr pool(korvo_threadpool_init(0));
    const GuardedBuffer output(expected.pixels.size());
    RDJob jobs[3] = {};
    for (int job = 0; job < 3; ++job) jobs[job].strip = {0, job * kStrip, kWidth, kStrip};
    // This decode takes the last quarter itself, rows 1200 to 1599, and leaves the three above to
    // the jobs.
    setRegion(*info, {0, 3 * kStrip, kWidth, kStrip}, 1);
    info->splitPart = info->splitActive = 1;
    info->splitPool = pool.get();
    info->splitOutput = output.data();
    info->splitJobTable = jobs;
    info->splitJobs = std::size(jobs);
    info->requestWidth = kWidth;
    info->requestHeight = kHeight;
    ASSERT_TRUE(ZIRUDEROR_DecodeJPEG(info.get(), output.data(), kWidth, kHeight));
    // The first job begins at the top of the image and so has no starting point.
    EXPECT_EQ(jobs[0].start, nullptr);

    // This has to come after the decode that saved the starting points and before the jobs run. A
    // job that read from the top would meet the end marker at byte 2000.
    std::ranges::copy(markerBytes(marker::kEoi), file.begin() + 2000);
    runPendingTasks(*pool);
    EXPECT_TRUE(std::ranges::all_of(jobs, &RDJob::succeeded));
    // The first strip, 153600 bytes, is left out, since its job does read the destroyed data.
    EXPECT_TRUE(samePixels(ByteSpan(output).subspan(size_t{4} * kWidth * kStrip),
                           crop(expected, 0, kStrip, kWidth, kHeight - kStrip)));
}

}  // namespace
}  // namespace korvo::test
