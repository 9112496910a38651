// A region at a sample size is the crop of the whole picture at that sample size, wherever it lies.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "bindings/native/samples.h"
#include "formats/fixtures.h"
#include "foundation/geometry.h"
#include "foundation/pixel_format.h"
#include "support/files.h"
#include "support/jpeg.h"

namespace korvo::test {
namespace {

using Instance = Owned<KvRegionHandle, recycle>;

constexpr Sample kProgressiveJpeg = {"ProgressiveJpeg", KORVO_IMAGE_JPEG, "cjpeg -progressive", nullptr};
// Four components in MCUs of one block each.
constexpr Sample kCmykJpeg = {"CmykJpeg", KORVO_IMAGE_JPEG,
                              "convert - -colorspace CMYK -sampling-factor 1x1 jpeg:-", nullptr};

struct Rectangle {
    int left, top, width, height;  // in pixels of the full image
};

constexpr uint8_t kOtherFill = 0x5A;

int floorOver(int value, int divisor) { return value / divisor - (value % divisor < 0 ? 1 : 0); }

void putLe(Bytes& file, size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file[at + i] = uint8_t(value >> (8 * i));
}

// The file and info headers of a BMP whose pixels start after `colors` entries of colour table.
Bytes bmpHeaders(int width, int height, int depth, uint32_t compression, int colors) {
    constexpr int kHeaders = 54;
    Bytes file(kHeaders + size_t(colors) * 4);
    file[0] = 'B', file[1] = 'M';
    putLe(file, 10, uint32_t(file.size()), 4);
    putLe(file, 14, 40, 4);
    putLe(file, 18, uint32_t(width), 4);
    putLe(file, 22, uint32_t(height), 4);
    putLe(file, 26, 1, 2);
    putLe(file, 28, uint32_t(depth), 2);
    putLe(file, 30, compression, 4);
    putLe(file, 46, uint32_t(colors), 4);
    return file;
}

void finishBmp(Bytes& file) { putLe(file, 2, uint32_t(file.size()), 4); }

// A BMP of 32 bits, or with its rows stored top first, which the tools do not write.
template <int Depth, bool TopDown>
Bytes bmpOf(const Picture& picture) {
    constexpr int kPixelBytes = Depth / 8;
    const int rowSize = (picture.width * kPixelBytes + 3) / 4 * 4;
    Bytes file = bmpHeaders(picture.width, TopDown ? -picture.height : picture.height, Depth, 0, 0);
    const size_t start = file.size();
    file.resize(start + size_t(rowSize) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        uint8_t* row = &file[start + size_t(TopDown ? y : picture.height - 1 - y) * rowSize];
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* pixel = picture.at(x, y);
            uint8_t* stored = row + x * kPixelBytes;
            stored[0] = pixel[2], stored[1] = pixel[1], stored[2] = pixel[0];
        }
    }
    finishBmp(file);
    return file;
}

// A BMP whose data end inside a stored row some way into the picture.
template <bool TopDown>
Bytes cutBmpOf(const Picture& picture) {
    constexpr int kRowsKept = 40;
    Bytes file = bmpOf<24, TopDown>(picture);
    const size_t rowSize = (size_t(picture.width) * 3 + 3) / 4 * 4;
    file.resize(file.size() - (picture.height - kRowsKept) * rowSize + rowSize / 2);
    return file;
}

// A run-length coded BMP of 8 bits, each pixel's index its red, literally stored but for runs of one.
Bytes runLengthBmpOf(const Picture& picture) {
    constexpr int kColors = 256, kLongestLiteral = 254, kShortestLiteral = 3;
    Bytes file = bmpHeaders(picture.width, picture.height, 8, 1, kColors);
    for (int k = 0; k < kColors; ++k) {
        const uint8_t entry[] = {uint8_t(k * 5), uint8_t(255 - k), uint8_t(k), 0};
        std::copy_n(entry, 4, &file[54 + 4 * k]);
    }
    for (int y = picture.height - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width;) {
            const int count = std::min(kLongestLiteral, picture.width - x);
            if (count < kShortestLiteral) {
                file.insert(file.end(), {1, picture.at(x, y)[0]});
                ++x;
                continue;
            }
            file.insert(file.end(), {0, uint8_t(count)});
            for (int i = 0; i < count; ++i, ++x) file.push_back(picture.at(x, y)[0]);
            if (count % 2) file.push_back(0);
        }
        file.insert(file.end(), {0, 0});
    }
    file.insert(file.end(), {0, 1});
    finishBmp(file);
    return file;
}

