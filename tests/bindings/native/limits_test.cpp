// The library at the edges of what it accepts: extreme sizes, and many callers at once.
#include <gtest/gtest.h>

#include <thread>

#include "bindings/native/samples.h"
#include "support/jpeg.h"

namespace korvo::test {
namespace {

// RGBA8888, of a file opened for regions; empty on failure.
Bytes tileOf(Bytes& file, int x, int y, int width, int height) {
    // The same block serves both the opening of the handle and the region call.
    KvDecodeParam param = {.sampleSize = 1, .colorFormat = KORVO_PIXEL_RGBA8888};
    const Owned<KvRegionHandle, recycle> handle(newInstanceByteArray(file.data(), int(file.size()), &param));
    // decodeRegion takes left, right, top, bottom, so the width and height become far edges. The
    // byte count is widened before multiplying, to stay out of int overflow.
    return adopt(decodeRegion(handle.get(), x, x + width, y, y + height, &param), size_t(width) * height * 4);
}

TEST(Limits, TheShortestAndLongestSidesDecode) {
    for (const auto& [width, height] :
         {std::pair<int, int>(1, 1), {KORVO_MAX_SIDE, 1}, {1, KORVO_MAX_SIDE}}) {
        const Bytes scene = toPnm(samplePicture(width, height));
        for (const Sample& sample : {kJpeg, kPng, kBmp, kGif}) {  // wbmptopbm cannot read such sizes
            SCOPED_TRACE(testing::Message() << sample.name << ", " << width << " x " << height);
            Bytes file = run(sample.encoder, scene);
            const Picture expected =
                toRgba(fromPnm(run(std::string(sample.decoder) + " | ppmtoppm | pamdepth 255", file)));
            const Picture whole = wholeRgba(file);
            // A mismatch ends the test here, so the corner below is compared only with a whole
            // picture that agreed with the tools.
            ASSERT_TRUE(samePixels(whole, expected, sample.type == KORVO_IMAGE_GIF));
            // The last pixel alone, read through the region path: for 1 x 1 it is the entire
            // picture at (0, 0).
            EXPECT_TRUE(samePixels(tileOf(file, width - 1, height - 1, 1, 1),
                                   crop(whole, width - 1, height - 1, 1, 1)));
        }
    }
}

TEST(Limits, TheFarCornerOfTheLargestJpegDecodes) {
    constexpr int kRows = KORVO_MAX_PIXELS / KORVO_MAX_SIDE;
    const Picture corner = samplePicture(32, 12, 1);  // begins on a block boundary
    // The padding makes 29968 + 32 = 30000 columns and 7488 + 12 = 7500 rows. These literals must
    // change along with the limits, or the tile below misses the corner. Both offsets are
    // multiples of 16.
    Bytes file = run("pnmpad -left 29968 -top 7488 | cjpeg", toPnm(corner));
    EXPECT_TRUE(samePixels(tileOf(file, KORVO_MAX_SIDE - 32, kRows - 12, 32, 12),
                           referenceDecode(run("cjpeg", toPnm(corner)))));
}

TEST(Limits, EightThreadsDecodeDifferentImagesAtOnce) {
    std::vector<Bytes> files = {sampleJpeg(640, 600), sampleJpeg(200, 150, "-progressive")};
    // Two files above and six here make the eight, one thread to each.
    for (const Sample& sample : {kJpeg, kPng, kBmp, kGif, kWbmp, kDng}) files.push_back(sample.file());

    // The threads come first, so that they also race for whatever is built on first use.
    std::vector<std::vector<Picture>> results(files.size());
    {
        // A jthread joins when destroyed, so the end of this block waits for every thread before
        // the results are read.
        std::vector<std::jthread> threads;
        for (size_t i = 0; i < files.size(); ++i) {
            // The index is copied because the loop goes on changing it; thread i appends only to
            // results[i], and the outer vector never grows.
            threads.emplace_back([&, i] {
                for (int round = 0; round < 3; ++round) {
                    results[i].push_back(wholeRgba(files[i]));
                    EXPECT_TRUE(
                        samePixels(tileOf(files[i], 16, 16, 40, 30), crop(results[i].back(), 16, 16, 40, 30)))
                        << i;
                }
            });
        }
    }
    // Decoded again on this thread alone, as the reference for the three rounds of each file.
    for (size_t i = 0; i < files.size(); ++i) {
        for (const Picture& picture : results[i]) EXPECT_TRUE(samePixels(picture, wholeRgba(files[i]))) << i;
    }
}

}  // namespace
}  // namespace korvo::test
