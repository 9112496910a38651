// Every whole-image decode that succeeds fills the picture it reports, with pixels that stand for the image,
// whatever the format, the front end, the sample size and whether it divides the image's sides: a side
// rounded down shows the picture of the side rounded to nearest but its last column or row.
#include <gtest/gtest.h>

#include <algorithm>

#include "bindings/native/samples.h"
#include "foundation/geometry.h"

namespace korvo::test {
namespace {

constexpr int kPixelSize = 4;

// Few enough colours for a GIF without quantising: red follows the column and green the row, in 16 steps.
Picture smoothPicture(int width, int height) {
    Picture picture{width, height, 3, Bytes(size_t(width) * height * 3)};
    const auto level = [](int position, int length) {
        return uint8_t(length > 1 ? position * 15 / (length - 1) * 17 : 128);
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = picture.at(x, y);
            pixel[0] = level(x, width);
            pixel[1] = level(y, height);
            pixel[2] = 96;
        }
    }
    return picture;
}

Bytes fileOf(const Sample& format, const Picture& scene) {
    if (format.type == KORVO_IMAGE_DNG) return DngFile{.raw = photograph(scene)}.write();
    if (format.type == KORVO_IMAGE_GIF) return run("pamtogif", toPnm(scene));
    return run(format.encoder, toPnm(scene));
}

// round(side / s) as the Kv calls ask for it, and side / s as the Korvo calls do; never below 1.
Size roundedBox(Size image, int s) {
    return {std::max((2 * image.width + s) / (2 * s), 1), std::max((2 * image.height + s) / (2 * s), 1)};
}
Size truncatedBox(Size image, int s) { return {std::max(image.width / s, 1), std::max(image.height / s, 1)}; }

// Each pixel is opaque, and lies within the range of the whole picture's pixels around the place it stands
// for.
testing::AssertionResult standsFor(ByteSpan pixels, Size size, const Picture& whole, int tolerance) {
    if (pixels.size() != size_t(size.width) * size.height * kPixelSize)
        return testing::AssertionFailure() << "the picture holds " << pixels.size() << " bytes";
    const auto span = [](int position, int length, int wholeLength) {
        const int first = int(int64_t{position} * wholeLength / length) - 1;
        const int last = int((int64_t{position + 1} * wholeLength + length - 1) / length) + 1;
        return std::pair(std::max(first, 0), std::min(last, wholeLength));
    };
    for (int y = 0; y < size.height; ++y) {
        const auto [top, bottom] = span(y, size.height, whole.height);
        for (int x = 0; x < size.width; ++x) {
            const auto [left, right] = span(x, size.width, whole.width);
            const uint8_t* pixel = &pixels[(size_t(y) * size.width + x) * kPixelSize];
            if (pixel[3] != 255)
                return testing::AssertionFailure() << "alpha " << int(pixel[3]) << " at " << x << ", " << y;
            for (int c = 0; c < 3; ++c) {
                int least = 255, most = 0;
                for (int v = top; v < bottom; ++v) {
                    for (int u = left; u < right; ++u) {
                        least = std::min<int>(least, whole.at(u, v)[c]);
                        most = std::max<int>(most, whole.at(u, v)[c]);
                    }
                }
                if (pixel[c] + tolerance < least || pixel[c] > most + tolerance) {
                    return testing::AssertionFailure()
                           << "channel " << c << " is " << int(pixel[c]) << " at " << x << ", " << y
                           << ", outside " << least << ".." << most;
                }
            }
        }
    }
    return testing::AssertionSuccess();
}

// What a decode into a caller's buffer leaves there: the same whatever the buffer held, or nothing on
// failure.
template <class Decode>
std::optional<Bytes> intoCallersBuffer(Size size, Decode decode, int pixelSize = kPixelSize) {
    std::optional<Bytes> left[2];
    for (const uint8_t fill : {0x00, 0xFF}) {
        const GuardedBuffer out(size_t(size.width) * size.height * pixelSize, fill);
        if (decode(out.data()) == 0) return std::nullopt;
        left[fill & 1] = out.bytes();
    }
    if (left[0] != left[1]) ADD_FAILURE() << "some samples were never written";
    return left[0];
}

struct Case {
    Sample format;
    Size image;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.format.name << " " << c.image.width << "x" << c.image.height;
}

class WholePicture : public testing::TestWithParam<Case> {
protected:
    Size image() const { return GetParam().image; }
    ImageTypeCode type() const { return GetParam().format.type; }
    // Scaled DCTs and demosaicing smooth the picture a little further than sampling does.
    int tolerance() const { return type() == KORVO_IMAGE_JPEG || type() == KORVO_IMAGE_DNG ? 16 : 4; }