// A DNG whose default crop holds the picture inside a bright border of the raw image, which no region shows.
Bytes croppedDngOf(const Picture& picture) {
    constexpr int kLeft = 6, kTop = 8, kRight = 9, kBottom = 9;
    Picture raw = {picture.width + kLeft + kRight, picture.height + kTop + kBottom, picture.channels, {}};
    raw.pixels.assign(size_t(raw.width) * raw.height * raw.channels, UINT8_MAX);
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(picture.at(0, y), size_t(picture.width) * picture.channels, raw.at(kLeft, kTop + y));
    DngFile file = {.raw = photograph(raw)};
    file.rawTags.set(tag::kDefaultCropOrigin, dng::kTypeLong, {kLeft, kTop})
        .set(tag::kDefaultCropSize, dng::kTypeLong, {double(picture.width), double(picture.height)});
    return file.write();
}

// A GIF whose first image lies inside its screen, and whose transparent pixels show the screen's colour in
// RGB565 but none in RGBA8888; `Frames` of them make an animation.
template <int Frames>
Bytes transparentGifOf(const Picture& picture) {
    constexpr int kTransparent = 7;
    GifFile file = {picture.width, picture.height, {}};
    for (int k = 0; k < Frames; ++k) {
        file.frames.push_back({.left = 5 + k,
                               .top = 3,
                               .width = picture.width - 9,
                               .height = picture.height - 7,
                               .transparentIndex = kTransparent,
                               .delay = 10});
    }
    return file.write();
}

// One sample file at a size of its own, opened for regions.
struct Opened {
    Opened(const Sample& type, int imageWidth, int imageHeight, Bytes (*write)(const Picture&))
        : sample(type),
          bytes(write          ? write(samplePicture(imageWidth, imageHeight))
                : type.encoder ? run(type.encoder, toPnm(samplePicture(imageWidth, imageHeight)))
                               : DngFile{.raw = photograph(samplePicture(imageWidth, imageHeight))}.write()),
          file(bytes),
          instance(newInstanceFile(file.path().c_str(), &opened)),
          width(imageWidth),
          height(imageHeight) {}

    // The format's own picture at the sample size, on which KvDoDecodeRegionEx places a JPEG region: a PNG
    // keeps the cell that the image ends in, as decodeKPNG gives it, of which its regions show only the
    // cells of the rounded picture; the others are as the front ends give them.
    Picture whole(int sampleSize, PixelFormat format = KORVO_PIXEL_RGBA8888) const {
        const int scaledWidth = (width + sampleSize - 1) / sampleSize;
        const int scaledHeight = (height + sampleSize - 1) / sampleSize;
        if (sample.type == KORVO_IMAGE_PNG) {
            const int pixelSize = bytesPerPixel(format);
            Picture picture = {scaledWidth, scaledHeight, pixelSize,
                               Bytes(size_t(scaledWidth) * scaledHeight * pixelSize)};
            EXPECT_EQ(
                decodeKPNG(reinterpret_cast<const char*>(bytes.data()), uint32_t(bytes.size()), kpng_read_fn,
                           picture.pixels.data(), scaledWidth, scaledHeight, sampleSize, format),
                1);
            return picture;
        }
        return rounded(sampleSize, format);
    }

