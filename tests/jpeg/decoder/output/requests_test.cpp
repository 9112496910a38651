// Every colour space, pixel format, sizing mode and rotation against a model that works one pixel at a time.
// The model starts from the samples of an unresampled decode, which an independent decoder vouches for.
#include <gtest/gtest.h>

#include "color_model.h"
#include "foundation/pixel_format.h"
#include "jpeg/decoder/setup/output_geometry.h"
#include "support/failure_injection.h"
#include "support/jpeg.h"

namespace korvo::test {
namespace {

// Both sides are odd, so the chroma planes of a subsampled canvas round up: 126 by 84 samples at
// two across and two down.
constexpr int kWidth = 251, kHeight = 167;

constexpr PixelFormat kRgbFormats[] = {KORVO_PIXEL_RGB565, KORVO_PIXEL_RGB565_ALT, KORVO_PIXEL_ARGB8888,
                                       KORVO_PIXEL_RGBA8888, KORVO_PIXEL_BGRA8888};
constexpr PixelFormat kYuvFormats[] = {KORVO_PIXEL_I420, KORVO_PIXEL_I422, KORVO_PIXEL_I440, KORVO_PIXEL_I444,
                                       KORVO_PIXEL_YUYV, KORVO_PIXEL_NV21, KORVO_PIXEL_NV12};

Decoded decode(ByteSpan file, PixelFormat format, Size canvas, uint32_t options) {
    return decodeWhole(file, canvas.width, canvas.height, format, options);
}

// The canvas is the size that the whole request leads to, and the region lies in its coordinates
// and may begin at a negative one. The buffer holds no more than the region, so the row length of
// the output is region.width and not canvas.width.
Decoded decode(ByteSpan file, PixelFormat format, Size canvas, uint32_t options, Rect region) {
    TestSource source(file);
    const DecInfoPtr info = source.open(format, options);
    return decodeInto(format, region.width, region.height, [&](uint8_t* out) {
        return ZIRUDEROR_DecodeRegion(info.get(), out, canvas.width, canvas.height, region.x, region.y,
                                      region.width, region.height, 1);
    });
}

// Calls pixelAt row by row from the top left and appends the channels that it returns, so pixelAt
// has to give exactly three for Picture::at to find later pixels.
Picture generate(Size size, auto pixelAt) {
    Picture picture{size.width, size.height, 3, {}};
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x)
            std::ranges::copy(pixelAt(x, y), std::back_inserter(picture.pixels));
    }
    return picture;
}

Triple tripleAt(const Picture& picture, int x, int y) {
    const uint8_t* pixel = picture.at(x, y);
    return {pixel[0], pixel[1], pixel[2]};
}

// The model sends Gray down the same path as YCbCr. They are told apart for two things: the choice
// of the nearest pixel at small sizes, and whether GRAY8 can be written.
enum class Space { Gray, YCbCr, Rgb };

struct Coding {
    const char* name;
    const char* command;  // turns a PPM file into the JPEG
    Space space;
    int tolerance = 0;  // against the independent decoder
};

// GoogleTest finds this by argument-dependent lookup and shows the name in its messages; without
// it a failing parameter would be printed as raw bytes.
void PrintTo(const Coding& coding, std::ostream* out) { *out << coding.name; }

// The scaled image, in the channels that the output stage resamples: Y, Cb and Cr, or R, G and B.
Picture scaledSamples(ByteSpan file, Space space, Size size) {
    // The size has to be one that the decoder can scale to by itself, such as 126 by 84 for this
    // picture. At another size the decode would already be resampled, and the model would be
    // compared with the code that it is meant to check.
    const bool rgb = space == Space::Rgb;
    const Bytes bytes =
        decode(file, rgb ? KORVO_PIXEL_RGBA8888 : KORVO_PIXEL_I444, size, KORVO_OPTION_STRETCH).value();
    // RGBA is interleaved, so pixels lie 4 bytes apart and channels 1. I444 is three planes of
    // equal size, so pixels lie 1 byte apart and channels a third of the buffer: at 251 by 167 a
    // plane has 41917 bytes, Cb starts there and Cr at 83834.
    const size_t pixelStep = rgb ? 4 : 1, channelStep = rgb ? 1 : bytes.size() / 3;
    return generate(size, [&](int x, int y) {
        const uint8_t* first = &bytes[(y * size.width + x) * pixelStep];
        return Triple{first[0], first[channelStep], first[2 * channelStep]};
    });
}

