// A whole picture at one sample size is one answer in every front end: the full-size picture put through
// the format's sampling rule on the grid of the sides rounded to nearest, of which a side rounded down lacks
// only the last column or row. The cases cross the variants of each point-sampled format with the pixel
// formats, the sample sizes, the sources and the front ends, every pair of values at least once.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <set>

#include "bindings/native/samples.h"
#include "formats/fixtures.h"
#include "foundation/geometry.h"

namespace korvo::test {
namespace {

// Both sides are prime, so no sample size from 2 to 16 divides them and each reduction has to
// round. At 1/2 the nearest sides are 79 x 52 and the rounded-down ones 78 x 51.
constexpr Size kImage = {157, 103};

// How the format samples its picture down; a PNG is judged only as the crop of its nearest picture, since its
// rounded-up sides take every s-th row and column and its others are resampled.
enum class Rule { Point, FourPoint, Grey, CropOfNearest };

// `file` is a function, so a picture is encoded when a test asks for it and not while the table is
// built.
struct Variant {
    const char* name;
    Rule rule;
    std::function<Bytes()> file;
};

// Run-length data (compression 1) is written by hand and is always 8 bits deep, whatever `depth`
// says; the other kinds leave their pixels to BmpFile.
Bytes bmp(int depth, uint32_t compression = 0, std::vector<uint32_t> masks = {}) {
    if (compression == 1) {
        // Runs of four pixels of one index across each row, and an end of line after it.
        Bytes data;
        for (int y = 0; y < kImage.height; ++y) {
            for (int x = 0; x < kImage.width; x += 4) {
                // The last run is cut to fit the row: 157 is 39 runs of four and one of a single
                // pixel. A full run there would pass the end of the row.
                data.push_back(uint8_t(std::min(4, kImage.width - x)));
                // Neighbouring runs differ by 4 * 7 = 28 modulo 251, so a sample taken from the
                // wrong run has another index.
                data.push_back(uint8_t((x * 7 + y * 13) % 251));
            }
            data.insert(data.end(), {0, 0});
        }
        // The pair 0, 1 ends the bitmap, as 0, 0 ends a row.
        data.insert(data.end(), {0, 1});
        return BmpFile{
            .width = kImage.width, .height = kImage.height, .depth = 8, .compression = 1, .data = data}
            .write();
    }
    return BmpFile{.width = kImage.width,
                   .height = kImage.height,
                   .depth = depth,
                   .compression = compression,
                   .masks = masks}
        .write();
}

// A `transparentIndex` of -1 means that no colour is transparent. The second frame of an animated
// file covers only part of the canvas. The reference comes from a full-size decode of the same
// file, so what is tested is that the reduced pictures agree with it.
Bytes gif(bool interlaced, int transparentIndex, bool animated) {
    GifFile file{.width = kImage.width, .height = kImage.height};
    file.frames.push_back({.width = kImage.width,
                           .height = kImage.height,
                           .transparentIndex = transparentIndex,
                           .interlaced = interlaced});
    if (animated) file.frames.push_back({.left = 9, .top = 7, .width = 40, .height = 30, .delay = 10});
    return file.write();
}

Bytes wbmp() {
    const auto multibyte = [](Bytes& file, int value) {
        // Seven bits to a byte, with the top bit set on all but the last: 157 becomes 0x81 0x1D
        // and 103 stays 0x67. Two bytes are the most written, so a value must be below 16384.
        if (value >= 128) file.push_back(uint8_t(0x80 | value >> 7));
        file.push_back(uint8_t(value & 0x7F));
    };
    Bytes file = {0, 0};
    multibyte(file, kImage.width);
    multibyte(file, kImage.height);
    // Each row starts on a new byte: 157 pixels take 20 bytes, and 103 rows 2060.
    append(file, randomBytes(size_t(kImage.width + 7) / 8 * kImage.height, 5));
    return file;
}

// A Case refers to a variant by its position here, and coveringTable derives the other axes from
// that position. Adding or moving an entry therefore changes the combinations tested;
// SampleGridTable checks that every pair is still met.
const std::vector<Variant>& variants() {
    static const std::vector<Variant> all = {
        {"Bmp1", Rule::FourPoint, [] { return bmp(1); }},
        {"Bmp4", Rule::FourPoint, [] { return bmp(4); }},
        {"Bmp8", Rule::FourPoint, [] { return bmp(8); }},
        {"Bmp16", Rule::FourPoint, [] { return bmp(16); }},
        {"Bmp16Fields", Rule::FourPoint,
         [] {
             // Masks for 5, 6 and 5 bits of red, green and blue, where a 16-bit BMP without masks
             // has five bits for each.
             return bmp(16, 3, {0xF800, 0x07E0, 0x001F});
         }},
        {"Bmp24", Rule::FourPoint, [] { return bmp(24); }},
        {"Bmp32", Rule::FourPoint, [] { return bmp(32); }},
        {"BmpRunLength", Rule::FourPoint, [] { return bmp(8, 1); }},
        {"Gif", Rule::Point, [] { return gif(false, -1, false); }},
        {"GifInterlaced", Rule::Point, [] { return gif(true, -1, false); }},
        {"GifTransparent", Rule::Point, [] { return gif(false, 3, false); }},
        {"GifAnimated", Rule::Point, [] { return gif(false, -1, true); }},
        {"Wbmp", Rule::Grey, wbmp},
        {"PngRgba", Rule::CropOfNearest,
         [] { return PngFile{.width = kImage.width, .height = kImage.height}.write(); }},
        {"PngPaletteInterlaced", Rule::CropOfNearest,
         [] {
             return PngFile{
                 .width = kImage.width, .height = kImage.height, .colorType = 3, .interlaced = true}
                 .write();
         }},
    };
    return all;
}

// The first two round the sides to nearest and the Korvo pair rounds them down; `decode` below
// depends on this to size its buffers.
enum class FrontEnd { KvNewPicture, KvIntoBuffer, Korvo, KorvoOpt };
constexpr std::array kFrontEnds = {FrontEnd::KvNewPicture, FrontEnd::KvIntoBuffer, FrontEnd::Korvo,
                                   FrontEnd::KorvoOpt};
constexpr std::array kFormats = {KORVO_PIXEL_RGBA8888, KORVO_PIXEL_BGRA8888, KORVO_PIXEL_RGB565};
constexpr int kLargestSampleSize = 16;

// One row of the table: the five axes whose values are paired.
struct Case {
    size_t variant;
    int sampleSize;
    PixelFormat format;
    bool fromFile;
    FrontEnd frontEnd;
};

// The largest two axes in full, and each smaller one stepping with both, so that every pair meets.
std::vector<Case> coveringTable() {
    std::vector<Case> table;
    for (size_t v = 0; v < variants().size(); ++v) {
        for (int s = 1; s <= kLargestSampleSize; ++s) {
            // For v = 5 and s = 2 this gives BGRA8888 (7 % 3 = 1), a buffer ((2 + 2) % 2 = 0) and
            // KvNewPicture ((5 + 6 + 1) % 4 = 0). The terms v / 2 and v / 4 keep source and front
            // end from moving together: with plain v in both, their parities would match and a
            // buffer would meet only the first and third front ends.
            table.push_back({v, s, kFormats[(v + size_t(s)) % kFormats.size()], (v / 2 + size_t(s)) % 2 == 1,
                             kFrontEnds[(v + 3 * size_t(s) + v / 4) % kFrontEnds.size()]});
        }
    }
    return table;
}

TEST(SampleGridTable, MeetsEveryPairOfValues) {
    // An entry is an axis and its value, then a second axis and its value. Keeping the axis
    // numbers in it stops equal values of different axes from being taken for one another.
    std::set<std::array<int, 4>> pairs;
    for (const Case& c : coveringTable()) {
        const std::array<int, 5> values = {int(c.variant), c.sampleSize, int(c.format), int(c.fromFile),
                                           int(c.frontEnd)};
        for (int a = 0; a < 5; ++a) {
            for (int b = a + 1; b < 5; ++b) pairs.insert({a, values[a], b, values[b]});
        }
    }
    const int counts[5] = {int(variants().size()), kLargestSampleSize, int(kFormats.size()), 2,
                           int(kFrontEnds.size())};
    size_t expected = 0;
    for (int a = 0; a < 5; ++a) {
        for (int b = a + 1; b < 5; ++b) expected += size_t(counts[a]) * counts[b];
    }
    // Comparing sizes is enough, since the set holds no duplicates and the table draws only on the
    // values counted here. With 15 variants the sum is 545 pairs, met by 240 cases.
    EXPECT_EQ(pairs.size(), expected);
}

int sides(int length, int s, bool nearest) {
    // Halves round up: 157 at 1/2 is 316 / 4 = 79, against 78 rounded down. A side never falls
    // below 1, so a length of 1 at 1/16 still has a cell.
    return std::max(nearest ? (2 * length + s) / (2 * s) : length / s, 1);
}

// The model: the full-size RGBA picture sampled on the grid of the nearest sides.
Picture model(const Picture& whole, Rule rule, int s, Size size) {
    // The grid is that of the nearest sides even when `size` is rounded down, so a smaller picture
    // only lacks cells at its far edges and the others do not shift.
    const Size grid = {sides(whole.width, s, true), sides(whole.height, s, true)};
    // Takes the pixel at the middle of a cell. With 157 columns in 79 cells, cell 0 reads column
    // 0, cell 1 column 2 (235 / 79) and cell 78 column 156, the last. The offset is less than
    // `length`, so the result stays inside the picture for each i below `cells`.
    const auto point = [](int i, int length, int cells) {
        return int((int64_t{i} * length + length / 2) / cells);
    };
    // The pixels a quarter and three quarters along the cell: columns 0 and 1 for cell 0 of those
    // 79, and 155 and 156 for the last. In a cell narrower than two pixels both can be the same
    // one, which then counts twice.
    const auto quarters = [](int i, int length, int cells) {
        return std::pair(int((int64_t{i} * length + length / 4) / cells),
                         int((int64_t{i} * length + int64_t{length} * 3 / 4) / cells));
    };
    Picture out{size.width, size.height, 4, Bytes(size_t(size.width) * size.height * 4)};
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            uint8_t* pixel = out.at(x, y);
            // At full size the rule plays no part: the pixel is copied with its alpha, as it is
            // for point sampling, where a transparent GIF pixel has to stay transparent.
            if (s == 1 || rule == Rule::Point) {
                const uint8_t* from =
                    s == 1 ? whole.at(x, y)
                           : whole.at(point(x, whole.width, grid.width), point(y, whole.height, grid.height));
                std::copy_n(from, 4, pixel);
                continue;
            }
            const auto [left, right] = quarters(x, whole.width, grid.width);
            const auto [top, bottom] = quarters(y, whole.height, grid.height);
            for (int c = 0; c < 3; ++c) {
                // Dividing the whole sum by 4 loses less than 1. For a WBMP each sample is 0 or
                // 255, so sum / 255 is the number of white ones: three give 189 and four give 252,
                // not 255.
                int sum = 0;
                for (const int v : {top, bottom}) {
                    for (const int u : {left, right}) sum += whole.at(u, v)[c];
                }
                // WBMP counts white samples in steps of 63.
                pixel[c] = uint8_t(rule == Rule::Grey ? sum / 255 * 63 : sum / 4);
            }
            pixel[3] = 255;
        }
    }
    return out;
}