    // Each side over the sample size, rounded to the nearest, as the front ends ask.
    Picture rounded(int sampleSize, PixelFormat format = KORVO_PIXEL_RGBA8888) const {
        KvDecodeParam param = {.sampleSize = sampleSize, .colorFormat = int32_t(format)};
        void* picture = decodeByteArray(bytes.data(), int(bytes.size()), &param);
        const int roundedWidth = int(std::lround(double(width) / sampleSize));
        const int roundedHeight = int(std::lround(double(height) / sampleSize));
        const int pixelSize = bytesPerPixel(format);
        return {roundedWidth, roundedHeight, pixelSize,
                adopt(picture, size_t(roundedWidth) * roundedHeight * pixelSize)};
    }

    const Sample& sample;
    Bytes bytes;
    TempFile file;
    KvDecodeParam opened{};
    Instance instance;
    int width, height;
};

// Output pixel (i, j) is scaled pixel (floor(left / s) + i, floor(top / s) + j); `outside` elsewhere.
Picture expectedCrop(const Picture& whole, Rectangle rect, int sampleSize, uint8_t outside) {
    const int width = rect.width / sampleSize, height = rect.height / sampleSize;
    const int left = floorOver(rect.left, sampleSize), top = floorOver(rect.top, sampleSize);
    const int pixelSize = whole.channels;
    Picture part = {width, height, pixelSize, Bytes(size_t(width) * height * pixelSize, outside)};
    for (int y = std::max(0, -top); y < std::min(height, whole.height - top); ++y) {
        for (int x = std::max(0, -left); x < std::min(width, whole.width - left); ++x)
            std::copy_n(whole.at(left + x, top + y), pixelSize, part.at(x, y));
    }
    return part;
}

// A region entry point, given a buffer that holds `fill`; empty unless it answers 1.
struct Entry {
    const char* name;
    PixelFormat format;  // of the output, and of the whole picture that it is a crop of
    std::function<Bytes(const Opened&, Rectangle, int sampleSize, uint8_t fill)> decode;
    std::function<bool(ImageTypeCode, int sampleSize)> takes;
    // The whole picture: the one that the front ends give, or the format's own.
    Picture (Opened::*whole)(int sampleSize, PixelFormat format) const;
    // What the cells outside the picture hold afterwards.
    std::function<uint8_t(uint8_t fill)> outside;
    bool onGridOnly = false;  // places only rectangles that start inside the image on the sample size's grid
};

// The sample sizes past 1/8 that the tests try, besides 1 to 8.
constexpr int kLargeSampleSizes[] = {9, 10, 12, 16, 32};

bool takesRegionSampleSize(int sampleSize) {
    return sampleSize == 1 || sampleSize == 2 || sampleSize == 4 || sampleSize >= 8;
}

bool isPowerOfTwo(int sampleSize) { return (sampleSize & (sampleSize - 1)) == 0; }

uint8_t keepsFill(uint8_t fill) { return fill; }

// decodeRegion2 into a buffer of exactly the region's size in `Format`; empty when it fails.
template <PixelFormat Format>
Bytes decodeRegion2In(const Opened& image, Rectangle rect, int sampleSize, uint8_t fill) {
    KvDecodeParam param = {.sampleSize = sampleSize, .colorFormat = Format};
    const int width = rect.width / sampleSize, height = rect.height / sampleSize;
    const GuardedBuffer out(size_t(width) * height * bytesPerPixel(Format), fill);
    const int result = decodeRegion2(image.instance.get(), out.data(), width, height, rect.left,
                                     rect.left + rect.width, rect.top, rect.top + rect.height, &param);
    return result == 1 ? out.bytes() : Bytes();
}

