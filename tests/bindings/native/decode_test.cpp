/*
 * Compares the calls that decode whole pictures with the decoders beneath them and with
 * independent programs. WholeDecode runs for each kind of sample: beneath() calls the matching
 * decoder directly, and the tests then ask the front ends for the same bytes, by path and from
 * memory. The FrontEnd tests use inputs of their own, such as padded files, orientation tags,
 * unusable sources and cancels. A picture that a call allocates passes through adopt() with its
 * expected size, while one written to the caller's memory goes into a GuardedBuffer of the size
 * that the format and sides need.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "bindings/native/samples.h"
#include "foundation/pixel_format.h"
#include "support/failure_injection.h"
#include "support/jpeg.h"
#include "support/log_capture.h"

namespace korvo::test {
namespace {

class WholeDecode : public testing::TestWithParam<Sample> {
protected:
    // What the decoder beneath the front ends gives for that size.
    Bytes beneath(int width, int height, PixelFormat format, int sampleSize) const {
        TestSource source(bytes);
        const auto* chars = reinterpret_cast<const char*>(bytes.data());
        KvDecodeParam param = {.sampleSize = sampleSize};
        const auto decode = [&](uint8_t* out) {
            switch (GetParam().type) {
                case KORVO_IMAGE_JPEG:
                    return ZIRUDEROR_DecodeJPEG(source.open(format).get(), out, width, height);
                case KORVO_IMAGE_BMP:
                    return ZIRUDERORI_DecodeBMP(source.open(format).get(), out, width, height);
                case KORVO_IMAGE_GIF:
                    return ZIRUDERORI_DecodeGIF(source.open(format).get(), out, width, height);
                case KORVO_IMAGE_WBMP:
                    return ZIRUDERORI_DecodeWBMP(source.open(format).get(), out, width, height);
                case KORVO_IMAGE_PNG:
                    return decodeKPNG(chars, size, kpng_read_fn, out, width, height, sampleSize, format);
                // A DNG takes no sides, only the sample size in `param`, so the caller's width and
                // height must already agree with it; they size the buffer.
                default: return KDngDecodeBuffer2Buf(chars, size, out, 0, format, &param);
            }
        };
        // Sized by the format, so RGB565 gets a smaller buffer than RGBA, and a decoder that wrote
        // for the wrong format would run past it.
        const GuardedBuffer out(*pictureSize(format, width, height), 0);
        EXPECT_EQ(decode(out.data()), 1);
        return out.bytes();
    }

    // The order of these four matters: members are initialised as declared, and `size`, `file` and
    // `path` each draw on one above.
    const GuardedBuffer bytes{GetParam().file()};
    const int size = int(bytes.size());
    const TempFile file{bytes};
    const char* path = file.path().c_str();
};

TEST_P(WholeDecode, KvGivesTheDecodersBytesAtTheRoundedSize) {
    saveFuzzSeed("front_end", bytes);
    for (const PixelFormat format : {KORVO_PIXEL_RGBA8888, KORVO_PIXEL_RGB565}) {
        for (const int sampleSize : {1, 2, 3, 8, -3}) {
            // A sample size below 1 counts as 1, so -3 must give the full picture.
            const int divisor = std::max(sampleSize, 1);
            // Rounds to nearest: a side of 101 at sample size 2 gives 51, where the truncating
            // calls of the next test give 50.
            const Bytes expected = beneath(int(std::lround(double(kWidth) / divisor)),
                                           int(std::lround(double(kHeight) / divisor)), format, divisor);
            KvDecodeParam param = {.sampleSize = sampleSize, .colorFormat = int32_t(format)};
            EXPECT_TRUE(sameBytes(adopt(decodeFile(path, &param), expected.size()), expected)) << sampleSize;
            EXPECT_TRUE(
                sameBytes(adopt(decodeByteArray(bytes.data(), size, &param), expected.size()), expected))
                << sampleSize;
            // The block reports the unscaled sides whatever the sample size, and no active handle
            // is left in it once the decode is over.
            EXPECT_EQ(std::tuple(param.width, param.height, param.activeHandle),
                      std::tuple(kWidth, kHeight, nullptr));
        }
    }
}

// These calls write to the caller's buffer, with sides divided and rounded down. Korvo takes every
// sample kind but DNG, and Kjpg takes JPEG alone.
TEST_P(WholeDecode, KorvoGivesThemAtTheTruncatedSizeAndKjpgOnlyForJpeg) {
    const ImageTypeCode type = GetParam().type;
    for (const int sampleSize : {1, 3, 4}) {
        const int width = kWidth / sampleSize, height = kHeight / sampleSize;
        const auto fromFile = [&](auto* decode) {
            const GuardedBuffer out(width * height * 4, 0);
            // A refusal becomes empty bytes, so a kind that must be refused is tested by expecting
            // an empty picture.
            return decode(path, out.data(), 0, KORVO_PIXEL_RGBA8888, sampleSize) ? out.bytes() : Bytes();
        };
        const auto fromMemory = [&](auto* decode) {
            const GuardedBuffer out(width * height * 4, 0);
            return decode(bytes.data(), out.data(), size, KORVO_PIXEL_RGBA8888, sampleSize) ? out.bytes()
                                                                                            : Bytes();
        };
        // The picture at the sides rounded to nearest, but its last column or row where those round up.
        const int nearestWidth = int(std::lround(double(kWidth) / sampleSize));
        const int nearestHeight = int(std::lround(double(kHeight) / sampleSize));
        // A DNG gets a blank picture here, as its expected result is a refusal and this one is
        // never used.
        const Picture nearest = {
            nearestWidth, nearestHeight, 4,
            type == KORVO_IMAGE_DNG ? Bytes(size_t(nearestWidth) * nearestHeight * 4)
                                    : beneath(nearestWidth, nearestHeight, KORVO_PIXEL_RGBA8888, sampleSize)};
        // JPEG scales by its transforms, for each size on its own.
        const Bytes expected = type == KORVO_IMAGE_DNG ? Bytes()
                               : type == KORVO_IMAGE_JPEG
                                   ? beneath(width, height, KORVO_PIXEL_RGBA8888, sampleSize)
                                   : crop(nearest, 0, 0, width, height).pixels;
        EXPECT_TRUE(sameBytes(fromFile(KorvoDecodeFile), expected));
        EXPECT_TRUE(sameBytes(fromMemory(KorvoDecodeBuffer), expected));
        // For any kind but JPEG the expected bytes are empty, so the call must fail.
        EXPECT_TRUE(sameBytes(fromFile(KjpgDecodeFile), type == KORVO_IMAGE_JPEG ? expected : Bytes()));
        EXPECT_TRUE(sameBytes(fromMemory(KjpgDecodeBuffer), type == KORVO_IMAGE_JPEG ? expected : Bytes()));
    }
}

TEST_P(WholeDecode, ProbesAgreeAndFullSizeMatchesAnIndependentDecoder) {
    const ImageTypeCode type = GetParam().type;
    int width = 0, height = 0;
    EXPECT_EQ(KvParserImageCodec(path, 0, &width, &height), int(type));
    EXPECT_EQ(std::pair(width, height), std::pair(kWidth, kHeight));
    EXPECT_EQ(KvParserImageCodec(bytes.data(), size, &width, &height), int(type));
    EXPECT_EQ(KjpgGetImageInfoFromFile(path, 0, 0, &width, &height), type == KORVO_IMAGE_JPEG);
    DngMetaDataSummary summary{};
    EXPECT_EQ(KvParseMetadata(path, &summary), type == KORVO_IMAGE_DNG);
    // The comparison with an outside decoder and the bounds-only decode below run for the other
    // kinds only.
    if (type == KORVO_IMAGE_DNG) return;

    // GIF clears the lowest bit of red.
    EXPECT_TRUE(samePixels(wholeRgba(bytes), toRgba(fromPnm(run(GetParam().decoder, bytes))),
                           type == KORVO_IMAGE_GIF));
    // With boundsOnly a null picture is the expected answer, not a failure; the sides and the type
    // are read from the block.
    KvDecodeParam param = {.sampleSize = 1, .boundsOnly = 1};
    EXPECT_EQ(decodeFile(path, &param), nullptr);
    EXPECT_EQ(std::tuple(param.width, param.height, param.imageType), std::tuple(kWidth, kHeight, int(type)));
}

// The client checks itself and writes the pixels last, so a failed check leaves its output short
// and the comparison here fails too.
TEST_P(WholeDecode, APlainCProgramProbesDecodesCancelsAndEncodes) {
    std::string command = std::string(KORVO_C_CLIENT " ") + path;
    for (const int argument : {int(GetParam().type), kWidth, kHeight})
        command += " " + std::to_string(argument);
    EXPECT_TRUE(sameBytes(run(command), beneath(kWidth, kHeight, KORVO_PIXEL_RGBA8888, 1)));
}

// Each allocation, and then each thread start, is made to fail in turn. A decode may then give
// null or carry on without the resource, but it may never give a damaged picture.
TEST_P(WholeDecode, AFailedAllocationOrThreadGivesNullOrTheRightPicture) {
    const Bytes expected = wholeRgba(bytes).pixels;
    KvDecodeParam param = {.sampleSize = 1, .colorFormat = KORVO_PIXEL_RGBA8888};
    for (const Resource resource : {Resource::Memory, Resource::Threads}) {
        failEachInTurn(
            resource, [&] { return decodeFile(path, &param); },
            [&](void* picture, bool disturbed) {
                // Null passes only in a run where something was made to fail. In every other case
                // adopt() takes the picture over and its bytes must match.
                EXPECT_TRUE((disturbed && !picture) || adopt(picture, expected.size()) == expected);
            });
    }
}

INSTANTIATE_TEST_SUITE_P(FrontEnd, WholeDecode, testing::Values(kJpeg, kPng, kBmp, kGif, kWbmp, kDng),
                         SampleName());

// The formats need different amounts for each pixel: 4 bytes for BGRA, one and a half for NV21 and
// 3 for I444. The picture that decodeByteArray() allocates has to follow the format asked for.
TEST(FrontEnd, ANewPictureHoldsTheWholeOfAnyFormat) {
    const Bytes file = kJpeg.file();
    for (const PixelFormat format : {KORVO_PIXEL_BGRA8888, KORVO_PIXEL_NV21, KORVO_PIXEL_I444}) {
        KvDecodeParam param = {.sampleSize = 1, .colorFormat = int32_t(format)};
        const Bytes expected = *decodeWhole(file, kWidth, kHeight, format);
        EXPECT_TRUE(sameBytes(adopt(decodeByteArray(file.data(), int(file.size()), &param), expected.size()),
                              expected));
    }
}

TEST(FrontEnd, ALargeFileIsDecodedFromItsPath) {
    for (const Sample& sample : {kJpeg, kPng}) {
        Bytes file = sample.file();
        const Picture expected = wholeRgba(file);
        // Pads the file to 20 MiB, 20971520 bytes, behind the end of the image, which the decoders
        // must ignore.
        file.resize(20 << 20);
        const TempFile padded(file);
        const GuardedBuffer out(expected.pixels.size());
        // Read after the test's own buffers are in place, so that the difference counts the decode
        // alone. Staying below the file's size shows that the file was not copied whole into
        // allocated memory.
        const size_t before = bytesRequested();
        ASSERT_EQ(KorvoDecodeFile(padded.path().c_str(), out.data(), 0, KORVO_PIXEL_RGBA8888, 1), 1);
        EXPECT_LT(bytesRequested() - before, file.size());
        EXPECT_TRUE(samePixels(out, expected));
    }
}

TEST(FrontEnd, Orientations3And6And8ComeOutUpright) {
    const Bytes plain = kJpeg.file();
    const Picture whole = wholeRgba(plain);
    for (const int orientation : {3, 6, 8, 5}) {
        const Bytes file = run("exiftool -n -Orientation=" + std::to_string(orientation) + " -", plain);
        // The turn is worked out from the plain picture, so the test does not lean on the
        // decoder's own handling of the tag. Orientation 5 must likewise match what upright()
        // makes of it.
        const Picture expected = upright(whole, orientation);
        const GuardedBuffer out(expected.pixels.size());
        KjpgDecodeOpt opt = {KORVO_OPTION_EXIF_ORIENTATION};
        ASSERT_EQ(
            KorvoDecodeBufferOpt(file.data(), out.data(), int(file.size()), KORVO_PIXEL_RGBA8888, 1, &opt),
            1);
        // The options report the sides after the turn, which a caller needs to read the buffer
        // when they are swapped.
        EXPECT_EQ(std::pair(opt.width, opt.height), std::pair(expected.width, expected.height));
        EXPECT_TRUE(samePixels(out, expected)) << orientation;
    }
}

// Real photographs from $KORVO_CORPUS stand as their orientation tag says, from a path and from memory.
TEST(FrontEnd, CorpusPhotographsComeOutUpright) {
    for (const std::string& path : corpusFiles("jpeg")) {
        SCOPED_TRACE(path);
        const Bytes file = readFile(path);
        // exiftool prints the bare number; a photograph without the tag prints nothing, which
        // becomes 0.
        const int orientation = std::atoi(toText(run("exiftool -n -s3 -Orientation -", file)).c_str());
        if (!uprightTurn(orientation)) continue;
        const Picture expected = upright(wholeRgba(file), orientation);
        const GuardedBuffer fromPath(expected.pixels.size()), fromMemory(expected.pixels.size());
        // The second block is copied before either decode writes its sides into the first.
        KjpgDecodeOpt pathOpt = {KORVO_OPTION_EXIF_ORIENTATION}, memoryOpt = pathOpt;
        ASSERT_EQ(KorvoDecodeFileOpt(path.c_str(), fromPath.data(), 0, KORVO_PIXEL_RGBA8888, 1, &pathOpt), 1);
        ASSERT_EQ(KjpgDecodeBufferOpt(file.data(), fromMemory.data(), int(file.size()), KORVO_PIXEL_RGBA8888,
                                      1, &memoryOpt),
                  1);
        for (const KjpgDecodeOpt& opt : {pathOpt, memoryOpt})
            EXPECT_EQ(std::pair(opt.width, opt.height), std::pair(expected.width, expected.height));
        EXPECT_TRUE(samePixels(fromPath, expected));
        EXPECT_TRUE(samePixels(fromMemory, expected));
    }
}

TEST(FrontEnd, UnusableSourcesFailWithTheirLogLines) {
    const TempFile empty, text(toBytes("neither a picture nor a raw file"));
    uint8_t out[4];
    KvDecodeParam param = {.sampleSize = 1};
    KjpgDecodeOpt opt{};
    // Each call is turned into a bool, so a null picture and a result of 0 both count as the
    // failure that is expected. The numbers in brackets are part of the logged text, and changing
    // them in the library breaks these cases.
    const std::pair<std::function<bool()>, const char*> cases[] = {
        {[&] { return KvDecodeImage(nullptr, out, 1, 0, &param); }, "[KvDecodeImage:106]"},
        {[&] { return KvDecodeImage(text.path().c_str(), out, 0, 0, &param); }, "[KvDecodeImage:225]"},
        {[&] { return KvDecodeImage(empty.path().c_str(), out, 0, 0, &param); }, "Illegal file open"},
        {[&] { return KorvoGetFileSize("/"); }, "Illegal file open"},
        {[&] { return KjpgDecodeFileOpt("/no/such/file", out, 0, 0, 1, &opt); }, "[KjpgDecodeFileOpt:326]"},
        {[&] { return KorvoDecodeBuffer(out, out, -1, 0, 1); }, "[KorvoDecodeBuffer:554]"},
        {[&] { return decodeFile("/no/such/file", &param); }, "[KorvoGetImageInfoFromFile:121]"},
        {[&] { return decodeByteArray(out, 0, &param); }, "[KorvoGetImageInfoFromBuffer:85]"},
        {[&] { return decodeJPEG(out, 4, out, 1, 1, KORVO_PIXEL_RGB888); },
         "decodeJPEG not support type : 1"},
    };
    for (const auto& [call, line] : cases) {
        // A capture for each case, so that a line logged by an earlier call cannot satisfy a later
        // one.
        const LogCapture log;
        EXPECT_FALSE(call()) << line;
        EXPECT_TRUE(log.contains(line)) << line;
    }
}

TEST(FrontEnd, CancellingAtAnyMomentGivesNullOrTheExactPicture) {
    const Picture scene = samplePicture(640, 600);
    // A JPEG and a DNG, the two kinds whose whole decode a cancel can stop.
    for (const Bytes& file : {codeJpeg(scene), DngFile{.raw = photograph(scene)}.write()}) {
        const Bytes expected = wholeRgba(file).pixels;
        KvDecodeParam param = {.sampleSize = 1, .colorFormat = KORVO_PIXEL_RGBA8888};
        // Declared after `param`, so it is stopped and joined before the block it cancels through
        // goes away.
        const std::jthread canceller([&](const std::stop_token& stop) {
            while (!stop.stop_requested()) {
                decodeCancel(&param);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        int cancelled = 0;
        // Ends early once five decodes have been cancelled; a cancel depends on timing, so up to
        // 2000 attempts are allowed.
        for (int attempt = 0; attempt < 2000 && cancelled < 5; ++attempt) {
            const Bytes picture =
                adopt(decodeByteArray(file.data(), int(file.size()), &param), expected.size());
            cancelled += picture.empty();
            ASSERT_TRUE(picture.empty() || picture == expected);
        }
        // Without at least one cancelled decode the loop would have shown only that undisturbed
        // decodes are exact.
        EXPECT_GT(cancelled, 0);
    }
}

}  // namespace
}  // namespace korvo::test