// For the two 32-bit formats only; the test compares RGB565 as bytes and does not come here.
Picture asRgba(ByteSpan pixels, Size size, PixelFormat format) {
    Picture out{size.width, size.height, 4, Bytes(pixels.begin(), pixels.end())};
    if (format == KORVO_PIXEL_BGRA8888) {
        for (size_t i = 0; i < out.pixels.size(); i += 4) std::swap(out.pixels[i], out.pixels[i + 2]);
    }
    return out;
}

class SampleGrid : public testing::Test {
protected:
    // `size` is worked out from the sample size and not read back from the decoder, so a picture
    // of other sides shows as wrong pixels.
    struct Decoded {
        int result = 0;
        Size size;
        Bytes pixels;
    };

    // Runs one case through the front end it names. Both forms of the source are passed in and
    // `fromFile` picks one; a path goes with a length of 0.
    static Decoded decode(const Case& c, const GuardedBuffer& bytes, const char* path) {
        const int length = int(bytes.size());
        const int s = c.sampleSize;
        const bool nearest = c.frontEnd == FrontEnd::KvNewPicture || c.frontEnd == FrontEnd::KvIntoBuffer;
        const Size size = {sides(kImage.width, s, nearest), sides(kImage.height, s, nearest)};
        const size_t bytesOf = size_t(size.width) * size.height * (c.format == KORVO_PIXEL_RGB565 ? 2 : 4);
        Decoded decoded{0, size, {}};
        if (c.frontEnd == FrontEnd::KvNewPicture) {
            KvDecodeParam param = {.sampleSize = s, .colorFormat = int32_t(c.format)};
            void* picture =
                c.fromFile ? decodeFile(path, &param) : decodeByteArray(bytes.data(), length, &param);
            decoded.result = picture != nullptr;
            decoded.pixels = adopt(picture, bytesOf);
            return decoded;
        }
        // Filled with a byte that is neither black nor opaque, so pixels the decoder leaves out
        // are likely to differ from the expected picture.
        const GuardedBuffer out(bytesOf, 0x5A);
        const void* source = c.fromFile ? static_cast<const void*>(path) : bytes.data();
        const int sourceSize = c.fromFile ? 0 : length;
        // No colour format is set, because KvDecodeImage takes it as an argument of its own.
        KvDecodeParam param = {.sampleSize = s};
        KjpgDecodeOpt opt{};
        switch (c.frontEnd) {
            case FrontEnd::KvIntoBuffer:
                decoded.result = KvDecodeImage(source, out.data(), sourceSize, c.format, &param);
                break;
            case FrontEnd::Korvo:
                decoded.result = c.fromFile
                                     ? KorvoDecodeFile(path, out.data(), 0, c.format, s)
                                     : KorvoDecodeBuffer(bytes.data(), out.data(), length, c.format, s);
                break;
            default:
                decoded.result =
                    c.fromFile ? KorvoDecodeFileOpt(path, out.data(), 0, c.format, s, &opt)
                               : KorvoDecodeBufferOpt(bytes.data(), out.data(), length, c.format, s, &opt);
                // This front end also reports the sides it wrote, which have to be the
                // rounded-down ones that sized the buffer.
                EXPECT_EQ(std::pair(opt.width, opt.height), std::pair(size.width, size.height));
                break;
        }
        decoded.pixels = out.bytes();
        return decoded;
    }
};