// A Kv region call in scaled pixels, into a buffer that holds `fill`.
template <PixelFormat Format>
Bytes kvDoDecodeRegionExIn(const Opened& image, Rectangle rect, int sampleSize, uint8_t fill) {
    const int width = rect.width / sampleSize, height = rect.height / sampleSize;
    const GuardedBuffer out(size_t(width) * height * bytesPerPixel(Format), fill);
    const int selector = Format == KORVO_PIXEL_RGB565 ? KORVO_REGION_RGB565 : KORVO_REGION_RGBA8888;
    const int result = KvDoDecodeRegionEx(static_cast<DecInfo*>(image.instance->decoder), out.data(),
                                          floorOver(rect.left, sampleSize), floorOver(rect.top, sampleSize),
                                          width, height, selector, sampleSize);
    return result == 1 ? out.bytes() : Bytes();
}

template <PixelFormat Format>
Bytes kvDoDecodeRegionPngExIn(const Opened& image, Rectangle rect, int sampleSize, uint8_t fill) {
    const GuardedBuffer out(
        size_t(rect.width / sampleSize) * (rect.height / sampleSize) * bytesPerPixel(Format), fill);
    const int selector = Format == KORVO_PIXEL_RGB565 ? KORVO_REGION_RGB565 : KORVO_REGION_RGBA8888;
    const int result =
        KvDoDecodeRegionPNGEx(static_cast<PngTileIndex*>(image.instance->decoder), out.data(), rect.left,
                              rect.top, rect.width, rect.height, selector, sampleSize);
    return result == 1 ? out.bytes() : Bytes();
}

// onDecodeKPNGSubset, beneath the Java PNG region calls, which cuts its cells from the rectangle's corner.
Bytes pngSubsetIn(const Opened& image, Rectangle rect, int sampleSize, uint8_t fill) {
    const GuardedBuffer out(size_t(rect.width / sampleSize) * (rect.height / sampleSize) * 4, fill);
    const int result = onDecodeKPNGSubset(static_cast<PngTileIndex*>(image.instance->decoder), out.data(),
                                          uint32_t(rect.left), uint32_t(rect.top), uint32_t(rect.width),
                                          uint32_t(rect.height), uint32_t(sampleSize));
    return result == 1 ? out.bytes() : Bytes();
}

// decodeRegion, into a new picture; empty when it gives none.
template <PixelFormat Format>
Bytes decodeRegionIn(const Opened& image, Rectangle rect, int sampleSize, uint8_t) {
    KvDecodeParam param = {.sampleSize = sampleSize, .colorFormat = Format};
    void* picture = decodeRegion(image.instance.get(), rect.left, rect.left + rect.width, rect.top,
                                 rect.top + rect.height, &param);
    return adopt(picture,
                 size_t(rect.width / sampleSize) * (rect.height / sampleSize) * bytesPerPixel(Format));
}

bool takesAnyType(ImageTypeCode, int sampleSize) { return takesRegionSampleSize(sampleSize); }

bool takesJpegScale(ImageTypeCode type, int sampleSize) {
    return type == KORVO_IMAGE_JPEG && (isPowerOfTwo(sampleSize) || sampleSize > 8);
}

bool takesPng(ImageTypeCode type, int) { return type == KORVO_IMAGE_PNG; }

uint8_t blank(uint8_t) { return 0; }

