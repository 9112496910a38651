// Bad arguments, full disks and missing resources give 0 and the right error, never a damaged file.
#include "encoding.h"
#include "foundation/owning.h"
#include "support/failure_injection.h"
#include "support/log_capture.h"

namespace korvo::test {
namespace {

constexpr decltype(&ZIRUDEROR_EncodeJpegToFile) kFileEntries[] = {ZIRUDEROR_EncodeJpegToFile,
                                                                  ZIRUDEROR_PEncodeJpegToFile};
constexpr decltype(&ZIRUDEROR_EncodeJpegToBuffer) kMemoryEntries[] = {ZIRUDEROR_EncodeJpegToBuffer,
                                                                      ZIRUDEROR_PEncodeJpegToBuffer};

int takeCodecError() { return std::exchange(debug_DravCodecError, 0); }

TEST(RawInfo, IsCreatedWithRoomForItsFormat) {
    using RawPtr = Owned<RawInfo, ZIRUDEROR_DestroyRawInfo>;
    for (const auto& [format, size] : {std::pair<int, size_t>{KORVO_PIXEL_I420, 17},
                                       {KORVO_PIXEL_I422, 21},
                                       {KORVO_PIXEL_I440, 21},
                                       {KORVO_PIXEL_YUYV, 24},
                                       {KORVO_PIXEL_NV21, 17},
                                       {KORVO_PIXEL_ARGB8888, 36},
                                       {6, 27}}) {
        const size_t before = bytesRequested();
        const RawPtr raw(ZIRUDEROR_CreateRawInfo(3, 3, format));
        EXPECT_EQ(bytesRequested() - before, sizeof(RawInfo) + size) << format;
        EXPECT_EQ(Bytes(raw->pixels, raw->pixels + size), Bytes(size));
        EXPECT_EQ(raw->format, format);
    }

    takeCodecError();
    EXPECT_EQ(RawPtr(ZIRUDEROR_CreateRawInfo(100, 100, 16))->format, KORVO_PIXEL_RGB565);
    EXPECT_EQ(takeCodecError(), KORVO_CODEC_ERROR_FORMAT);
    EXPECT_EQ(ZIRUDEROR_CreateRawInfo(0, 10, KORVO_PIXEL_RGB888), nullptr);
    EXPECT_EQ(takeCodecError(), KORVO_CODEC_ERROR_SIZE);
    EXPECT_EQ(ZIRUDEROR_CreateRawInfo(50001, 10, KORVO_PIXEL_RGB888), nullptr);
    EXPECT_EQ(takeCodecError(), 0);
    failEachInTurn(
        Resource::Memory, [] { return RawPtr(ZIRUDEROR_CreateRawInfo(3, 3, KORVO_PIXEL_I420)); },
        [](const RawPtr& raw, bool disturbed) { EXPECT_EQ(raw == nullptr, disturbed); });
}

TEST(EncoderFailure, MissingArgumentsAndPlanesAreRefused) {
    uint8_t plane[1];
    RawInfo incomplete[] = {
        {.width = 8, .height = 600, .format = KORVO_PIXEL_RGBA8888},
        {.width = 8, .height = 600, .format = KORVO_PIXEL_YUYV, .planes = {plane, plane, plane}},
        {.width = 8, .height = 8, .format = KORVO_PIXEL_I420, .planes = {plane, plane}},
        {.width = 8, .height = 8, .format = KORVO_PIXEL_NV21, .planes = {plane}},
    };
    Image image(KORVO_PIXEL_GRAY8, 8, 8);
    const TempFile file;
    Output output;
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

        int negative = -1;
        EXPECT_EQ(entry(&image, &output.data, &negative, kQuality), 0);
        EXPECT_EQ(std::exchange(image.error, 0), KORVO_ENCODE_NEGATIVE_CAPACITY);
    }
}

TEST(EncoderFailure, BadSizesAndFormatsAreReported) {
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
        const Image image = with(Image(c.format, c.width, c.height, Bytes(2400)), &RawInfo::optimise);
        const LogCapture log;
        for (const bool parallel : {false, true}) {
            RawInfo toMemory = image, toFile = image;
            Output output;
            EXPECT_EQ(kMemoryEntries[parallel](&toMemory, &output.data, &output.size, kQuality), 0);
            EXPECT_EQ(kFileEntries[parallel](&toFile, TempFile().path().c_str(), kQuality), 0);
            EXPECT_EQ(toMemory.error, parallel ? c.parallelError : c.error);
            EXPECT_EQ(toFile.error, toMemory.error);
            EXPECT_TRUE(parallel || (output.data == nullptr && output.size == 0));
        }
        EXPECT_TRUE(log.contains(c.message));
    }
}

TEST(EncoderFailure, AFileThatCannotBeWrittenIsReported) {
    // The small image fails only when the file is flushed.
    const Image small(KORVO_PIXEL_GRAY8, 8, 512, Bytes(8 * 512)), large(KORVO_PIXEL_I444, 200, 512);
    for (const char* path : {"/dev/full", "/no/such/folder/out.jpg"}) {
        for (const auto entry : kFileEntries) {
            for (Image image : {small, large, with(large, &RawInfo::progressive)}) {
                EXPECT_EQ(entry(&image, path, 100), 0);
                EXPECT_EQ(image.error, KORVO_ENCODE_FILE_ERROR);
            }
        }
    }
}

TEST(EncoderFailure, ANullBlockHasNoCapacity) {
    for (const int height : {20, 600}) {
        Image image(KORVO_PIXEL_RGB565, 20, height);
        uint8_t* block = nullptr;
        int size = 1 << 20;
        ASSERT_EQ(ZIRUDEROR_PEncodeJpegToBuffer(&image, &block, &size, kQuality), 1);
        EXPECT_EQ(Bytes(block, block + size), encode(image));
        std::free(block);
    }
}

TEST(EncoderFailure, EachMissingResourceGivesNothingOrTheWholeImage) {
    // Noise outgrows every first guess at a buffer's size.
    const Image plain(KORVO_PIXEL_I444, 4, 512, randomBytes(3 * 4 * 512));
    const TempFile file;
    for (Image image : {plain, with(plain, &RawInfo::optimise), with(plain, &RawInfo::progressive)}) {
        // A pre-scan that fails leaves the standard tables.
        const Bytes expected = encode(image, 100), fallback = encode(plain, 100);
        const auto isWhole = [&](const Bytes& jpeg) {
            return jpeg == expected || (image.optimise && jpeg == fallback);
        };
        for (const Resource resource : {Resource::Memory, Resource::Threads}) {
            for (const bool parallel : {false, true}) {
                const auto check = [&](int result, bool disturbed, const Bytes& jpeg) {
                    EXPECT_TRUE(result ? isWhole(jpeg) : disturbed && resource == Resource::Memory);
                    EXPECT_TRUE(result || parallel || image.error == KORVO_ENCODE_OUT_OF_MEMORY);
                    image.error = 0;
                };
                const auto toMemory = [&] {
                    Output output;
                    if (!output.data) output.data = static_cast<uint8_t*>(std::malloc(1));
                    output.result = kMemoryEntries[parallel](&image, &output.data, &output.size, 100);
                    return output;
                };
                failEachInTurn(resource, toMemory, [&](const Output& output, bool disturbed) {
                    check(output.result, disturbed, output.bytes());
                });
                failEachInTurn(
                    resource, [&] { return kFileEntries[parallel](&image, file.path().c_str(), 100); },
                    [&](int result, bool disturbed) { check(result, disturbed, file.read()); });
            }
        }
    }
}

}  // namespace
}  // namespace korvo::test