TEST_F(SampleGrid, EveryFrontEndGivesTheModelsPixels) {
    // Each file is encoded and decoded at full size once, and its 16 cases share the result. Both
    // lists run parallel to variants(), so c.variant indexes all three.
    std::vector<Bytes> files;
    std::vector<Picture> wholes;
    for (const Variant& variant : variants()) {
        files.push_back(variant.file());
        wholes.push_back(wholeRgba(files.back()));
        ASSERT_EQ(std::pair(wholes.back().width, wholes.back().height),
                  std::pair(kImage.width, kImage.height))
            << variant.name;
    }
    // Mismatches are counted and the loop goes on, so a run shows which combinations fail
    // together. A decode that fails outright stops the test.
    int failures = 0;
    for (const Case& c : coveringTable()) {
        const Variant& variant = variants()[c.variant];
        SCOPED_TRACE(testing::Message()
                     << variant.name << " s " << c.sampleSize << " format " << c.format
                     << (c.fromFile ? " file" : " buffer") << " front end " << int(c.frontEnd));
        const GuardedBuffer bytes(files[c.variant]);
        const TempFile file(files[c.variant]);
        const Decoded decoded = decode(c, bytes, file.path().c_str());
        ASSERT_EQ(decoded.result, 1);
        if (c.format == KORVO_PIXEL_RGB565 || variant.rule == Rule::CropOfNearest) {
            // RGB565 is the format's own: it agrees with the nearest picture's, cropped.
            Case nearest = c;
            // The same format, source and sample size through a front end with nearest sides. At
            // 1/2 a Korvo picture of 78 x 51 is compared with the first 78 columns and 51 rows of
            // one of 79 x 52.
            nearest.frontEnd = FrontEnd::KvIntoBuffer;
            const Decoded reference = decode(nearest, bytes, file.path().c_str());
            const int pixelSize = c.format == KORVO_PIXEL_RGB565 ? 2 : 4;
            const Picture cropped =
                crop({reference.size.width, reference.size.height, pixelSize, reference.pixels}, 0, 0,
                     decoded.size.width, decoded.size.height);
            failures += !sameBytes(decoded.pixels, cropped.pixels);
            EXPECT_TRUE(sameBytes(decoded.pixels, cropped.pixels));
            continue;
        }
        // Four-point sums of 32-bit pixels quarter each sample first; a GIF's colour entries clear the
        // lowest bit of their first byte, which is blue in BGRA.
        const bool bgra = c.format == KORVO_PIXEL_BGRA8888;
        // Four samples of 3 average to 3, but quartered one by one they give 0, so the largest
        // loss is 3. The clear lowest bit of a GIF accounts for a difference of 1; otherwise the
        // match is exact.
        const int tolerance = variant.rule == Rule::FourPoint       ? 3
                              : bgra && variant.rule == Rule::Point ? 1
                                                                    : 0;
        const Picture expected = model(wholes[c.variant], variant.rule, c.sampleSize, decoded.size);
        const auto same = samePixels(asRgba(decoded.pixels, decoded.size, c.format), expected, tolerance);
        failures += !same;
        EXPECT_TRUE(same);
    }
    EXPECT_EQ(failures, 0) << "of " << coveringTable().size() << " cases";
}

}  // namespace
}  // namespace korvo::test