// Beyond the whole picture every tile keeps what its buffer held, as a JPEG tile does; a new picture is
// blank.
const Entry kEntries[] = {
    {"decodeRegion2", KORVO_PIXEL_RGBA8888, decodeRegion2In<KORVO_PIXEL_RGBA8888>, takesAnyType,
     &Opened::rounded, keepsFill},
    // A DNG is converted from its RGBA8888 at every size, so a size of each way there suffices.
    {"decodeRegion2 in RGB565", KORVO_PIXEL_RGB565, decodeRegion2In<KORVO_PIXEL_RGB565>,
     [](ImageTypeCode type, int sampleSize) {
         return takesRegionSampleSize(sampleSize) &&
                (type != KORVO_IMAGE_DNG || sampleSize == 1 || sampleSize == 2 || sampleSize == 9);
     },
     &Opened::rounded, keepsFill},
    {"decodeRegion", KORVO_PIXEL_RGBA8888, decodeRegionIn<KORVO_PIXEL_RGBA8888>, takesAnyType,
     &Opened::rounded, blank},
    // In RGB565 only of a JPEG.
    {"decodeRegion in RGB565", KORVO_PIXEL_RGB565, decodeRegionIn<KORVO_PIXEL_RGB565>,
     [](ImageTypeCode type, int sampleSize) {
         return type == KORVO_IMAGE_JPEG && takesRegionSampleSize(sampleSize);
     },
     &Opened::rounded, blank},
    {"KvDoDecodeRegionEx", KORVO_PIXEL_RGBA8888, kvDoDecodeRegionExIn<KORVO_PIXEL_RGBA8888>, takesJpegScale,
     &Opened::whole, keepsFill},
    {"KvDoDecodeRegionEx in RGB565", KORVO_PIXEL_RGB565, kvDoDecodeRegionExIn<KORVO_PIXEL_RGB565>,
     takesJpegScale, &Opened::whole, keepsFill},
    {"KvDoDecodeRegionPNGEx", KORVO_PIXEL_RGBA8888, kvDoDecodeRegionPngExIn<KORVO_PIXEL_RGBA8888>, takesPng,
     &Opened::rounded, keepsFill},
    {"KvDoDecodeRegionPNGEx in RGB565", KORVO_PIXEL_RGB565, kvDoDecodeRegionPngExIn<KORVO_PIXEL_RGB565>,
     takesPng, &Opened::rounded, keepsFill},
    {"onDecodeKPNGSubset", KORVO_PIXEL_RGBA8888, pngSubsetIn, takesPng, &Opened::rounded, keepsFill, true},
};

struct Case {
    Sample sample;
    int width, height;
    Bytes (*write)(const Picture&) = nullptr;  // in place of the sample's tools
    const char* variant = "";
};

class RegionGrid : public testing::TestWithParam<Case> {};

TEST_P(RegionGrid, EveryRegionIsTheCropOfTheWholeAtItsSampleSize) {
    const Case& param = GetParam();
    const Opened image(param.sample, param.width, param.height, param.write);
    ASSERT_TRUE(image.instance);
    const int width = param.width, height = param.height;
    std::vector<int> sampleSizes = {1, 2, 3, 4, 5, 6, 7, 8};
    sampleSizes.insert(sampleSizes.end(), std::begin(kLargeSampleSizes), std::end(kLargeSampleSizes));
    for (const int sampleSize : sampleSizes) {
        // The same rectangles in pixels, and in cells of the sample size so that large ones show some.
        std::vector<Rectangle> rectangles = {
            {0, 0, width, height},  // the whole image
            {-3, -5, 23, 19},       // over the top and left edges
            {-3, -3, 20, 20},
            {13, 7, 31, 17},                    // at odd offsets inside
            {width - 11, height - 9, 24, 20},   // over the right and bottom edges
            {-9, -7, width + 20, height + 15},  // over every edge
        };
        const int s = sampleSize;
        // Tiles on the grid that reach past the right and bottom edges, as a viewer asks for them.
        const int lastColumn = (width - 1) / s * s, lastRow = (height - 1) / s * s;
        rectangles.insert(rectangles.end(),
                          {{0, 0, lastColumn + s, lastRow + s}, {lastColumn - s, lastRow - s, 4 * s, 4 * s}});
        if (s > 1) {
            rectangles.insert(rectangles.end(), {
                                                    {-3 * s + 1, -2 * s - 3, 7 * s + 2, 5 * s + 3},
                                                    {2 * s + 3, s + 5, 5 * s + 7, 3 * s + 1},
                                                    {width - 4 * s - 3, height - 3 * s + 2, 6 * s + 5, 5 * s},
                                                });
        }
        // A side rounded down loses the cells at its end, and takes the same rows and columns in the others.
        const Picture rounded = image.rounded(sampleSize);
        EXPECT_TRUE(samePixels(
            rounded,
            expectedCrop(image.whole(sampleSize),
                         {0, 0, rounded.width * sampleSize, rounded.height * sampleSize}, sampleSize, 0)))
            << "the whole picture at 1/" << sampleSize;
        for (const Entry& entry : kEntries) {
            if (!entry.takes(param.sample.type, sampleSize)) continue;
            const Picture whole = (image.*entry.whole)(sampleSize, entry.format);
            for (const Rectangle rect : rectangles) {
                const bool onGrid =
                    rect.left >= 0 && rect.top >= 0 && rect.left % s == 0 && rect.top % s == 0;
                if (entry.onGridOnly && !onGrid) continue;
                // The calls refuse a rectangle that shows no pixel of the picture at its sample size.
                const int left = floorOver(rect.left, s), top = floorOver(rect.top, s);
                if (std::max(left, 0) >= std::min(left + rect.width / s, whole.width) ||
                    std::max(top, 0) >= std::min(top + rect.height / s, whole.height))
                    continue;
                for (const uint8_t fill : {kUnwritten, kOtherFill}) {
                    EXPECT_TRUE(samePixels(entry.decode(image, rect, sampleSize, fill),
                                           expectedCrop(whole, rect, sampleSize, entry.outside(fill))))
                        << entry.name << " at 1/" << sampleSize << " of (" << rect.left << ", " << rect.top
                        << ") " << rect.width << " x " << rect.height << " over " << int(fill);
                }
            }
        }
    }
}