    const Bytes file = fileOf(GetParam().format, smoothPicture(image().width, image().height));
    const GuardedBuffer bytes{file};
    const int length = int(file.size());
    const Picture whole = wholeRgba(file);
};

TEST_P(WholePicture, KvCallsFillTheRoundedSize) {
    ASSERT_EQ(std::pair(whole.width, whole.height), std::pair(image().width, image().height));
    for (int s = 1; s <= 8; ++s) {
        SCOPED_TRACE(testing::Message() << "sample size " << s);
        const Size box = roundedBox(image(), s);
        const size_t size = size_t(box.width) * box.height * kPixelSize;

        // The block is zeroed, so that what is never written has alpha 0.
        KvDecodeParam param = {.sampleSize = s, .colorFormat = KORVO_PIXEL_RGBA8888};
        const Bytes allocated = adopt(decodeByteArray(bytes.data(), length, &param), size);
        EXPECT_TRUE(standsFor(allocated, box, whole, tolerance()));
        if (s == 1) {
            EXPECT_EQ(allocated, whole.pixels);
        }

        if (type() == KORVO_IMAGE_DNG) continue;  // KvDecodeImage does not read raw files
        const auto given = intoCallersBuffer(box, [&](uint8_t* out) {
            KvDecodeParam request = {.sampleSize = s};
            return KvDecodeImage(bytes.data(), out, length, KORVO_PIXEL_RGBA8888, &request);
        });
        ASSERT_TRUE(given);
        EXPECT_EQ(*given, allocated);
    }
}

TEST_P(WholePicture, KorvoCallsFillTheTruncatedSizeAndReportIt) {
    for (int s = 1; s <= 8; ++s) {
        SCOPED_TRACE(testing::Message() << "sample size " << s);
        const Size box = truncatedBox(image(), s);
        const auto plain = intoCallersBuffer(box, [&](uint8_t* out) {
            return KorvoDecodeBuffer(bytes.data(), out, length, KORVO_PIXEL_RGBA8888, s);
        });
        if (type() == KORVO_IMAGE_DNG) {  // raw files are not theirs to read
            EXPECT_FALSE(plain);
            continue;
        }
        ASSERT_TRUE(plain);
        // The picture at the sides rounded to nearest, which stands for the image, but its last column or
        // row where those round up.
        const Size rounded = roundedBox(image(), s);
        KvDecodeParam param = {.sampleSize = s, .colorFormat = KORVO_PIXEL_RGBA8888};
        const Picture nearest = {
            rounded.width, rounded.height, kPixelSize,
            adopt(decodeByteArray(bytes.data(), length, &param), size_t(rounded.width) * rounded.height * 4)};
        EXPECT_TRUE(standsFor(nearest.pixels, rounded, whole, tolerance()));
        if (type() == KORVO_IMAGE_JPEG) {  // scaled by its transforms, for each size on its own
            EXPECT_TRUE(standsFor(*plain, box, whole, tolerance()));
        } else {
            EXPECT_EQ(*plain, crop(nearest, 0, 0, box.width, box.height).pixels);
        }

        KjpgDecodeOpt opt{};
        const auto reported = intoCallersBuffer(box, [&](uint8_t* out) {
            opt = {};
            return KorvoDecodeBufferOpt(bytes.data(), out, length, KORVO_PIXEL_RGBA8888, s, &opt);
        });
        ASSERT_TRUE(reported);
        EXPECT_EQ(*reported, *plain);
        EXPECT_EQ(std::pair(opt.width, opt.height), std::pair(box.width, box.height));

        // Every format has its own row writers.
        const auto packed = intoCallersBuffer(
            box,
            [&](uint8_t* out) { return KorvoDecodeBuffer(bytes.data(), out, length, KORVO_PIXEL_RGB565, s); },
            2);
        EXPECT_TRUE(packed);
    }
}

std::vector<Case> cases() {
    std::vector<Case> all;
    for (const Sample& format : {kJpeg, kPng, kGif, kBmp, kWbmp, kDng}) {
        for (const Size image :
             {Size{24, 16}, Size{13, 8}, Size{7, 5}, Size{6, 3}, Size{3, 6}, Size{1000, 1}, Size{1, 40}}) {
            // A source of fewer than 8 bytes is too short to be recognised at all.
            const int wbmpSize = 4 + (image.width + 7) / 8 * image.height;
            if (format.type != KORVO_IMAGE_WBMP || wbmpSize >= 8) all.push_back({format, image});
        }
    }
    return all;
}

std::string caseName(const testing::TestParamInfo<Case>& info) {
    const Case& c = info.param;
    return std::string(c.format.name) + std::to_string(c.image.width) + "x" + std::to_string(c.image.height);
}

INSTANTIATE_TEST_SUITE_P(FrontEnd, WholePicture, testing::ValuesIn(cases()), caseName);

}  // namespace
}  // namespace korvo::test