namespace korvo::test {
namespace {

// A DNG through the Kv calls: served in the code asked for, or refused with nothing written, for every
// code, call and sample size, judged against the decoder's own RGBA8888 and RGB565 pictures.
TEST(DngColorCodes, AreServedAsAskedOrRefused) {
    const GuardedBuffer bytes(kDng.file());
    const TempFile file(bytes.bytes());
    const int length = int(bytes.size());
    // The decoder's own picture at 1/s, in RGBA8888 when `rgbaFlag` is set and in RGB565 when not.
    // The buffer has to follow the flag, with four or two bytes to a pixel.
    const auto reference = [&](int s, int rgbaFlag) {
        KvDecodeParam param = {.sampleSize = s};
        const Size size = {sides(kWidth, s, true), sides(kHeight, s, true)};
        Bytes out(size_t(size.width) * size.height * (rgbaFlag ? 4 : 2));
        EXPECT_EQ(KDngDecodeBuffer2Buf(reinterpret_cast<const char*>(bytes.data()), length, out.data(), 0,
                                       rgbaFlag, &param),
                  KORVO_DNG_OK);
        return out;
    };
    // The first three are served. The rest are a planar code, two other packed ones and two
    // numbers that are no code here, one of them negative.
    const std::array<int, 8> codes = {KORVO_PIXEL_RGBA8888,
                                      KORVO_PIXEL_BGRA8888,
                                      KORVO_PIXEL_RGB565,
                                      KORVO_PIXEL_I420,
                                      KORVO_PIXEL_ARGB8888,
                                      KORVO_PIXEL_RGB565_ALT,
                                      99,
                                      -1};
    constexpr int kCalls = 4;
    int failures = 0;
    for (size_t f = 0; f < codes.size(); ++f) {
        for (int call = 0; call < kCalls; ++call) {
            const int code = codes[f];
            // Moves with both the code and the call, so each code meets the sizes 1, 2 and 3 over
            // its four calls, and each call meets them over the codes.
            const int s = int(f + size_t(call)) % 3 + 1;
            SCOPED_TRACE(testing::Message() << "code " << code << " call " << call << " s " << s);
            const bool served =
                code == KORVO_PIXEL_RGBA8888 || code == KORVO_PIXEL_BGRA8888 || code == KORVO_PIXEL_RGB565;
            const Size size = {sides(kWidth, s, true), sides(kHeight, s, true)};
            // A refused code gets four bytes to a pixel, enough for a mistaken RGBA8888 answer to
            // land in the buffer, where the check for untouched bytes finds it.
            const size_t bytesOf = size_t(size.width) * size.height * (code == KORVO_PIXEL_RGB565 ? 2 : 4);
            KvDecodeParam param = {.sampleSize = s, .colorFormat = code};
            // Stays unset when the call refuses, which keeps a refusal apart from any picture.
            std::optional<Bytes> got;
            // Calls 0 and 1 return a new picture, so the reason for a refusal is read from the
            // block; calls 2 and 3 fill the caller's buffer and return the code themselves.
            if (call < 2) {
                void* picture = call == 0 ? decodeByteArray(bytes.data(), length, &param)
                                          : decodeFile(file.path().c_str(), &param);
                if (picture) got = adopt(picture, bytesOf);
                if (!served) {
                    EXPECT_EQ(param.dngResult, KORVO_DNG_ERROR_NOT_YET_IMPLEMENTED);
                }
            } else {
                const GuardedBuffer out(bytesOf, 0x5A);
                const int result =
                    call == 2 ? KvDecodeDNGByteArray(bytes.data(), length, out.data(), 0, code, &param)
                              : KvDecodeDNGFile(file.path().c_str(), out.data(), 0, code, &param);
                if (result == KORVO_DNG_OK) got = out.bytes();
                if (!served) {
                    EXPECT_EQ(result, KORVO_DNG_ERROR_NOT_YET_IMPLEMENTED);
                    EXPECT_EQ(out.bytes(), Bytes(bytesOf, 0x5A));
                }
            }
            if (!served) {
                failures += got.has_value();
                EXPECT_FALSE(got);
                continue;
            }
            ASSERT_TRUE(got);
            // There is no BGRA8888 reference: it is the RGBA8888 one with the first and third byte
            // of each pixel exchanged. The comparison is exact, since both pictures come from the
            // same decoder.
            Bytes expected = reference(s, code != KORVO_PIXEL_RGB565);
            if (code == KORVO_PIXEL_BGRA8888) {
                for (size_t i = 0; i < expected.size(); i += 4) std::swap(expected[i], expected[i + 2]);
            }
            failures += *got != expected;
            EXPECT_TRUE(sameBytes(*got, expected));
        }
    }
    EXPECT_EQ(failures, 0) << "of " << codes.size() * kCalls << " cases";
}

}  // namespace
}  // namespace korvo::test