void PrintTo(const Case& param, std::ostream* out) {
    *out << param.sample.name << param.variant << " " << param.width << " x " << param.height;
}

// Sizes that the sample sizes divide and others, so that the cells at the ends of a side are whole or part.
INSTANTIATE_TEST_SUITE_P(
    FrontEnd, RegionGrid,
    testing::Values(Case{kJpeg, 96, 64}, Case{kJpeg, 101, 75}, Case{kJpeg, 106, 53}, Case{kCmykJpeg, 106, 53},
                    Case{kProgressiveJpeg, 96, 64}, Case{kProgressiveJpeg, 101, 75}, Case{kJpeg, 1700, 131},
                    Case{kProgressiveJpeg, 1650, 123}, Case{kCmykJpeg, 1630, 97}, Case{kPng, 101, 75},
                    Case{kPng, 1650, 123}, Case{kPng, 40, 30}, Case{kBmp, 96, 72}, Case{kBmp, 101, 75},
                    Case{kBmp, 101, 75, bmpOf<32, false>, "Of32Bits"},
                    Case{kBmp, 101, 75, bmpOf<24, true>, "TopDown"},
                    Case{kBmp, 101, 75, runLengthBmpOf, "RunLength"},
                    Case{kBmp, 101, 75, cutBmpOf<false>, "CutInsideARow"},
                    Case{kBmp, 101, 75, cutBmpOf<true>, "TopDownCutInsideARow"}, Case{kGif, 96, 72},
                    Case{kGif, 101, 75}, Case{kGif, 96, 72, transparentGifOf<1>, "Transparent"},
                    Case{{"AnimatedGif", KORVO_IMAGE_ANIMATED_GIF, nullptr, nullptr},
                         101,
                         75,
                         transparentGifOf<2>,
                         "Transparent"},
                    Case{kWbmp, 96, 72}, Case{kWbmp, 101, 75}, Case{kDng, 96, 72}, Case{kDng, 101, 75},
                    Case{kDng, 101, 75, croppedDngOf, "Cropped"}),
    [](const testing::TestParamInfo<Case>& named) {
        return std::string(named.param.sample.name) + named.param.variant +
               std::to_string(named.param.width) + "x" + std::to_string(named.param.height);
    });

}  // namespace
}  // namespace korvo::test