// The source pixel that lies `quarters` / 4 of the way across output pixel i.
int pointOf(int i, int quarters, int source, int output) {
    // The offset is rounded down before it is added. With 251 source pixels on 200 output pixels,
    // i = 10 gives (2510 + 62) / 200 = 12 for one quarter and (2510 + 188) / 200 = 13 for three.
    // The result stays below `source` for i < output, and equals i when both lengths are the same,
    // so an unresampled request passes through unchanged.
    return (i * source + quarters * source / 4) / output;
}

Picture resample(const Picture& source, Size size, bool nearest) {
    // The two points are used both across and down, which makes four reads per output pixel. For
    // the nearest pixel both are the middle, so one pixel is read four times and the mean is that
    // pixel itself.
    const int points[] = {nearest ? 2 : 1, nearest ? 2 : 3};
    return generate(size, [&](int x, int y) {
        Triple mean;
        for (int c = 0; c < 3; ++c) {
            int sum = 0;
            for (const int down : points) {
                for (const int across : points)
                    sum += source.at(pointOf(x, across, source.width, size.width),
                                     pointOf(y, down, source.height, size.height))[c];
            }
            // The mean is rounded down: 10, 11, 11 and 11 sum to 43 and give 10.
            mean[c] = sum / 4;
        }
        return mean;
    });
}

Picture convert(const Picture& picture, Triple (*equations)(int, int, int)) {
    return generate({picture.width, picture.height},
                    [&](int x, int y) { return std::apply(equations, tripleAt(picture, x, y)); });
}

Picture turnedClockwise(const Picture& picture) {
    // The sides change places. Output pixel (0, 0) comes from the bottom left corner, and the top
    // left corner lands at the right end of the first row: for a picture 3 rows high, x = 2 and y
    // = 0 read column 0, row 0.
    return generate({picture.height, picture.width},
                    [&](int x, int y) { return tripleAt(picture, y, picture.height - 1 - x); });
}

// The chroma of the pairs of columns of a canvas on which the picture begins at column `phase` of a pair.
Picture meansOfPairs(const Picture& picture, int phase = 0) {
    // Five columns at phase 0 make the pairs (0, 1), (2, 3) and (4, 4); at phase 1 they make (0,
    // 0), (1, 2) and (3, 4). Clamping both ends pairs a column that stands alone at an edge with
    // itself, so its mean is its own value. The first channel is a filler, as luma is read from
    // the picture.
    return generate({ceilDiv(picture.width + phase, 2), picture.height}, [&](int x, int y) {
        const uint8_t* a = picture.at(std::max(2 * x - phase, 0), y);
        const uint8_t* b = picture.at(std::min(2 * x + 1 - phase, picture.width - 1), y);
        return Triple{0, uint8_t((a[1] + b[1]) / 2), uint8_t((a[2] + b[2]) / 2)};
    });
}

// The bytes of a canvas, on which the model places a picture in the middle.
class Canvas {
public:
    // The picture lies in the middle, or with its top left corner at `corner`.
    Canvas(PixelFormat format, Size size, std::optional<std::pair<int, int>> corner = {})
        : format_(format),
          size_(size),
          corner_(corner),
          bytes_(*pictureSize(format, size.width, size.height), kUnwritten) {}

