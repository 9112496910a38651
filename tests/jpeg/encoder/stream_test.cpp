// The streams that whole-image encodes give: their structure, and their agreement with each other and with
// tools.
#include <zlib.h>

#include "encoding.h"
#include "foundation/jpeg_markers.h"
#include "support/failure_injection.h"

namespace korvo::test {
namespace {

using namespace marker;

TEST(EncodedStream, HasAFixedBaselineHeader) {
    const Bytes gray = encode(Image(KORVO_PIXEL_GRAY8, 16, 16));
    // The image is 2 MCUs wide and 2 high, and the single restart marker stands between its two
    // rows.
    EXPECT_EQ(markersOf(gray), (Bytes{kSoi, kApp0, kDqt, kSof0, kDht, kDht, kDri, kSos, kRst0, kEoi}));
    EXPECT_EQ(payloadsOf(gray, kApp0).at(0), (Bytes{'J', 'F', 'I', 'F', 0, 1, 1, 2, 0, 59, 0, 59, 0, 0}));
    // Sample precision, height, width and component count come first, then the one component with
    // its id, its sampling factors of 1 by 1 and table 0.
    EXPECT_EQ(payloadsOf(gray, kSof0).at(0), (Bytes{8, 0, 16, 0, 16, 1, 1, 0x11, 0}));

    // The widths are 3, 4, 5 and 8 MCUs of 16 samples. Up to five, an interval is a whole MCU row,
    // while the row of eight is split into two intervals of four.
    for (const auto& [width, interval] : {std::pair{48, 3}, {64, 4}, {80, 5}, {128, 4}}) {
        const Bytes colour = encode(Image(KORVO_PIXEL_I420, width, 16));
        EXPECT_EQ(payloadsOf(colour, kDri).at(0), (Bytes{0, uint8_t(interval)}));
    }
}

TEST(EncodedStream, HasTheStandardTablesAndTheFidelityOfCjpeg) {
    const Picture picture = samplePicture(203, 117);
    const Image image(KORVO_PIXEL_RGBA8888, picture.width, picture.height, toRgba(picture).pixels);
    // At quality 1 the scaled table entries would pass 255, which 8-bit tables cannot hold, so
    // cjpeg is run with its baseline switch to cap them as well.
    for (const int quality : {1, 25, 50, 90, 100}) {
        const Bytes ours = encode(image, quality);
        const Bytes theirs =
            run("cjpeg -baseline -dct int -quality " + std::to_string(quality), toPnm(picture));
        for (const uint8_t code : {kDqt, kSof0, kDht, kSos})
            EXPECT_EQ(payloadsOf(ours, code), payloadsOf(theirs, code));
        // The headers must be identical, but the samples may be rounded differently on the way
        // from RGB, so the pictures are compared only by their distance from the source.
        EXPECT_NEAR(psnr(decode(ours).pixels, picture.pixels), psnr(decode(theirs).pixels, picture.pixels),
                    0.1);
    }
}

TEST(EncodedStream, IsTheSameForEveryDestinationAndThreadCount) {
    // The widths meet both rules for the restart interval.
    for (const auto& [width, height] : {std::pair{9, 511}, {64, 512}, {19, 577}, {7, 1000}}) {
        for (const int format : kAllFormats) {
            SCOPED_TRACE(testing::Message() << "format " << format << ", height " << height);
            const Image image(format, width, height);
            const Bytes plain = encode(image);
            // Starting a tool is slow under emulation, so it reads just one even and one odd size.
            if (height == 512 || height == 577) {
                EXPECT_EQ(decode(plain).height, height);
            }
            for (const auto other :
                 {encodeToFile, encodeToCallback, encodeInParallel, encodeToFileInParallel}) {
                EXPECT_TRUE(sameBytes(other(image, kQuality), plain));
            }

            const Image optimised = with(image, &RawInfo::optimise);
            const Bytes fitted = encode(optimised);
            EXPECT_LT(fitted.size(), plain.size());
            // For the two semi-planar formats, the parallel entries ignore the optimise flag once
            // the image is tall enough for threads, so the plain bytes are expected. Below 512
            // rows they fit the tables as the plain entry does.
            const bool keepsStandardTables =
                height >= 512 && (format == KORVO_PIXEL_NV21 || format == KORVO_PIXEL_NV12);
            EXPECT_TRUE(sameBytes(encodeInParallel(optimised), keepsStandardTables ? plain : fitted));
            EXPECT_TRUE(sameBytes(encodeToFileInParallel(optimised), keepsStandardTables ? plain : fitted));
        }
    }
}

TEST(EncodedStream, UsesThreadsFrom512BaselineRows) {
    // Counts the threads as a difference, so those started by earlier tests drop out.
    const auto threadsFor = [](auto encoder, const Image& image) {
        const size_t before = threadsStarted();
        encoder(image, kQuality);
        return threadsStarted() - before;
    };
    const Image tall(KORVO_PIXEL_I420, 16, 512);
    EXPECT_EQ(threadsFor(encodeInParallel, Image(KORVO_PIXEL_I420, 16, 511)), 0u);
    EXPECT_EQ(threadsFor(encodeInParallel, with(tall, &RawInfo::progressive)), 0u);
    EXPECT_EQ(threadsFor(encodeInParallel, tall), 6u);
    // Fitting the tables starts four threads more than the six of a plain encode.
    EXPECT_EQ(threadsFor(encodeToFileInParallel, with(tall, &RawInfo::optimise)), 4u + 6u);
}

// jpegtran recodes our baseline coefficients by the same standard procedures, so even the bytes must agree.
void expectRecodingsToMatch(const Image& image, int quality) {
    SCOPED_TRACE(testing::Message() << "format " << image.format << ", width " << image.width << ", quality "
                                    << quality);
    const Bytes baseline = encode(image, quality);
    // The interval is stored high byte first and is passed on with the suffix B, which makes
    // jpegtran count in MCUs and not in rows. An interval of {0, 4} becomes "-restart 4B".
    const Bytes interval = payloadsOf(baseline, kDri).at(0);
    const std::string restarts = " -restart " + std::to_string(interval[0] << 8 | interval[1]) + "B";
    const auto expectSame = [&](const Bytes& ours, const std::string& options) {
        // The comparison starts at the quantisation tables, so the segments before them may
        // differ.
        EXPECT_TRUE(sameBytes(fromMarker(ours, kDqt), fromMarker(run("jpegtran " + options, baseline), kDqt)))
            << options;
    };
    expectSame(baseline, restarts);
    expectSame(encode(with(image, &RawInfo::optimise), quality), "-optimize" + restarts);
    // No restart option is given here, so a progressive stream must come without restart markers.
    expectSame(encodeToFile(with(image, &RawInfo::progressive), quality), "-progressive");
}

TEST(EncodedStream, MatchesJpegtranInEveryCoding) {
    for (const int format :
         {KORVO_PIXEL_GRAY8, KORVO_PIXEL_I420, KORVO_PIXEL_I422, KORVO_PIXEL_I440, KORVO_PIXEL_I444}) {
        // A single pixel leaves one MCU that is nearly all padding, 113 by 87 ends in partial
        // blocks on both sides, and 128 by 64 fills its MCUs exactly.
        expectRecodingsToMatch(Image(format, 1, 1), kQuality);
        expectRecodingsToMatch(Image(format, 113, 87), 97);
        expectRecodingsToMatch(Image(format, 128, 64), 40);
    }
}

// Each image drives the entropy coder to a limit. The flat one has 1456 / 8 = 182 blocks a side,
// so 33124 blocks without AC values, while an end-of-band run can count no more than 32767 and has
// to be split.
TEST(EncodedStream, MatchesJpegtranAtTheExtremes) {
    Bytes noise = randomBytes(3 * 160 * 160);
    expectRecodingsToMatch(Image(KORVO_PIXEL_I444, 160, 160, noise), 100);
    expectRecodingsToMatch(Image(KORVO_PIXEL_I444, 160, 160, noise), 12);  // long runs between coefficients
    // The lowest bit picks black or white, so neighbouring samples differ by the full range and
    // the coefficients grow as large as noise can make them.
    for (uint8_t& sample : noise) sample = sample & 1 ? 255 : 0;
    expectRecodingsToMatch(Image(KORVO_PIXEL_I444, 160, 160, noise), 100);

    // More blocks than one end-of-band run can span.
    expectRecodingsToMatch(Image(KORVO_PIXEL_GRAY8, 1456, 1456, Bytes(1456 * 1456, 77)), kQuality);

    // Large coefficients only, so that correction bits pile up behind an end-of-band run.
    Bytes stripes(400 * 400);
    // The width of 400 is a multiple of 8, so the stripes fall alike in every block: four black
    // columns, then four white ones. All variation is horizontal, which leaves only the first row
    // of coefficients in use.
    for (size_t i = 0; i < stripes.size(); ++i) stripes[i] = i % 8 < 4 ? 0 : 255;
    expectRecodingsToMatch(Image(KORVO_PIXEL_GRAY8, 400, 400, stripes), 100);
}

TEST(EncodedStream, IsTheSameOnEveryArchitecture) {
    uLong checksum = 0;
    for (const int format : kAllFormats) {
        const Image image(format, 75, 53, randomBytes(75 * 53 * 4));
        saveFuzzSeed("jpeg_encode", randomBytes(300, format));
        for (const Bytes& jpeg : {encode(image, 100), encode(with(image, &RawInfo::progressive), 60)}) {
            // The checksum runs on from stream to stream, so the order of formats and qualities is
            // part of the expected value, and a change to any one stream changes it.
            checksum = crc32(checksum, jpeg.data(), jpeg.size());
        }
    }
    EXPECT_EQ(checksum, 2735386283u);  // as x86-64 gives it
}

TEST(EncodedStream, BringsQualityIntoRange) {
    // With 512 rows the image is tall enough for the parallel entry to use its threads.
    const Image image(KORVO_PIXEL_GRAY8, 8, 512);
    EXPECT_EQ(encode(image, 0), encode(image, 1));
    EXPECT_EQ(encode(image, -5), encode(image, 1));
    EXPECT_EQ(encodeToFile(image, 101), encode(image, 100));
    EXPECT_EQ(encodeInParallel(image, 0), encode(image, 1));
    // The entries differ here: the parallel one turns -5 into 100, the plain one into 1. Both take
    // 0 to 1.
    EXPECT_EQ(encodeInParallel(image, -5), encode(image, 100));
}

TEST(EncodedStream, IsBaselineFromTheBaselineOnlyEntries) {
    const Image image(KORVO_PIXEL_RGB888, 40, 30);
    Image progressive = with(image, &RawInfo::progressive);
    const Bytes baseline = encode(image);
    EXPECT_EQ(encodeToCallback(progressive), baseline);

    Output output(0);
    EncDestRequest request = {KORVO_DEST_MEMORY, nullptr, output.data, 0};
    EXPECT_EQ(rav_enc_jpeg_to_buffer_full_buffer(&progressive, &request, kQuality), 1);
    // The entry may have put another buffer in the request, so the pointer is taken back from
    // there, and capacity now holds the length of the stream.
    output.data = request.buffer;
    output.size = request.capacity;
    EXPECT_EQ(output.bytes(), baseline);

    const TempFile file;
    EXPECT_EQ(rav_enc_jpeg_to_file_full_buffer(&progressive, std::fopen(file.path().c_str(), "wb"), kQuality),
              1);
    EXPECT_EQ(file.read(), baseline);
}

TEST(EncodedStream, NeedsLittleMemoryEvenAtTheGreatestWidth) {
    Image image(KORVO_PIXEL_RGBA8888, KORVO_ENCODE_MAX_SIDE, 33, Bytes(KORVO_ENCODE_MAX_SIDE * 33 * 4, 90));
    const TempFile file;
    // Measured after the image has been built, so its own pixels do not count against the limit of
    // 2 MiB. They take several times that, so the encoder cannot pass by copying its input.
    const size_t before = bytesRequested();
    ASSERT_EQ(ZIRUDEROR_EncodeJpegToFile(&image, file.path().c_str(), kQuality), 1);
    EXPECT_LT(bytesRequested() - before, 2u << 20);
    // Scaling by 1/8 rounds up, so 6250 stands for a width between 49993 and 50000.
    EXPECT_EQ(decode(file.read(), "-scale 1/8").width, 6250);
}

}  // namespace
}  // namespace korvo::test
