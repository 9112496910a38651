// Damaged files, bad requests, cancellation and exhausted memory.
#include "support/failure_injection.h"
#include "support/jpeg_parts.h"
#include "support/log_capture.h"

namespace korvo::test {
namespace {

// Gives the decoder cut or altered files, impossible requests, cancellations and failing
// allocations, and checks the result together with what reached the output. Most files are made
// whole and then damaged at a byte that findMarker locates. There are two ways in: one call that
// does everything, and a pair in which ZIRUDEROR_SkiaInitializeJPEG must succeed before
// ZIRUDEROR_SkiaDecodeJPEG on the same handle. The two differ in how much damage they accept, so
// several tests send the same file through both.
constexpr int kWidth = 64;
constexpr int kHeight = 168;  // ten MCU rows and a half

size_t findMarker(const Bytes& file, uint8_t code, int occurrence = 0) {
    for (size_t at = 0; at + 1 < file.size(); ++at) {
        // The count drops only on a match, because && stops early; occurrence 0 is the first.
        // Inside entropy-coded data a 0xFF byte is followed by a stuffed zero, so no false match
        // arises there.
        if (file[at] == 0xFF && file[at + 1] == code && occurrence-- == 0) return at;
    }
    throw std::runtime_error("no such marker");
}

// A file with a restart marker after each MCU row, cut off a little way into the given row.
Bytes cutInMcuRow(int row) {
    Bytes file = sampleJpeg(kWidth, kHeight, "-restart 1");
    // Rows count from zero and row must be at least 1. Restart markers cycle through D0 to D7, so
    // the one before row 10 is the tenth: 9 % 8 gives D1 and 9 / 8 its second occurrence. The cut
    // leaves that marker and 18 bytes of the row.
    file.resize(findMarker(file, 0xD0 + (row - 1) % 8, (row - 1) / 8) + 20);
    return file;
}

TEST(Truncation, IsToleratedInTheLastRowsOnly) {
    const Picture whole = referenceDecode(sampleJpeg(kWidth, kHeight));
    const Bytes tolerated = decodeWhole(cutInMcuRow(10), kWidth, kHeight).value();
    // Rows 0 to 9 are whole, which makes 160 lines that must be exact; the last pixel, checked
    // next, must be opaque mid-grey.
    EXPECT_TRUE(samePixels(ByteSpan(tolerated).first(kWidth * 160 * 4), crop(whole, 0, 0, kWidth, 160)));
    EXPECT_EQ(Bytes(tolerated.end() - 4, tolerated.end()), (Bytes{128, 128, 128, 255}));

    const LogCapture log;
    // One MCU row earlier, two of the eleven are damaged or absent, and the call gives no picture.
    EXPECT_FALSE(decodeWhole(cutInMcuRow(9), kWidth, kHeight));
    EXPECT_TRUE(log.contains("[DRAVJ_DecodeSingleiMcu:8447]"));
    EXPECT_TRUE(log.contains("[DRAVJ_DecodeFrame:5343]"));
}

TEST(Truncation, WhatDecodesCanBeIndexed) {
    TestSource tolerated(cutInMcuRow(10));
    const JpegHandle info = openIndexed(tolerated);
    ASSERT_TRUE(info);
    // A decode through the index must treat the cut just as a plain one does, down to the grey
    // filling.
    EXPECT_EQ(decodeWhole(*info, kWidth, kHeight).value(), decodeWhole(cutInMcuRow(10), kWidth, kHeight));
    TestSource damaged(cutInMcuRow(9));
    EXPECT_FALSE(openIndexed(damaged));
}

// The rows that the data no longer reaches come out flat, as they do in the last rows of any decode.
TEST(Truncation, TwoPhasesSettleForHalfTheRows) {
    const Picture whole = referenceDecode(sampleJpeg(kWidth, kHeight));
    // Of eleven MCU rows, six whole ones are enough and four are not.
    for (const auto& [row, expected] : {std::pair(6, 1), {4, 0}}) {
        SCOPED_TRACE(row);
        TestSource source(cutInMcuRow(row));
        // Two different fills show that the grey is written: pixels left alone would keep the fill
        // and fail for at least one of them.
        for (const uint8_t fill : {0x00, 0xFF}) {
            const DecInfoPtr info = source.open();
            const GuardedBuffer output(kWidth * kHeight * 4, fill);
            ASSERT_EQ(ZIRUDEROR_SkiaInitializeJPEG(info.get(), 1), 1);
            ASSERT_EQ(ZIRUDEROR_SkiaDecodeJPEG(info.get(), output.data(), 1), expected);
            if (expected == 0) continue;

            const int decodedRows = row * 16;  // the MCU rows before the cut; the one after it is flat
            const Bytes pixels = output.bytes();
            EXPECT_TRUE(samePixels(ByteSpan(pixels).first(kWidth * decodedRows * 4),
                                   crop(whole, 0, 0, kWidth, decodedRows)));
            // For row 6 the lines from 96 to 127, the cut MCU row and the one after it, are left
            // unchecked; from 128 to 167 the output must be flat.
            for (size_t at = size_t(kWidth) * (decodedRows + 32) * 4; at < pixels.size(); at += 4)
                ASSERT_EQ(Bytes(pixels.begin() + at, pixels.begin() + at + 4), (Bytes{128, 128, 128, 255}))
                    << at;
        }
    }
}

TEST(ProgressiveScans, AFileThatLacksItsLastScansShowsTheOthers) {
    Bytes file = sampleJpeg(kWidth, kHeight, "-progressive");
    // Occurrence 6 is the seventh scan. The cut falls in its header, so six scans are whole and
    // the rest are gone.
    file.resize(findMarker(file, 0xDA, 6) + 3);
    const Decoded pixels = decodeWhole(file, kWidth, kHeight);
    EXPECT_GT(psnr(pixels.value(), referenceDecode(sampleJpeg(kWidth, kHeight)).pixels), 25);

    // Works on the file already shortened, which still holds the fifth scan; its header takes 10
    // bytes, so 30 bytes of its data remain.
    file.resize(findMarker(file, 0xDA, 4) + 40);
    EXPECT_FALSE(decodeWhole(file, kWidth, kHeight)) << "cut inside a scan";
}

TEST(ProgressiveScans, OnlyTheFirstThirtyCount) {
    const auto withBands = [](int bands) {
        std::string script = "0: 0-0, 0, 0;";
        for (int k = 1; k <= bands; ++k)
            script += "0: " + std::to_string(k) + "-" + std::to_string(k) + ", 0, 0;";
        // Quality 100 keeps high coefficients from being quantised away; otherwise leaving out a
        // band might change nothing.
        return decodeWhole(withScans(sampleJpeg(32, 32, "-grayscale -quality 100"), script), 32, 32).value();
    };
    // The DC scan counts too: 29 bands make 30 scans, and 40 make 41, of which the last eleven
    // have no effect. The next check shows that the thirtieth still has one.
    EXPECT_EQ(withBands(40), withBands(29));
    EXPECT_NE(withBands(29), withBands(28));
}

TEST(ProgressiveScans, ImpossibleParametersAreRefused) {
    const Bytes good = sampleJpeg(kWidth, kHeight, "-progressive");
    // Marker and length take four bytes, the component count one, and the single component two,
    // which gives 7.
    const size_t parameters = findMarker(good, 0xDA, 1) + 7;  // Ss, Se and Ah-Al of a one-component scan
    // In turn: DC and AC in one scan, an end before the start, a coefficient past 63, a refinement
    // that skips a bit (from 2 to 0), and a low bit of 14 where 13 is the highest.
    for (const Bytes& bad : {Bytes{0, 5, 0x00}, {5, 4, 0x00}, {1, 64, 0x00}, {1, 5, 0x20}, {1, 5, 0x0E}}) {
        Bytes file = good;
        std::ranges::copy(bad, file.begin() + ptrdiff_t(parameters));
        const LogCapture log;
        EXPECT_FALSE(decodeWhole(file, kWidth, kHeight));
        EXPECT_TRUE(log.contains("[DRAVJ_DecodeImage:6328]"));
    }
}

// A file may end after its DC scans and still be whole, with every AC coefficient zero; one that runs into
// another image is not.
TEST(ProgressiveScans, OnlyTheDecodeInOneCallInsistsOnOneFrame) {
    const Bytes whole = sampleJpeg(kWidth, kHeight, "-progressive");
    const Bytes dcOnly = withScans(whole, "0 1 2: 0-0, 0, 0;");
    // Six complete scans without an EOI, so in twoFrames the next image's SOI comes where more
    // scans could stand.
    const Bytes firstScans(whole.begin(), whole.begin() + ptrdiff_t(findMarker(whole, marker::kSos, 6)));
    const Bytes twoFrames = joined({firstScans, sampleJpeg(8, 8)});
    EXPECT_FALSE(decodeWhole(twoFrames, kWidth, kHeight));
    // The floor is low because each block is a single flat colour per component.
    EXPECT_GT(psnr(decodeWhole(dcOnly, kWidth, kHeight).value(), referenceDecode(whole).pixels), 15);
    for (const Bytes& file : {dcOnly, twoFrames}) {
        TestSource source(file);
        const DecInfoPtr info = source.open();
        ASSERT_EQ(ZIRUDEROR_SkiaInitializeJPEG(info.get(), 1), 1);
        const Decoded pixels = decodeInto(KORVO_PIXEL_RGBA8888, kWidth, kHeight, [&](uint8_t* output) {
            return ZIRUDEROR_SkiaDecodeJPEG(info.get(), output, 1);
        });
        EXPECT_GT(psnr(pixels.value(), referenceDecode(whole).pixels), 15);
    }
}

// Memory that a handle owns is read from its first byte, but a second decoder starts at the first SOI.
TEST(TwoScans, OfDifferentFramesAreRefused) {
    const Bytes narrow = withScans(sampleJpeg(16, 16), "0; 1 2;");
    const Bytes wide = withScans(sampleJpeg(2000, 16, "-sample 1x1"), "0; 1 2;");
    // Without its SOI the narrow file is still readable from the first byte, while a search for
    // SOI lands on the wide one. The two decoders would then hold frames 16 and 2000 pixels wide.
    TestSource source(joined({Bytes(narrow.begin() + 2, narrow.end()), wide}), KORVO_SOURCE_OWNED_MEMORY);
    EXPECT_FALSE(decodeWhole(*source.open(), 2000, 16));
}

TEST(TwoPhases, AreNotFinishedByAChildHandle) {
    TestSource source(sampleJpeg(16, 16));
    const JpegHandle info(source.open(KORVO_PIXEL_RGBA8888, KORVO_OPTION_KEEP_DECODER).release());
    const GuardedBuffer output(16 * 16 * 4);
    ASSERT_EQ(ZIRUDEROR_SkiaInitializeJPEG(info.get(), 1), 1);
    // Declared after its parent, so it is destroyed first.
    const DecInfoPtr child(ZIRUDEROR_CreateRegionDecoderInstance(info.get(), 0, 0, 16, 16, 1));
    EXPECT_EQ(ZIRUDEROR_SkiaDecodeJPEG(child.get(), output.data(), 1), 0);
    // The child's failed call must leave the parent's first phase in place, or this would fail as
    // well.
    EXPECT_EQ(ZIRUDEROR_SkiaDecodeJPEG(info.get(), output.data(), 1), 1);
}

TEST(Requests, ThatCannotBeServedFail) {
    TestSource source(sampleJpeg(16, 16));
    const GuardedBuffer output(16 * 16 * 4);
    EXPECT_EQ(ZIRUDEROR_DecodeJPEG(nullptr, output.data(), 16, 16), 0);
    EXPECT_EQ(ZIRUDEROR_DecodeJPEG(source.open().get(), nullptr, 16, 16), 0);
    EXPECT_EQ(ZIRUDEROR_DecodeJPEG(source.open().get(), output.data(), 16, 0), 0);
    EXPECT_EQ(ZIRUDEROR_DecodeJPEG(source.open().get(), output.data(), -16, 16), 0);
    // The area times four bytes a pixel is close to 2 to the 64th, past what a signed 64-bit size
    // can hold.
    EXPECT_EQ(ZIRUDEROR_DecodeJPEG(source.open().get(), output.data(), INT32_MAX, INT32_MAX), 0);
    const DecInfoPtr rgb888 = source.open(KORVO_PIXEL_RGB888);
    EXPECT_EQ(ZIRUDEROR_DecodeJPEG(rgb888.get(), output.data(), 16, 16), 0);
    EXPECT_EQ(gZIRUDEROR_Error, KORVO_ERROR_DECODE_FAILED);
    // Checked once for all the calls above: none of them may write before refusing.
    EXPECT_EQ(output.bytes(), Bytes(output.size(), kUnwritten));
}

TEST(Cancellation, StopsARunningDecodeAndNotTheNext) {
    TestSource source(sampleJpeg(kWidth, kHeight));
    const DecInfoPtr info = source.open();
    info->checkFn = [](DecInfo* handle, uint32_t rows) {
        // The callback still returns 1, so it is the cancel that stops the decode and not the
        // callback's answer.
        if (rows == 32) cancelDecInfo(*handle);
        return 1;
    };
    EXPECT_FALSE(decodeWhole(*info, kWidth, kHeight));
    // Without this the second decode would cancel itself again; with it, success shows that the
    // earlier cancel does not stick to the handle.
    info->checkFn = nullptr;
    EXPECT_TRUE(decodeWhole(*info, kWidth, kHeight));
}

// A progressive image heeds a cancel only while a region skips the rows above it, so a whole one runs on.
TEST(Cancellation, LeavesAProgressiveDecodeWhole) {
    const Bytes file = sampleJpeg(kWidth, kHeight, "-progressive");
    for (const int reduction : {1, 2}) {
        TestSource source(file);
        const DecInfoPtr info = source.open();
        info->checkFn = [](DecInfo* handle, uint32_t rows) {
            if (rows >= 32) cancelDecInfo(*handle);
            return 1;
        };
        const Decoded cancelled = decodeWhole(*info, kWidth / reduction, kHeight / reduction);
        // Proves that the cancel did arrive; otherwise the complete picture would show nothing.
        ASSERT_EQ(info->status, uint32_t{KORVO_STATUS_CANCELLED});
        ASSERT_TRUE(cancelled) << reduction;
        EXPECT_EQ(*cancelled, decodeWhole(file, kWidth / reduction, kHeight / reduction)) << reduction;
    }
}

TEST(Cancellation, TheProgressCheckStopsEveryCoding) {
    for (const char* coding : {"", "-progressive"}) {
        TestSource source(sampleJpeg(kWidth, kHeight, coding));
        const DecInfoPtr info = source.open();
        // Returning 0 is a stronger stop than a cancel: it ends progressive decodes too.
        info->checkFn = [](DecInfo*, uint32_t rows) { return int(rows < 32); };
        EXPECT_FALSE(decodeWhole(*info, kWidth, kHeight));
        EXPECT_FALSE(decodeWhole(*info, kWidth / 2, kHeight / 2));
    }
}

TEST(Memory, RunningOutFailsCleanlyOrChangesNothing) {
    const Bytes plain = sampleJpeg(50, 40);
    for (const Bytes& file : {plain, run("jpegtran -progressive", plain), withScans(plain, "0; 1 2;")}) {
        TestSource source(file, KORVO_SOURCE_PATH);
        const Bytes expected = decodeWhole(file, 20, 16).value();
        for (const uint32_t options : {0u, uint32_t{KORVO_OPTION_KEEP_DECODER}}) {
            const GuardedBuffer output(expected.size());
            failEachInTurn(
                Resource::Memory,
                [&] {
                    // Opened inside the tried function, so allocations made while opening are
                    // covered. If opening fails the handle is null, which the decode answers with
                    // 0.
                    const JpegHandle info(source.open(KORVO_PIXEL_RGBA8888, options).release());
                    return ZIRUDEROR_DecodeJPEG(info.get(), output.data(), 20, 16);
                },
                [&](int result, bool disturbed) {
                    if (options != 0)
                        return;  // an index gives other pixels at this size; leaks are the point
                    // A failed allocation must show in the result, and a run without one must
                    // succeed.
                    EXPECT_EQ(result, !disturbed);
                    EXPECT_TRUE(!result || output.bytes() == expected);
                });
        }
    }
}

TEST(Memory, DoesNotGrowWithTheHeight) {
    for (const char* coding : {"", "-progressive"}) {
        const auto bytesFor = [&](int height) {
            TestSource source(sampleJpeg(kWidth, height, coding));
            const DecInfoPtr info = source.open();
            const GuardedBuffer output(kWidth * height * 4);
            // Taken after the handle and output exist, so the difference is what the decode alone
            // requests. Storing a whole picture's coefficients would make it grow with the height.
            const size_t before = bytesRequested();
            EXPECT_EQ(ZIRUDEROR_DecodeJPEG(info.get(), output.data(), kWidth, height), 1);
            return bytesRequested() - before;
        };
        EXPECT_EQ(bytesFor(2000), bytesFor(100)) << coding;
    }
}

}  // namespace
}  // namespace korvo::test