    // Draws into the canvas's own bytes and returns a copy; what the picture doesn't cover keeps
    // kUnwritten, which also checks that the decoder leaves the border alone. Both 565 formats
    // share one order string, so the same bytes are expected of them.
    Bytes withRgb(const Picture& picture) {
        const std::string_view order = format_ == KORVO_PIXEL_ARGB8888   ? "ARGB"
                                       : format_ == KORVO_PIXEL_RGBA8888 ? "RGBA"
                                       : format_ == KORVO_PIXEL_BGRA8888 ? "BGRA"
                                                                         : "565";
        Bytes pixel;
        forEachPixel(picture, [&](int x, int y, size_t column, size_t row) {
            // appendPixel adds to the end, so the buffer is emptied for each pixel. Its size
            // afterwards is the number of bytes per pixel, which the copy below uses as its step.
            pixel.clear();
            appendPixel(pixel, order, tripleAt(picture, x, y));
            std::ranges::copy(pixel, &bytes_[(row * size_.width + column) * pixel.size()]);
        });
        return bytes_;
    }

    // Each chroma sample of the canvas that covers two pixels of the picture across has the mean of their
    // chroma, rounded down, and is taken from the first row of the picture that it covers, wherever the
    // picture lies.
    Bytes withYcbcr(const Picture& picture) {
        // One flag for each chroma sample, so that a second row of the picture can't replace what
        // the first one stored. The index uses the full canvas width as its row length, which
        // leaves gaps but gives no two samples the same flag and stays within width times height.
        std::vector<bool> chromaStored(bytes_.size());
        // A picture that begins at canvas column 5 has phase 1: its column 0 is alone in the pair
        // of canvas columns 4 and 5, and its columns 1 and 2 share the next pair. The same phase
        // has to go into the means and into the lookup (x + phase) / 2 below.
        const int phase = cornerOf(picture).first % 2;
        const Picture means = meansOfPairs(picture, phase);
        forEachPixel(picture, [&](int x, int y, size_t column, size_t row) {
            const auto subsampling = chromaSubsampling(format_);
            const bool paired = subsampling && subsampling->horizontal == 2;
            const uint8_t* chroma = paired ? means.at((x + phase) / 2, y) : picture.at(x, y);
            if (format_ == KORVO_PIXEL_YUYV) return putYuyv(column, row, *picture.at(x, y), chroma);
            bytes_[row * size_.width + column] = *picture.at(x, y);
            if (!subsampling) return;
            const size_t sample =
                row / subsampling->vertical * size_.width + column / subsampling->horizontal;
            if (!chromaStored[sample]) putChroma(*subsampling, column, row, chroma);
            chromaStored[sample] = true;
        });
        return bytes_;
    }

private:
    std::pair<int, int> cornerOf(const Picture& picture) const {
        auto [left, top] = corner_.value_or(
            std::pair((size_.width - picture.width) / 2, (size_.height - picture.height) / 2));
        // A YUYV picture begins with a pair.
        if (format_ == KORVO_PIXEL_YUYV && !corner_) left += left % 2;
        return {left, top};
    }

    // Passes the position in the picture first and the position on the canvas after it. The order,
    // from the top down and from left to right, matters to the callers: the first row to reach a
    // chroma sample wins, and a YUYV pair is begun by its even column.
    void forEachPixel(const Picture& picture, auto put) {
        const auto [left, top] = cornerOf(picture);
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) put(x, y, left + x, top + y);
        }
    }

    void putYuyv(size_t column, size_t row, uint8_t luma, const uint8_t* chroma) {
        uint8_t* pair = &bytes_[4 * (row * ceilDiv(size_.width, 2) + column / 2)];
        // The even column writes the whole pair and puts its luma in both places; the odd column
        // then replaces the second. A picture that ends on an even column so repeats its last
        // luma. An odd column without its even one would leave the chroma unwritten, which is why
        // cornerOf moves the picture to the start of a pair.
        if (column % 2 == 0) std::ranges::copy(std::array{luma, chroma[1], luma, chroma[2]}, pair);
        pair[2] = luma;
    }

    void putChroma(Subsampling by, size_t column, size_t row, const uint8_t* chroma) {
        // On a 259 by 171 canvas at two by two, the chroma planes are 130 by 86 and begin at byte
        // 44289. Column 10 of row 5 has index 2 * 130 + 5 = 265: I420 puts Cb there and Cr 11180
        // bytes later, while NV12 puts them at 530 and 531 and NV21 swaps those two.
        const size_t width = ceilDiv(size_.width, by.horizontal), height = ceilDiv(size_.height, by.vertical);
        const size_t index = row / by.vertical * width + column / by.horizontal;
        uint8_t* planes = &bytes_[size_.width * size_.height];
        const bool paired = format_ == KORVO_PIXEL_NV12 || format_ == KORVO_PIXEL_NV21;
        const bool crFirst = format_ == KORVO_PIXEL_NV21;
        planes[paired ? 2 * index : index] = chroma[crFirst ? 2 : 1];
        planes[paired ? 2 * index + 1 : index + width * height] = chroma[crFirst ? 1 : 2];
    }

    PixelFormat format_;
    Size size_;
    std::optional<std::pair<int, int>> corner_;
    Bytes bytes_;
};