namespace korvo::test {
namespace {

// Small sides, below the sample size too, where a cell is most of the image: the picture whose sides are
// rounded down is that of the sides rounded to nearest, cropped, for each way of sampling.
TEST(SampleGridSmallSides, ARoundedDownPictureIsTheCropOfTheNearestOne) {
    // Some of these round up to more cells than they round down to: 13 at 1/8 has 2 cells to
    // nearest and 1 rounded down. Others have one cell either way, as 1 has at each size.
    const int lengths[] = {1, 2, 3, 5, 7, 13};
    int failures = 0, cases = 0;
    for (const int width : lengths) {
        for (const int height : lengths) {
            GifFile gif{.width = width, .height = height};
            gif.frames.push_back({.width = width, .height = height});
            // The GIF is point-sampled and the BMPs are four-point, one through a palette and one
            // with 32-bit pixels.
            const Bytes files[] = {gif.write(), BmpFile{.width = width, .height = height, .depth = 8}.write(),
                                   BmpFile{.width = width, .height = height, .depth = 32}.write()};
            for (const Bytes& file : files) {
                const GuardedBuffer bytes(file);
                for (int s = 1; s <= kLargestSampleSize; ++s) {
                    const Size nearest = {sides(width, s, true), sides(height, s, true)};
                    const Size down = {sides(width, s, false), sides(height, s, false)};
                    // Each buffer has exactly the size its call should fill, with nearest sides
                    // here and rounded-down sides for `part`. No rounded-down side is the longer
                    // one, so the crop below always fits.
                    const GuardedBuffer whole(size_t(nearest.width) * nearest.height * 4, 0);
                    const GuardedBuffer part(size_t(down.width) * down.height * 4, 0);
                    KvDecodeParam param = {.sampleSize = s};
                    ASSERT_EQ(KvDecodeImage(bytes.data(), whole.data(), int(bytes.size()),
                                            KORVO_PIXEL_RGBA8888, &param),
                              1);
                    ASSERT_EQ(KorvoDecodeBuffer(bytes.data(), part.data(), int(bytes.size()),
                                                KORVO_PIXEL_RGBA8888, s),
                              1);
                    // The crop starts at the top left because both pictures share one grid: for 13
                    // at 1/8 the single cell has to equal the first of the two, and not be a
                    // sample of the whole width.
                    const Picture expected = crop({nearest.width, nearest.height, 4, whole.bytes()}, 0, 0,
                                                  down.width, down.height);
                    ++cases;
                    if (part.bytes() != expected.pixels) {
                        ++failures;
                        // Names the sides and the scale and lets the loop go on, so one run lists
                        // the failing ones among its 36 * 3 * 16 = 1728 cases.
                        ADD_FAILURE() << width << " x " << height << " at 1/" << s;
                    }
                }
            }
        }
    }
    EXPECT_EQ(failures, 0) << "of " << cases << " cases";
}

}  // namespace
}  // namespace korvo::test
