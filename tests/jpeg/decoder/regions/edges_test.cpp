// Along the bottom and right edges of a reduced image, where the last MCU row or column is partial, a region
// and a picture rounded down are still crops of the whole reduced picture.
#include "foundation/geometry.h"
#include "support/jpeg.h"

namespace korvo::test {
namespace {

int nearest(int side, int step) { return (2 * side + step) / (2 * step); }

Picture decodedPicture(const Decoded& pixels, int width, int height) {
    return pixels ? Picture{width, height, 4, *pixels} : Picture{};
}

Picture regionOf(DecInfo& info, Size reduced, Rect rect, int step) {
    return decodedPicture(decodeInto(KORVO_PIXEL_RGBA8888, rect.width, rect.height,
                                     [&](uint8_t* output) {
                                         return ZIRUDEROR_DecodeRegion(&info, output, reduced.width,
                                                                       reduced.height, rect.x, rect.y,
                                                                       rect.width, rect.height, step);
                                     }),
                          rect.width, rect.height);
}

// The reduced picture, its last two MCU rows and columns, and its corner.
std::vector<Rect> edgeRectangles(Size reduced, int mcuSide) {
    const int band = std::min(2 * mcuSide, reduced.height), column = std::min(2 * mcuSide, reduced.width);
    return {{0, 0, reduced.width, reduced.height},
            {0, reduced.height - band, reduced.width, band},
            {reduced.width - column, 0, column, reduced.height},
            {reduced.width - 3, reduced.height - 3, 3, 3}};
}

struct EdgeCase {
    const char* coding;
    int width, height;
    int mcuSide;  // in image pixels
};

// Rounded down, each side is a whole number of MCUs at 1/2, 1/4 and 1/8, though the image's is not; or it
// ends inside the last MCU; or the image has a last MCU of one pixel. Progressive images that are whole
// numbers of MCUs take other transforms than those that are not.
constexpr EdgeCase kEdgeCases[] = {
    {"", 517, 100, 16},
    {"", 513, 97, 16},
    {"", 527, 111, 16},
    {"-sample 2x1", 513, 97, 16},
    {"-sample 2x1", 527, 105, 16},
    {"-sample 1x1 -restart 2", 513, 97, 8},
    {"-sample 1x2", 519, 97, 16},
    {"-grayscale", 517, 100, 8},
    {"-rgb", 513, 97, 8},
    {"-progressive", 513, 97, 16},
    {"-progressive", 512, 96, 16},
    {"-progressive -sample 2x1", 527, 111, 16},
    {"-progressive -sample 1x1", 520, 104, 8},
    {"-progressive -grayscale", 517, 100, 8},
};

TEST(RegionEdges, AreCropsOfTheWholeReducedPicture) {
    for (const auto& [coding, width, height, mcuSide] : kEdgeCases) {
        const Bytes file = sampleJpeg(width, height, coding);
        for (const int step : {2, 4, 8}) {
            SCOPED_TRACE(std::string(coding) + " " + std::to_string(width) + "x" + std::to_string(height) +
                         " 1/" + std::to_string(step));
            const Size rounded{nearest(width, step), nearest(height, step)};
            const Size reduced{width / step, height / step};
            const Picture whole = decodedPicture(decodeWhole(file, rounded.width, rounded.height),
                                                 rounded.width, rounded.height);
            ASSERT_EQ(whole.width, rounded.width);

            // A picture rounded down is trimmed from the same transforms.
            EXPECT_TRUE(samePixels(decodedPicture(decodeWhole(file, reduced.width, reduced.height),
                                                  reduced.width, reduced.height),
                                   crop(whole, 0, 0, reduced.width, reduced.height)));

            TestSource source(file);
            const DecInfoPtr plain = source.open();
            const JpegHandle indexed = openIndexed(source);
            ASSERT_TRUE(indexed);
            // Given the sides rounded to nearest, a region reaches the last column and row; given them
            // rounded down, it leaves those unwritten.
            const Rect all{0, 0, rounded.width, rounded.height};
            for (DecInfo* info : {plain.get(), indexed.get()}) {
                EXPECT_TRUE(samePixels(regionOf(*info, rounded, all, step), whole))
                    << "rounded" << (info == plain.get() ? "" : " from the index");
            }
            Picture beyond = whole;
            for (int y = 0; y < whole.height; ++y) {
                for (int x = reduced.width; x < whole.width; ++x) std::fill_n(beyond.at(x, y), 4, kUnwritten);
            }
            for (int y = reduced.height; y < whole.height; ++y) {
                std::fill_n(beyond.at(0, y), 4 * whole.width, kUnwritten);
            }
            EXPECT_TRUE(samePixels(regionOf(*plain, reduced, all, step), beyond)) << "beyond";
            for (const Rect& rect : edgeRectangles(reduced, mcuSide / step)) {
                const Picture expected = crop(whole, rect.x, rect.y, rect.width, rect.height);
                for (DecInfo* info : {plain.get(), indexed.get()}) {
                    EXPECT_TRUE(samePixels(regionOf(*info, reduced, rect, step), expected))
                        << rect.width << "x" << rect.height << "+" << rect.x << "+" << rect.y
                        << (info == plain.get() ? "" : " from the index");
                }
            }
        }
    }
}

// Below 1/8 the row decoders merge the DC values of pairs of MCUs, and pairs of iMCU rows, and the last of
// each may have no partner. A whole decode samples YCbCr pictures under 100 pixels rather than filtering
// them, so these stay above that.
TEST(RegionEdges, BelowOneEighthAreTheWholePictureOfTheirSize) {
    constexpr int kSampleSize = 16;
    for (const char* coding : {"", "-sample 2x1", "-sample 1x1", "-grayscale", "-progressive"}) {
        for (const Size image : {Size{1711, 905}, Size{1713, 913}}) {
            const Bytes file = sampleJpeg(image.width, image.height, coding);
            TestSource source(file);
            const DecInfoPtr plain = source.open();
            for (const Size reduced :
                 {Size{image.width / kSampleSize, image.height / kSampleSize},
                  Size{nearest(image.width, kSampleSize), nearest(image.height, kSampleSize)}}) {
                const Picture whole = decodedPicture(decodeWhole(file, reduced.width, reduced.height),
                                                     reduced.width, reduced.height);
                const Rect all{0, 0, reduced.width, reduced.height};
                EXPECT_TRUE(samePixels(regionOf(*plain, reduced, all, kSampleSize), whole))
                    << coding << " " << image.width << "x" << image.height << " into " << reduced.width << "x"
                    << reduced.height;
            }
        }
    }
}

}  // namespace
}  // namespace korvo::test