// The bytes of `rect` of a planar or semi-planar picture of `size`. Sample (i, j) of each plane is sample
// (x + i, y + j) of the picture's, with x and y the rectangle's corner over the plane's subsampling, rounded
// toward zero; kUnwritten where the picture has none.
Bytes cropYuv(PixelFormat format, const Bytes& picture, Size size, Rect rect) {
    // The format must have chroma subsampling, since the optional is read unchecked, and its luma
    // must be a plane of its own, so YUYV can't be passed.
    const Subsampling by = *chromaSubsampling(format);
    const auto chromaOf = [&](Size side) {
        return Size{ceilDiv(side.width, by.horizontal), ceilDiv(side.height, by.vertical)};
    };
    struct Plane {
        size_t from, to;  // offsets in the picture and in the crop
        Size whole, part;
        Subsampling by;
        int sampleBytes;
    };
    const Size chroma = chromaOf(size), partChroma = chromaOf(rect.size());
    const size_t luma = size.area(), partLuma = rect.size().area();
    // Luma is treated as a plane without subsampling, so that one loop copies everything.
    // Interleaved chroma is one plane of two-byte samples, which keeps Cb and Cr together.
    std::vector<Plane> planes = {{0, 0, size, rect.size(), {1, 1}, 1}};
    if (format == KORVO_PIXEL_NV12 || format == KORVO_PIXEL_NV21) {
        planes.push_back({luma, partLuma, chroma, partChroma, by, 2});
    } else {
        const size_t samples = chroma.area(), partSamples = partChroma.area();
        planes.push_back({luma, partLuma, chroma, partChroma, by, 1});
        planes.push_back({luma + samples, partLuma + partSamples, chroma, partChroma, by, 1});
    }
    Bytes out(*pictureSize(format, rect.width, rect.height), kUnwritten);
    for (const Plane& plane : planes) {
        // Integer division rounds toward zero, so at two across a rectangle from column 33 starts
        // at sample 16 and one from column -1 at sample 0. From column -2 it starts at sample -1,
        // which the bounds check below skips.
        const int left = rect.x / plane.by.horizontal, top = rect.y / plane.by.vertical;
        for (int y = 0; y < plane.part.height; ++y) {
            for (int x = 0; x < plane.part.width; ++x) {
                const int wholeX = left + x, wholeY = top + y;
                if (wholeX < 0 || wholeY < 0 || wholeX >= plane.whole.width || wholeY >= plane.whole.height)
                    continue;
                std::copy_n(
                    &picture[plane.from + (size_t(wholeY) * plane.whole.width + wholeX) * plane.sampleBytes],
                    plane.sampleBytes,
                    &out[plane.to + (size_t(y) * plane.part.width + x) * plane.sampleBytes]);
            }
        }
    }
    return out;
}

