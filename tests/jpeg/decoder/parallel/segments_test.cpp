/*
 * Checks that a decode at one eighth which is cut into segments gives what the plain loop gives,
 * with a stdio source standing for the plain loop. decodeAtEighth also counts the threads started,
 * so a comparison cannot pass because neither side was cut. decodeWatched goes beneath the public
 * call and follows the decoder from its progress check, to count replayed rows and to cancel among
 * them. The other tests cover the plan's numbers, damaged input, recorded midpoints and injected
 * failures.
 */
#include "jpeg/decoder/parallel/midpoint.h"
#include "jpeg/decoder/parallel/segment_decoder.h"
#include "jpeg/decoder/parallel/segment_plan.h"
#include "support/failure_injection.h"
#include "support/jpeg_parts.h"

namespace korvo::test {
namespace {

constexpr int kWidth = 1024;

// Noise makes a small image fill many segments: one for every 112 rows or so.
Bytes noiseJpeg(int height, const std::string& options = "") {
    return run("cjpeg -quality 100 " + options,
               toPnm({kWidth, height, 3, randomBytes(size_t{kWidth} * height * 3)}));
}

// A stdio source is never cut into segments.
Decoded decodeAtEighth(const Bytes& file, int height, InputSourceType type, uint32_t rotation = 0) {
    TestSource source(file, type);
    const DecInfoPtr info = source.open(KORVO_PIXEL_RGBA8888, rotation);
    const size_t threadsBefore = threadsStarted();
    // A quarter turn swaps the sides: 1024x512 turned is asked for as 64x128. A half turn would
    // take the same branch, so only quarter turns fit here.
    Decoded pixels =
        rotation ? decodeWhole(*info, height / 8, kWidth / 8) : decodeWhole(*info, kWidth / 8, height / 8);
    EXPECT_EQ(threadsStarted() - threadsBefore, type == KORVO_SOURCE_STDIO ? 0u : 3u);
    return pixels;
}

TEST(SegmentPlan, GrowsWithTheBytesToAPixel) {
    // Pixels, bytes and the interval expected. At 12'000'000 pixels it climbs from 15 to 53 as the
    // file grows from 2'000'000 to 24'000'000 bytes.
    const std::tuple<int64_t, int32_t, uint32_t> cases[] = {
        {12'000'000, 3'000'000, 29},  {12'000'000, 6'000'000, 42}, {12'000'000, 2'000'000, 15},
        {12'000'000, 24'000'000, 53}, {12'400'000, 2'000'000, 12}, {7'999'999, 6'000'000, 12}};
    for (const auto& [pixels, size, interval] : cases)
        EXPECT_EQ(chooseMultiscanInterval(pixels, size), interval);

    // The fifth start is five times the first, 2539520 against 507904; a sixth step would reach
    // 3047424, past the 3'000'000 bytes.
    const SegmentPlan plan = planSegments(29, 16384, 3'000'000, 47000);
    EXPECT_EQ(std::tuple(plan.count, plan.startOf(0), plan.startOf(4), plan.listCapacity),
              std::tuple(5, 31 * 16384, 5 * 31 * 16384, 23500));
    EXPECT_EQ(planSegments(12, 16384, 12 * 65536 - 1, 47000).count, 0);
    EXPECT_EQ(planSegments(12, 900'000, 1'000'000, 47000).count, 0);  // nearly all header
}

TEST(Segments, GiveThePixelsOfThePlainLoop) {
    saveFuzzSeed("jpeg_split", codeJpeg({64, 64, 3, randomBytes(64 * 64 * 3)}, "-quality 100"));
    const struct {
        int height;
        const char* options;
        InputSourceType type;
        uint32_t rotation;
    } cases[] = {{1600, "", KORVO_SOURCE_MEMORY, 0},  // more segments than slots
                 {512, "", KORVO_SOURCE_PATH, KORVO_OPTION_ROTATE_90},
                 {320, "-sample 1x1 -optimize", KORVO_SOURCE_OWNED_MEMORY, 0},
                 {640, "-grayscale", KORVO_SOURCE_MEMORY, 0}};
    for (const auto& [height, options, type, rotation] : cases) {
        const Bytes file = noiseJpeg(height, options);
        EXPECT_TRUE(sameBytes(decodeAtEighth(file, height, type, rotation).value(),
                              decodeAtEighth(file, height, KORVO_SOURCE_STDIO, rotation).value()))
            << height;
    }
}

TEST(Segments, MeetDamageAsThePlainLoopDoes) {
    constexpr int kHeight = 640;
    const Bytes file = noiseJpeg(kHeight);
    Bytes endsEarly = file;
    // The marker replaces two bytes amid the coded data, and the rest of the file still follows
    // it. Segments beyond it then hold data that the plain loop does not reach, and must not add
    // to the picture.
    std::ranges::copy(markerBytes(marker::kEoi), endsEarly.begin() + 600'000);
    const std::pair<Bytes, bool> cases[] = {{endsEarly, true},
                                            {joined({file, file}), true},
                                            {Bytes(file.begin(), file.end() - 50'000), true},
                                            {Bytes(file.begin(), file.begin() + 800'000), false}};
    for (const auto& [damaged, succeeds] : cases) {
        const Decoded pixels = decodeAtEighth(damaged, kHeight, KORVO_SOURCE_MEMORY);
        EXPECT_EQ(pixels.has_value(), succeeds);
        // Compares the results whole: two failures are equal, and two successes need the same
        // bytes.
        EXPECT_TRUE(pixels == decodeAtEighth(damaged, kHeight, KORVO_SOURCE_STDIO));
    }
}

// Runs the decoder with `beforeRow` as its progress check, which is called on whichever thread is merging.
RowResult decodeWatched(const Bytes& file, const std::function<void(DecoderInfo&)>& beforeRow) {
    OpenDecoder decoder(file);
    const GuardedBuffer output(size_t{4} * (decoder->imageWidth / 8) * (decoder->imageHeight / 8));
    EXPECT_TRUE(decoder.setUp(8, output.data()));
    // Has to outlive the decode, since the handle holds just its address and the check calls
    // through it.
    std::function<void()> watch = [&] { beforeRow(*decoder); };
    decoder->owner->frontBuffer1 = &watch;
    decoder->checkFn = [](DecInfo* info, uint32_t) {
        (*static_cast<std::function<void()>*>(info->frontBuffer1))();
        return 1;
    };
    return DRAVJ_Decode_Dualcore_8to1_NoWait(decoder->owner, nullptr, decoder.get(), UINT32_MAX,
                                             kEighthScale);
}

TEST(Segments, AreReplayedToTheLastOneAndCanBeCancelled) {
    const Bytes file = noiseJpeg(1600);
    int replayedRows = 0;
    // 1600 rows are 100 rows of 16. A count above the 70 that ten segments hold shows that later
    // segments were replayed as well.
    EXPECT_EQ(decodeWatched(file, [&](DecoderInfo& decoder) { replayedRows += decoder.jumpMode; }),
              kLastRowDone);
    EXPECT_GT(replayedRows, 75);  // of 100; ten segments hold 70

    // Waits for the replay before cancelling. If no row were replayed, nothing would be cancelled
    // and the result would not be kRowFailed.
    const auto cancel = [](DecoderInfo& decoder) {
        if (decoder.jumpMode) cancelDecInfo(*decoder.owner);
    };
    EXPECT_EQ(decodeWatched(file, cancel), kRowFailed);
}

TEST(Segments, LeaveTheMidpointsOfThePlainLoop) {
    const Bytes file = noiseJpeg(512);
    const auto placesOf = [&](InputSourceType type) {
        TestSource source(file, type);
        const DecInfoPtr info = source.open();
        info->midpointCount = KORVO_MAX_MIDPOINTS;
        EXPECT_TRUE(decodeWhole(*info, kWidth / 8, 512 / 8));
        std::vector<std::tuple<int32_t, int, uint32_t, int>> places;
        for (const MidPoint* record : info->midpoints) {
            const EntropyState state = decodeMidPoint(*record).value().entropy;
            // The offset alone would not do: resuming also needs the bits already read and the DC
            // value that the next difference is added to.
            places.emplace_back(state.offset(), state.bitCount, state.bitBuffer, state.lastDc[2]);
        }
        return places;
    };
    EXPECT_EQ(placesOf(KORVO_SOURCE_MEMORY), placesOf(KORVO_SOURCE_STDIO));
}

TEST(Segments, ReportSuccessOnlyWithEveryPixel) {
    constexpr int kHeight = 400;
    const Bytes file = noiseJpeg(kHeight);
    const Bytes expected = decodeAtEighth(file, kHeight, KORVO_SOURCE_MEMORY).value();
    TestSource source(file);
    const DecInfoPtr info = source.open();
    for (const Resource resource : {Resource::Memory, Resource::Threads}) {
        Bytes output(expected.size());
        failEachInTurn(
            resource,
            [&] { return ZIRUDEROR_DecodeJPEG(info.get(), output.data(), kWidth / 8, kHeight / 8); },
            [&](int answer, bool disturbed) {
                // A nonzero answer needs every pixel. Zero is accepted just where memory was made
                // to fail, so a thread that cannot start must not cost the decode.
                EXPECT_TRUE(answer ? output == expected : disturbed && resource == Resource::Memory);
                std::ranges::fill(output, 0);
            });
    }
}

}  // namespace
}  // namespace korvo::test
