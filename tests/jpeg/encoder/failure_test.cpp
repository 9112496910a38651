// Bad arguments, full disks and missing resources give 0 and the right error, never a damaged file.
#include <atomic>
#include <filesystem>
#include <optional>
#include <thread>

#include "encoding.h"
#include "foundation/owning.h"
#include "support/failure_injection.h"
#include "support/log_capture.h"

namespace korvo::test {
namespace {

namespace fs = std::filesystem;

// Tests index this table and the next with a bool, so the sequential entry must stay first and the
// parallel one second in both.
constexpr decltype(&ZIRUDEROR_EncodeJpegToFile) kFileEntries[] = {ZIRUDEROR_EncodeJpegToFile,
                                                                  ZIRUDEROR_PEncodeJpegToFile};
constexpr decltype(&ZIRUDEROR_EncodeJpegToBuffer) kMemoryEntries[] = {ZIRUDEROR_EncodeJpegToBuffer,
                                                                      ZIRUDEROR_PEncodeJpegToBuffer};

// Adds the entry that the two above do not cover, for tests where each way to a path must treat
// the old file alike.
constexpr decltype(&ZIRUDEROR_EncodeJpegToFile) kEveryFileEncoder[] = {
    ZIRUDEROR_EncodeJpegToFile, ZIRUDEROR_PEncodeJpegToFile, rav_enc_jpeg_to_file};

// The code is a global that outlives the call that set it. Taking it also clears it, so that a
// later check cannot pass on an earlier failure.
int takeCodecError() { return std::exchange(debug_DravCodecError, 0); }

TEST(RawInfo, IsCreatedWithRoomForItsFormat) {
    using RawPtr = Owned<RawInfo, ZIRUDEROR_DestroyRawInfo>;
    // Odd sides show that chroma rounds up. At 3 x 3, I420 takes 9 + 2 * (2 * 2) = 17 bytes and
    // I422 takes 9 + 2 * (2 * 3) = 21, while a YUYV row holds two whole pairs, so 3 * 8 = 24.
    for (const auto& [format, size] : {std::pair<int, size_t>{KORVO_PIXEL_I420, 17},
                                       {KORVO_PIXEL_I422, 21},
                                       {KORVO_PIXEL_I440, 21},
                                       {KORVO_PIXEL_YUYV, 24},
                                       {KORVO_PIXEL_NV21, 17},
                                       {KORVO_PIXEL_ARGB8888, 36},
                                       {6, 27}}) {
        const size_t before = bytesRequested();
        const RawPtr raw(ZIRUDEROR_CreateRawInfo(3, 3, format));
        // Counts everything requested during the call, so an extra allocation or a byte of slack
        // fails here. The line below also asks for zeroed pixels.
        EXPECT_EQ(bytesRequested() - before, sizeof(RawInfo) + size) << format;
        EXPECT_EQ(Bytes(raw->pixels, raw->pixels + size), Bytes(size));
        EXPECT_EQ(raw->format, format);
    }

    // Drops whatever an earlier test left behind.
    takeCodecError();
    // An unknown format does not fail: it becomes RGB565, and only the global code tells of the
    // change.
    EXPECT_EQ(RawPtr(ZIRUDEROR_CreateRawInfo(100, 100, 16))->format, KORVO_PIXEL_RGB565);
    EXPECT_EQ(takeCodecError(), KORVO_CODEC_ERROR_FORMAT);
    EXPECT_EQ(ZIRUDEROR_CreateRawInfo(0, 10, KORVO_PIXEL_RGB888), nullptr);
    EXPECT_EQ(takeCodecError(), KORVO_CODEC_ERROR_SIZE);
    // Above the size limit the result is null as well, but the code stays 0, unlike for a zero
    // width.
    EXPECT_EQ(ZIRUDEROR_CreateRawInfo(50001, 10, KORVO_PIXEL_RGB888), nullptr);
    EXPECT_EQ(takeCodecError(), 0);
    // Fails one allocation after another. The result must be null exactly when one failed, so a
    // half-built RawInfo is never handed out.
    failEachInTurn(
        Resource::Memory, [] { return RawPtr(ZIRUDEROR_CreateRawInfo(3, 3, KORVO_PIXEL_I420)); },
        [](const RawPtr& raw, bool disturbed) { EXPECT_EQ(raw == nullptr, disturbed); });
}

TEST(EncoderFailure, MissingArgumentsAndPlanesAreRefused) {
    uint8_t plane[1];
    // Each lacks something its format needs: the first has no pixels, the second has planes
    // although YUYV is a single block, the third misses its last plane and the fourth its pairs.
    // The 600 rows take the first two to strips in the parallel entries.
    RawInfo incomplete[] = {
        {.width = 8, .height = 600, .format = KORVO_PIXEL_RGBA8888},
        {.width = 8, .height = 600, .format = KORVO_PIXEL_YUYV, .planes = {plane, plane, plane}},
        {.width = 8, .height = 8, .format = KORVO_PIXEL_I420, .planes = {plane, plane}},
        {.width = 8, .height = 8, .format = KORVO_PIXEL_NV21, .planes = {plane}},
    };
    Image image(KORVO_PIXEL_GRAY8, 8, 8);
    const TempFile file;
    Output output;
    // Takes the code after each call, so that every refusal has to set it anew.
    const auto expectRefusal = [](int result) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(takeCodecError(), KORVO_CODEC_ERROR_NULL_ARGUMENT);
    };
    for (const auto entry : kFileEntries) {
        for (RawInfo& raw : incomplete) expectRefusal(entry(&raw, file.path().c_str(), kQuality));
        expectRefusal(entry(nullptr, file.path().c_str(), kQuality));
        expectRefusal(entry(&image, nullptr, kQuality));
    }
    for (const auto entry : kMemoryEntries) {
        for (RawInfo& raw : incomplete) expectRefusal(entry(&raw, &output.data, &output.size, kQuality));
        expectRefusal(entry(nullptr, &output.data, &output.size, kQuality));
        expectRefusal(entry(&image, nullptr, &output.size, kQuality));
        expectRefusal(entry(&image, &output.data, nullptr, kQuality));

        // A negative capacity is reported in the image rather than in the global code. The image
        // serves the next entry too, so its error is reset.
        int negative = -1;
        EXPECT_EQ(entry(&image, &output.data, &negative, kQuality), 0);
        EXPECT_EQ(std::exchange(image.error, 0), KORVO_ENCODE_NEGATIVE_CAPACITY);
    }
}

TEST(EncoderFailure, BadSizesAndFormatsAreReported) {
    // A parallelError of 0 means that the parallel entry still returns 0 but leaves the image's
    // error unset. That holds for the rows with a height of 600, which go to strips.
    struct Case {
        int width, height, format, error, parallelError;
        const char* message;
    };
    const Case cases[] = {
        {0, 8, KORVO_PIXEL_GRAY8, KORVO_ENCODE_BAD_SIZE, KORVO_ENCODE_BAD_SIZE, "invalid Image size!!(2713)"},
        {8, -1, KORVO_PIXEL_I420, KORVO_ENCODE_BAD_SIZE, KORVO_ENCODE_BAD_SIZE, "initiaize fail!!(257)"},
        {1, 50000, KORVO_PIXEL_GRAY8, KORVO_ENCODE_BAD_SIZE, KORVO_ENCODE_BAD_SIZE,
         "initail_setup fail!!(2435)"},
        {INT32_MAX, 600, KORVO_PIXEL_RGBA8888, KORVO_ENCODE_BAD_SIZE, 0,
         "[ZIRUDEROR_PEncodeJpegToBuffer:1560]"},
        {8, 8, 6, KORVO_ENCODE_BAD_FORMAT, KORVO_ENCODE_BAD_FORMAT, "Invaild Input ColorSpace!!(2411)"},
        {1, 600, KORVO_PIXEL_ARGB8888, KORVO_ENCODE_BAD_FORMAT, 0, "[ZIRUDEROR_PEncodeJpegToBuffer:1560]"},
        {1, 600, 256 + KORVO_PIXEL_I420, KORVO_ENCODE_BAD_FORMAT, 0, "[ZIRUDEROR_PEncodeJpegToBuffer:1414]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // 2400 bytes hold 1 x 600 pixels of four bytes. Other cases claim far more than that, so
        // they have to be refused before any pixel is read.
        const Image image = with(Image(c.format, c.width, c.height, Bytes(2400)), &RawInfo::optimise);
        const LogCapture log;
        for (const bool parallel : {false, true}) {
            // Each call gets its own copy, since the error is written into the RawInfo passed.
            RawInfo toMemory = image, toFile = image;
            Output output;
            EXPECT_EQ(kMemoryEntries[parallel](&toMemory, &output.data, &output.size, kQuality), 0);
            // The temporary file lives until the end of this statement, which covers the whole
            // call.
            EXPECT_EQ(kFileEntries[parallel](&toFile, TempFile().path().c_str(), kQuality), 0);
            EXPECT_EQ(toMemory.error, parallel ? c.parallelError : c.error);
            EXPECT_EQ(toFile.error, toMemory.error);
            // After a sequential failure the caller's one-byte block is gone and the size is 0.
            // Nothing is asked of the parallel entry here.
            EXPECT_TRUE(parallel || (output.data == nullptr && output.size == 0));
        }
        // The log spans all four calls, so a message that only one of the entries writes is
        // enough.
        EXPECT_TRUE(log.contains(c.message));
    }
}

TEST(EncoderFailure, AFileThatCannotBeWrittenIsReported) {
    // The small image fails only when the file is flushed.
    const Image small(KORVO_PIXEL_GRAY8, 8, 512, Bytes(8 * 512)), large(KORVO_PIXEL_I444, 200, 512);
    // The first path opens but refuses every write, the second cannot be opened at all.
    for (const char* path : {"/dev/full", "/no/such/folder/out.jpg"}) {
        for (const auto entry : kFileEntries) {
            // Iterates over copies, so that each call starts with a clear error.
            for (Image image : {small, large, with(large, &RawInfo::progressive)}) {
                EXPECT_EQ(entry(&image, path, 100), 0);
                EXPECT_EQ(image.error, KORVO_ENCODE_FILE_ERROR);
            }
        }
    }
}

TEST(EncoderFailure, ARefusedImageLeavesTheFileAsItWas) {
    // The formats that can be encoded meet only bad sizes. The refused ones also meet 16 x 16 and
    // 16 x 600, where nothing but the format is wrong.
    std::vector<int> formats(std::begin(kAllFormats), std::end(kAllFormats));
    const int refusedFormats[] = {KORVO_PIXEL_ARGB8888, KORVO_PIXEL_RGB565_ALPHA, 9, 16, -1, 12345};
    formats.insert(formats.end(), std::begin(refusedFormats), std::end(refusedFormats));
    // From 512 rows on, images go to strips.
    const std::vector<std::pair<int, int>> badSizes = {{0, 16},   {-16, 16},   {16, 0},
                                                       {16, -16}, {50000, 16}, {16, 50000},
                                                       {0, 600},  {-16, 600},  {INT32_MAX, 600}};
    // Enough for the largest good size, 16 x 600, at four bytes a pixel.
    Bytes pixels(4 * 16 * 600);
    for (const int format : formats) {
        auto sizes = badSizes;
        if (std::ranges::count(refusedFormats, format)) sizes.insert(sizes.end(), {{16, 16}, {16, 600}});
        for (const auto& [width, height] : sizes) {
            // The second format code stands for no flag: the encoder does not read it.
            for (int32_t RawInfo::*flag :
                 {&RawInfo::secondFormat, &RawInfo::optimise, &RawInfo::progressive}) {
                for (const auto entry : kEveryFileEncoder) {
                    // A new file for each call, so that damage shows at the combination that
                    // caused it.
                    const KeptFile kept;
                    RawInfo raw = {
                        .width = width, .height = height, .pixels = pixels.data(), .format = format};
                    raw.*flag = 1;
                    EXPECT_EQ(entry(&raw, kept.path().c_str(), kQuality), 0);
                    EXPECT_TRUE(kept.isUntouched()) << format << ": " << width << " x " << height;
                }
            }
        }
    }
    const KeptFile kept;
    // Size and format are good here and only the pixels are missing.
    RawInfo noPixels = {.width = 16, .height = 16, .format = KORVO_PIXEL_I420};
    for (const auto entry : kEveryFileEncoder) EXPECT_EQ(entry(&noPixels, kept.path().c_str(), kQuality), 0);
    // A caller's stream is closed, but receives nothing.
    RawInfo narrow = {.width = -16, .height = 16, .pixels = pixels.data(), .format = KORVO_PIXEL_RGBA8888};
    // The mode r+b opens without truncating. With wb the old content would be lost before the
    // encoder had a say.
    EXPECT_EQ(rav_enc_jpeg_to_file_full_buffer(&narrow, std::fopen(kept.path().c_str(), "r+b"), kQuality), 0);
    EXPECT_TRUE(kept.isUntouched());
}

TEST(EncoderFailure, AFileThatFailsMidwayKeepsTheOldOne) {
    // At quality 100 each of these must come out larger than the 1024 bytes allowed below, or the
    // first encode would succeed.
    const Image small(KORVO_PIXEL_I444, 64, 64), tall(KORVO_PIXEL_I420, 64, 600);
    for (const Image& image : {small, with(small, &RawInfo::progressive), with(small, &RawInfo::optimise),
                               tall, with(tall, &RawInfo::optimise)}) {
        for (const auto entry : kEveryFileEncoder) {
            const KeptFile kept;
            RawInfo raw = image;
            {
                // The limit ends with this block, so that the checks and the second encode run
                // without it.
                const FileSizeLimit limit(1024);
                EXPECT_EQ(entry(&raw, kept.path().c_str(), 100), 0);
            }
            EXPECT_EQ(raw.error, KORVO_ENCODE_FILE_ERROR);
            EXPECT_TRUE(kept.isUntouched());

            // The same RawInfo goes in again with its error still set: an old error must not stop
            // a new encode.
            EXPECT_EQ(entry(&raw, kept.path().c_str(), 100), 1);
            EXPECT_TRUE(kept.holds(encodeToFile(image, 100)));
        }
    }
}

// Two encodes of one path, free or existing, the second starting while the first writes: neither takes the
// other's file away, and each answers what became of its own, whether the first fails midway or not.
TEST(EncoderFailure, TwoEncodesOfOnePathEndWithOneWholeFile) {
    // How the two encodes interleave differs from run to run, so each combination is tried several
    // times.
    constexpr int kRounds = 4;
    // Has to lie between the two file sizes: the large image then fails midway, while the small
    // one still fits.
    constexpr rlim_t kLimit = 1 << 20;
    const Image small(KORVO_PIXEL_I420, 16, 16), large(KORVO_PIXEL_I444, 1024, 1024);
    const Bytes smallFile = encodeToFile(small, 100), largeFile = encodeToFile(large, 100);
    ASSERT_GT(largeFile.size(), kLimit);
    // The folder already holds the kept file, so a second entry shows that the first encode has
    // begun to write.
    const auto written = [](const std::string& folder) {
        return std::distance(fs::directory_iterator(folder), fs::directory_iterator()) > 1;
    };
    for (size_t encoder = 0; encoder < std::size(kEveryFileEncoder); ++encoder) {
        const auto entry = kEveryFileEncoder[encoder];
        for (const bool free : {true, false}) {
            for (const bool firstFails : {true, false}) {
                for (int round = 0; round < kRounds; ++round) {
                    const KeptFile kept;
                    const std::string path = free ? kept.folder() + "/new.jpg" : kept.path();
                    RawInfo first = large, second = small;
                    int results[2] = {};
                    {
                        // Declared before the thread and released after the join, so the limit
                        // covers both encodes from start to end.
                        const std::optional<FileSizeLimit> limit =
                            firstFails ? std::optional<FileSizeLimit>(std::in_place, kLimit) : std::nullopt;
                        // Ends the wait below when the first encode finishes before its file was
                        // noticed in the folder. Without it the loop could spin forever.
                        std::atomic<bool> done = false;
                        std::thread writer([&] {
                            results[0] = entry(&first, path.c_str(), 100);
                            done = true;
                        });
                        while (!done && !written(kept.folder())) std::this_thread::yield();
                        // Runs on this thread, while the first encode may still be writing.
                        results[1] = entry(&second, path.c_str(), 100);
                        // The join must come before results[0] and the file are read, as the other
                        // thread may still change both.
                        writer.join();
                    }
                    const auto description = ::testing::Message()
                                             << "encoder " << encoder << ", " << (free ? "free" : "existing")
                                             << (firstFails ? ", first fails" : "") << ", round " << round;
                    EXPECT_EQ(results[0], firstFails ? 0 : 1) << description;
                    EXPECT_EQ(results[1], 1) << description;
                    // Of two that succeed, the one that commits last, which is most often the first.
                    const bool whole = fs::exists(path) && (readFile(path) == smallFile ||
                                                            (!firstFails && readFile(path) == largeFile));
                    EXPECT_TRUE(whole) << description;
                    // Takes the new file away, so that only the kept one should remain for the
                    // check that follows.
                    if (free && fs::exists(path)) fs::remove(path);
                    EXPECT_TRUE(free ? kept.isUntouched() : kept.holds(readFile(path))) << description;
                }
            }
        }
    }
}

// The size claims 1 MiB, but there is no block behind it. An encoder that went by the size alone
// would write through null. The two heights cover an image encoded whole and one cut into strips.
TEST(EncoderFailure, ANullBlockHasNoCapacity) {
    for (const int height : {20, 600}) {
        Image image(KORVO_PIXEL_RGB565, 20, height);
        uint8_t* block = nullptr;
        int size = 1 << 20;
        ASSERT_EQ(ZIRUDEROR_PEncodeJpegToBuffer(&image, &block, &size, kQuality), 1);
        EXPECT_EQ(Bytes(block, block + size), encode(image));
        // The encoder allocated the block, and the caller frees it with free.
        std::free(block);
    }
}

TEST(EncoderFailure, AStripMustStartOnAnImcuRow) {
    // From row 1, three rows would take their chroma from beyond the end of the image.
    Image strip(KORVO_PIXEL_I420, 8, 4);
    // The strip claims to be a later part that starts at row 1, but an iMCU row of I420 is 16 rows
    // high.
    strip.partMode = strip.notFirstPart = strip.firstRow = 1;
    // The full height becomes the old 4 and the strip's own height 3, so luma rows 1 to 3 do lie
    // inside the image. Only the chroma does not line up.
    strip.fullHeight = std::exchange(strip.height, 3);
    Output output;
    EXPECT_EQ(ZIRUDEROR_EncodeJpegToBuffer(&strip, &output.data, &output.size, kQuality), 0);
    EXPECT_EQ(strip.error, KORVO_ENCODE_BAD_SIZE);
}

TEST(EncoderFailure, AFailedPrescanDropsTheTablesOfAnotherImage) {
    // A flat image needs few Huffman codes, so the tables made from it do not suit the busy image
    // below.
    Image flat(KORVO_PIXEL_GRAY8, 16, 16, Bytes(16 * 16));
    EncTableInfo tables = {.quality = kQuality};
    tables.tablesPresent = rav_get_scanning_huffman(&flat, kQuality, &tables);

    const Image busy(KORVO_PIXEL_GRAY8, 16, 16);
    Image optimised = with(busy, &RawInfo::optimise);
    Output output;
    {
        // Fails the very first allocation. The output block and the images exist already, so it
        // hits the encoder itself.
        const FailNth noMemory(Resource::Memory, 0);
        ASSERT_EQ(rav_enc_jpeg_to_buffer_ex(&optimised, &output.data, &output.size, &tables), 1);
    }
    // Without its own pre-scan the image must come out as if it had not asked for optimised
    // tables. The reference is encoded after the shortage has ended.
    EXPECT_EQ(output.bytes(), encode(busy));
}

TEST(EncoderFailure, EachMissingResourceGivesNothingOrTheWholeImage) {
    // Noise outgrows every first guess at a buffer's size. Gray has the fewest allocations for each strip.
    const Image colour(KORVO_PIXEL_I444, 4, 512, randomBytes(3 * 4 * 512));
    const Image gray(KORVO_PIXEL_GRAY8, 16, 512, randomBytes(16 * 512));
    const struct {
        Image image;
        bool parallel, toFile;
    } cases[] = {{with(colour, &RawInfo::optimise), false, false},
                 {with(colour, &RawInfo::progressive), false, false},
                 {with(colour, &RawInfo::progressive), false, true},
                 {with(gray, &RawInfo::optimise), true, false},
                 {gray, true, true}};
    const TempFile file;
    for (const auto& c : cases) {
        // A pre-scan that fails leaves the standard tables.
        RawInfo raw = c.image, withStandardTables = c.image;
        withStandardTables.optimise = 0;
        const Bytes expected = encode(raw, 100), fallback = encode(withStandardTables, 100);
        // Repeated with a different allocation or thread failing each time, so it has to start
        // from the same state on every run.
        const auto attempt = [&] {
            Output output;
            // The block's own allocation may be the one that fails. A second try keeps a real byte
            // behind the capacity of 1, so the encoder sees the same input as in other runs.
            if (!output.data) output.data = static_cast<uint8_t*>(std::malloc(1));
            raw.error = 0;
            output.result = c.toFile ? kFileEntries[c.parallel](&raw, file.path().c_str(), 100)
                                     : kMemoryEntries[c.parallel](&raw, &output.data, &output.size, 100);
            // Moving hands over the block, so it is freed once, after the check has read it.
            return output;
        };
        for (const Resource resource : {Resource::Memory, Resource::Threads}) {
            failEachInTurn(resource, attempt, [&](const Output& output, bool disturbed) {
                if (output.result) {
                    const Bytes jpeg = c.toFile ? file.read() : output.bytes();
                    // An undisturbed run must give the exact stream. A disturbed one may also give
                    // the stream with standard tables, but nothing in between.
                    EXPECT_TRUE(jpeg == expected || (disturbed && jpeg == fallback));
                } else {
                    // Only lack of memory may make an encode fail. Without threads the work still
                    // has to be completed.
                    EXPECT_TRUE(disturbed && resource == Resource::Memory);
                    EXPECT_TRUE(c.parallel || raw.error == KORVO_ENCODE_OUT_OF_MEMORY);
                }
            });
        }
    }
}

}  // namespace
}  // namespace korvo::test