// A request, and the geometry that it must lead to.
struct Request {
    const char* name;
    uint32_t sizing;
    // `canvas` is the size asked for; `scaled` is the size of the image as decoded, before any
    // resampling.
    Size canvas, scaled;
    Rect source;  // in the scaled image
    // The size that `source` is resampled to before it is put on the canvas. A fitted picture can
    // be smaller than its canvas on one side: 251 by 167 in 200 by 202 gives 200 by 134, with the
    // height of 133.07 rounded up.
    Size placed;
};

constexpr Size kFull{kWidth, kHeight};
constexpr Rect kAll{0, 0, kWidth, kHeight};
// The tests pick entries by position: 0 has to stay the unresampled one, and 6 and 9 the reduced
// and the enlarged one. Cropped sources are centred: for 200 by 60 the source is 251 * 60 / 200 =
// 75 rows high and starts at (167 - 75) / 2 = 46.
constexpr Request kRequests[] = {
    {"exact", KORVO_OPTION_FIT_CENTERED, kFull, kFull, kAll, kFull},
    {"centred", KORVO_OPTION_FIT_CENTERED, {259, 171}, kFull, kAll, kFull},
    {"fitted", KORVO_OPTION_FIT_CENTERED, {200, 202}, kFull, kAll, {200, 134}},
    {"centred off the chroma grid", KORVO_OPTION_FIT_CENTERED, {254, 170}, kFull, kAll, kFull},
    {"fitted one row down", KORVO_OPTION_FIT_CENTERED, {200, 137}, kFull, kAll, {200, 134}},
    {"fitted five columns in", KORVO_OPTION_FIT_CENTERED, {160, 99}, kFull, kAll, {149, 99}},
    {"reduced from 1/2", KORVO_OPTION_STRETCH, {101, 70}, {126, 84}, {0, 0, 126, 84}, {101, 70}},
    {"tiny, from 1/4", KORVO_OPTION_STRETCH, {41, 25}, {63, 42}, {0, 0, 63, 42}, {41, 25}},
    {"one pixel", KORVO_OPTION_STRETCH, {1, 1}, {31, 21}, {0, 0, 31, 21}, {1, 1}},
    {"enlarged", KORVO_OPTION_STRETCH, {261, 350}, kFull, kAll, {261, 350}},
    {"wider and lower", KORVO_OPTION_STRETCH, {520, 27}, kFull, kAll, {520, 27}},
    {"sides cropped", KORVO_OPTION_FILL, {120, 120}, kFull, {42, 0, 167, kHeight}, {120, 120}},
    {"top and bottom cropped", KORVO_OPTION_FILL, {200, 60}, kFull, {0, 46, kWidth, 75}, {200, 60}},
    {"cropped only", KORVO_OPTION_FILL, {101, kHeight}, kFull, {75, 0, 101, kHeight}, {101, kHeight}},
};

class Requests : public testing::TestWithParam<Coding> {
protected:
    const Space space_ = GetParam().space;
    const Bytes file_ = run(GetParam().command, toPnm(samplePicture(kWidth, kHeight)));

    Picture source(const Request& request) const {
        const auto [x, y, width, height] = request.source;
        return crop(scaledSamples(file_, space_, request.scaled), x, y, width, height);
    }

    static bool isCoded(std::string_view name) { return name == GetParam().name; }

    bool picksNearest(const Request& request) const {
        // Both sides have to be below 100, so 41 by 25 takes the nearest pixel, but 520 by 27 and
        // 149 by 99 take the mean of four.
        return space_ == Space::YCbCr && request.placed.width < 100 && request.placed.height < 100;
    }

    Picture asRgb(const Picture& picture) const {
        return space_ == Space::Rgb ? picture : convert(picture, rgbOfYcbcr);
    }
};

TEST_P(Requests, TheModelsSamplesAreThoseOfAnIndependentDecoder) {
    // The switch -nosmooth makes djpeg repeat chroma samples instead of interpolating them. It
    // writes a grey image as PGM, which ppmtoppm turns into the three channels that the comparison
    // needs.
    const Picture expected = fromPnm(run("djpeg -dct int -nosmooth | ppmtoppm", file_));
    EXPECT_TRUE(samePixels(asRgb(source(kRequests[0])), expected, GetParam().tolerance));
}

TEST_P(Requests, GiveTheModelsPixelsInEveryRgbFormatAndRotation) {
    for (const Request& request : kRequests) {
        // The picture is resampled once, upright, and then turned a quarter at a time along with
        // its canvas, so the model expects rotation to come after resampling.
        Picture picture = asRgb(resample(source(request), request.placed, picksNearest(request)));
        Size canvas = request.canvas;
        // Only the unresampled writers store differently from one coding to the next.
        const bool everyStore = &request == kRequests || isCoded("Ycc420");
        // The order matters, because each pass adds one quarter turn to the picture. The unary
        // plus promotes the constants to the type of 0, as a braced list needs a single element
        // type.
        for (const uint32_t rotation :
             {0, +KORVO_OPTION_ROTATE_90, +KORVO_OPTION_ROTATE_180, +KORVO_OPTION_ROTATE_270}) {
            for (const PixelFormat format : kRgbFormats) {
                const bool sharesItsStore = format != KORVO_PIXEL_RGB565 && format != KORVO_PIXEL_RGBA8888;
                // A request that covers every store takes 11 decodes: five formats upright, then
                // RGB565 and RGBA8888 in three rotations. The others take one, RGBA8888 upright.
                if ((rotation != 0 && sharesItsStore) || (!everyStore && format != KORVO_PIXEL_RGBA8888))
                    continue;
                EXPECT_TRUE(sameBytes(decode(file_, format, canvas, request.sizing | rotation).value(),
                                      Canvas(format, canvas).withRgb(picture)))
                    << request.name << ", format " << format << ", rotation " << rotation;
            }
            if (!everyStore) break;
            picture = turnedClockwise(picture);
            std::swap(canvas.width, canvas.height);
        }
    }
}

TEST_P(Requests, GiveTheModelsSamplesInEveryYuvFormat) {
    for (const Request& request : kRequests) {
        const Picture samples = source(request);
        Picture picture = resample(samples, request.placed, picksNearest(request));
        // Conversion follows resampling, as in asRgb; the other order would round differently.
        if (space_ == Space::Rgb) picture = convert(picture, ycbcrOfRgb);
        std::vector<PixelFormat> formats(std::begin(kYuvFormats), std::end(kYuvFormats));
        if (space_ == Space::Gray) formats.push_back(KORVO_PIXEL_GRAY8);
        for (const PixelFormat format : formats) {
            EXPECT_TRUE(sameBytes(decode(file_, format, request.canvas, request.sizing).value(),
                                  Canvas(format, request.canvas).withYcbcr(picture)))
                << request.name << ", format " << format;
        }
    }
}

TEST_P(Requests, ARectangleAtAnyOriginIsTheCrop) {
    const Request* const requests[] = {&kRequests[0], &kRequests[6], &kRequests[9]};
    for (const Request* request : requests) {
        // The mean of four is right for all three requests, as their placed widths of 251, 101 and
        // 261 are not below 100.
        const Picture whole = resample(source(*request), request->placed, false);
        const Picture wholeYcbcr = space_ == Space::Rgb ? convert(whole, ycbcrOfRgb) : whole;
        // Over the top or left edge the picture begins inside the rectangle, perhaps off its chroma grid.
        for (const Rect rect : {Rect{33, 17, 50, 36}, Rect{16, 32, 1, 1}, Rect{1, 2, 100, 67},
                                Rect{-1, -3, 40, 30}, Rect{-2, -1, 9, 20}}) {
            const int left = std::max(rect.x, 0), top = std::max(rect.y, 0);
            // The part is clipped at the top and left alone, so a rectangle must end inside the
            // smallest placed picture, 101 by 70. The one at (-1, -3) of 40 by 30 leaves 39 by 27
            // pixels, which begin at (1, 3) of the output.
            const Picture part =
                crop(whole, left, top, rect.x + rect.width - left, rect.y + rect.height - top);
            for (const PixelFormat format : {KORVO_PIXEL_BGRA8888, KORVO_PIXEL_RGB565, KORVO_PIXEL_NV21,
                                             KORVO_PIXEL_I420, KORVO_PIXEL_I440, KORVO_PIXEL_I444}) {
                Canvas canvas(format, {rect.width, rect.height}, std::pair(left - rect.x, top - rect.y));
                const Size placed = request->placed;
                // YUV is modelled by drawing the whole picture and cropping its planes, because
                // chroma pairs are counted from the picture's edge and not from the rectangle's.
                // From column 33 the first chroma sample is the mean of columns 32 and 33.
                const Bytes expected =
                    chromaSubsampling(format)
                        ? cropYuv(format, Canvas(format, placed, std::pair(0, 0)).withYcbcr(wholeYcbcr),
                                  placed, rect)
                        : canvas.withRgb(asRgb(part));
                EXPECT_TRUE(sameBytes(decode(file_, format, request->canvas, request->sizing, rect).value(),
                                      expected))
                    << request->name << ", format " << format << ", from column " << rect.x;
            }
        }
    }
}

TEST_P(Requests, FailForAFormatThatCannotBeWritten) {
    EXPECT_FALSE(decode(file_, KORVO_PIXEL_RGB888, kFull, 0));
    EXPECT_FALSE(decode(file_, KORVO_PIXEL_INDEX8, kFull, 0));
    EXPECT_EQ(decode(file_, KORVO_PIXEL_GRAY8, kFull, 0).has_value(), space_ == Space::Gray);
}

// In Cmyk, perl sets the transform byte of the Adobe marker from 2 to 0, so the same samples are
// read as plain CMYK instead of YCCK. YccUnequalChroma gives Cb and Cr different heights. The test
// of the RGB formats looks for the name Ycc420, and renaming it would quietly drop most of that
// test's decodes.
constexpr Coding kCodings[] = {
    {"Gray", "cjpeg -grayscale", Space::Gray},
    {"Ycc444", "cjpeg -sample 1x1", Space::YCbCr},
    {"Ycc422", "cjpeg -sample 2x1", Space::YCbCr},
    {"Ycc440", "cjpeg -sample 1x2", Space::YCbCr},
    {"Ycc420", "cjpeg -sample 2x2", Space::YCbCr},
    {"YccUnequalChroma", "cjpeg -sample 3x2,1x1,1x2", Space::YCbCr},
    {"Rgb", "cjpeg -rgb -sample 2x2,1x1,1x1", Space::Rgb},
    {"Cmyk", R"(convert - -colorspace CMYK jpeg:- | perl -0777 -pe 's/(Adobe.{6})\x02/$1\x00/s')", Space::Rgb,
     1},
    {"Ycck", "convert - -colorspace CMYK jpeg:-", Space::Rgb, 4},
};

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(, Requests, testing::ValuesIn(kCodings),
                         [](const auto& test) { return test.param.name; });

// Its first pixel lies outside the image, and is left as it was; the chroma is that of the image's first
// pair.
TEST(Yuyv, ARectangleThatBeginsLeftOfTheImageStaysInItsBuffer) {
    const Bytes file = sampleJpeg(16, 16);
    Bytes expected = decode(file, KORVO_PIXEL_YUYV, {16, 16}, 0, {0, 0, 2, 3}).value();
    for (size_t pair = 0; pair < expected.size(); pair += 4) {
        // A pair is luma, Cb, luma, Cr. One column further left, the image's first luma moves to
        // the second place, so it is copied before the first is marked unwritten.
        expected[pair + 2] = expected[pair];
        expected[pair] = kUnwritten;
    }
    EXPECT_TRUE(sameBytes(decode(file, KORVO_PIXEL_YUYV, {16, 16}, 0, {-1, 0, 2, 3}).value(), expected));
}

TEST(OutputStage, FailsCleanlyWithoutAnyOneOfItsRows) {
    // Turned, the image is 32 by 48, and 20 by 30 lies between that and its half, so the decode
    // has to resample as well as rotate.
    constexpr Size kTurned{20, 30};
    TestSource source(sampleJpeg(48, 32));
    const DecInfoPtr info = source.open(KORVO_PIXEL_RGBA8888, KORVO_OPTION_ROTATE_90);
    const Bytes expected = decodeWhole(*info, kTurned.width, kTurned.height).value();
    const GuardedBuffer out(expected.size());
    // One info serves the reference decode and all attempts, so a failed call must return 0 and
    // still leave the info fit for the next.
    failEachInTurn(
        Resource::Memory,
        [&] { return ZIRUDEROR_DecodeJPEG(info.get(), out.data(), kTurned.width, kTurned.height); },
        [](int answer, bool disturbed) { EXPECT_EQ(answer, disturbed ? 0 : 1); });
    EXPECT_TRUE(sameBytes(out, expected));
}

TEST(TransformOptions, TheAlternativeTablesGiveTheSamePixels) {
    const Bytes file = sampleJpeg(64, 48, "-grayscale");
    for (const Size size : {Size{64, 48}, Size{32, 24}}) {
        EXPECT_TRUE(sameBytes(decode(file, KORVO_PIXEL_GRAY8, size, KORVO_OPTION_ALTERNATIVE_IDCT).value(),
                              decode(file, KORVO_PIXEL_GRAY8, size, 0).value()));
    }
}

TEST(TransformOptions, LimitedChromaIsCompressedAndLumaIsNot) {
    constexpr Size kEighth{8, 6};
    const Bytes file = sampleJpeg(64, 48, "-sample 1x1");
    Bytes expected = decode(file, KORVO_PIXEL_I444, kEighth, 0).value();
    // Skips the luma plane, the first third. A sample of 200 becomes 128 + 1080 / 16 = 195; 255 is
    // first clamped to 240 and becomes 233, and 16 becomes 23. The division rounds toward zero, so
    // values on both sides of 128 move toward it alike.
    for (uint8_t& sample : std::span(expected).subspan(expected.size() / 3))
        sample = 128 + 15 * (std::clamp<int>(sample, 16, 240) - 128) / 16;
    EXPECT_TRUE(
        sameBytes(decode(file, KORVO_PIXEL_I444, kEighth, KORVO_OPTION_LIMIT_CHROMA).value(), expected));
}

// Only the two-phase calls honour decode modes, and only for large images.
TEST(FastDecodeMode, RepeatsThePixelsOfTheNextSmallerScale) {
    constexpr int kSide = 1024;
    const Bytes file = run("cjpeg", toPnm(samplePicture(kSide, kSide)));
    TestSource source(file);
    const DecInfoPtr info = source.open();
    // The mode is set before the first phase, and both phases are given the same divisor, 4, which
    // makes the output 256 by 256.
    ZIRUDEROR_SetDecMode(info.get(), 2);
    const Size quarter{kSide / 4, kSide / 4};
    const GuardedBuffer out(*pictureSize(KORVO_PIXEL_RGBA8888, quarter.width, quarter.height));
    ASSERT_EQ(ZIRUDEROR_SkiaInitializeJPEG(info.get(), 4), 1);
    ASSERT_EQ(ZIRUDEROR_SkiaDecodeJPEG(info.get(), out.data(), 4), 1);

    // Each pixel of the 128 by 128 image should fill a two by two block: (128 * i + 64) / 256 is 0
    // for i = 0 and 1, and 1 for i = 2 and 3.
    const Picture eighth = scaledSamples(file, Space::YCbCr, {kSide / 8, kSide / 8});
    EXPECT_TRUE(samePixels(out, toRgba(convert(resample(eighth, quarter, true), rgbOfYcbcr))));
}

}  // namespace
}  // namespace korvo::test
