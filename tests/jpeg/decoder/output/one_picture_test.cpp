// One picture through every writer and strategy. Each case of a pairwise covering table over the source's
// sampling, the pixel layout, the output size, the canvas with its placement and the strategy is held against
// the layouts that the documented rules make of one decode at that request: half-width chroma the mean of
// each pair of pixels, half-height chroma that of the first row, a YUYV picture from an even column, and RGB
// and YCbCr related by the colour equations. The requests test holds that decode itself against a model.
#include <korvo/probe.h>

#include <functional>
#include <map>
#include <set>

#include "color_model.h"
#include "foundation/geometry.h"
#include "foundation/pixel_format.h"
#include "support/failure_injection.h"
#include "support/jpeg.h"

namespace korvo::test {
namespace {

constexpr Size kImage{203, 131};

struct Sampling {
    const char* name;
    const char* command;  // turns a PPM file into a JPEG with a restart marker after each MCU row
    bool rgbCoded = false;
    bool gray = false;
};

constexpr Sampling kSamplings[] = {
    {"gray", "cjpeg -grayscale -restart 1", false, true},
    {"4:4:4", "cjpeg -sample 1x1 -restart 1"},
    {"4:2:2", "cjpeg -sample 2x1 -restart 1"},
    {"4:2:0", "cjpeg -sample 2x2 -restart 1"},
    {"4:4:0", "cjpeg -sample 1x2 -restart 1"},
    {"4:1:1", "cjpeg -sample 4x1 -restart 1"},
    {"RGB", "cjpeg -rgb -sample 1x1 -restart 1", true},
    {"CMYK", "convert - -colorspace CMYK jpeg:- | jpegtran -restart 1", true},
};

struct Layout {
    PixelFormat format;
    const char* order;  // of an RGB format's bytes, or null
};

constexpr Layout kLayouts[] = {
    {KORVO_PIXEL_RGBA8888, "RGBA"},
    {KORVO_PIXEL_BGRA8888, "BGRA"},
    {KORVO_PIXEL_ARGB8888, "ARGB"},
    {KORVO_PIXEL_RGB565, "565"},
    {KORVO_PIXEL_I420},
    {KORVO_PIXEL_I422},
    {KORVO_PIXEL_I440},
    {KORVO_PIXEL_I444},
    {KORVO_PIXEL_YUYV},
    {KORVO_PIXEL_NV12},
    {KORVO_PIXEL_NV21},
    {KORVO_PIXEL_GRAY8},
};

// At the reduced scales, with their sides rounded to nearest or down, and between them.
constexpr Size kSizes[] = {kImage,    {102, 66}, {101, 65}, {51, 33}, {25, 16},
                           {150, 97}, {60, 40},  {30, 19},  {13, 8}};

struct Placement {
    const char* name;
    uint32_t sizing;
    Size grow;  // of the canvas beyond the size
    bool halfHeight = false;
};

constexpr Placement kPlacements[] = {
    {"exact", KORVO_OPTION_FIT_CENTERED, {0, 0}},
    {"centred at an odd column", KORVO_OPTION_FIT_CENTERED, {7, 5}},
    {"top left", KORVO_OPTION_FIT_TOP_LEFT, {6, 4}},
    {"tight in a wider canvas", KORVO_OPTION_FIT_TIGHT, {40, 0}},
    {"filling half the height", KORVO_OPTION_FILL, {0, 0}, true},
    {"stretched", KORVO_OPTION_STRETCH, {9, 13}},
};

enum class Strategy { Single, Parallel, RestartStrips, SixtyForty };
constexpr Strategy kStrategies[] = {Strategy::Single, Strategy::Parallel, Strategy::RestartStrips,
                                    Strategy::SixtyForty};
constexpr const char* kStrategyNames[] = {"DecodeJPEG", "PDecodeJPEG", "PDecodeJPEG_RST",
                                          "PDecodeJPEG_No_RST"};

enum Axis { kSampling, kLayout, kSize, kPlacement, kStrategy, kAxes };
constexpr int kSides[kAxes] = {std::size(kSamplings), std::size(kLayouts), std::size(kSizes),
                               std::size(kPlacements), std::size(kStrategies)};
using Row = std::array<int, kAxes>;

// Only a gray source is written as GRAY8.
bool allowed(int a, int va, int b, int vb) {
    if (a > b) return allowed(b, vb, a, va);
    return !(a == kSampling && b == kLayout && kLayouts[vb].format == KORVO_PIXEL_GRAY8 &&
             !kSamplings[va].gray);
}

// Rows in which every allowed pair of values of every two axes meets: each row starts from a pair not yet
// covered and takes, axis by axis, the value that covers most pairs that are not.
std::vector<Row> coveringTable() {
    std::set<std::tuple<int, int, int, int>> uncovered;
    for (int a = 0; a < kAxes; ++a) {
        for (int b = a + 1; b < kAxes; ++b) {
            for (int va = 0; va < kSides[a]; ++va) {
                for (int vb = 0; vb < kSides[b]; ++vb)
                    if (allowed(a, va, b, vb)) uncovered.insert({a, va, b, vb});
            }
        }
    }
    std::vector<Row> rows;
    while (!uncovered.empty()) {
        const auto [a0, va0, b0, vb0] = *uncovered.begin();
        Row row;
        row.fill(-1);
        row[a0] = va0;
        row[b0] = vb0;
        for (int axis = 0; axis < kAxes; ++axis) {
            if (row[axis] >= 0) continue;
            int best = -1, bestGain = -1;
            for (int value = 0; value < kSides[axis]; ++value) {
                int gain = 0;
                bool fits = true;
                for (int other = 0; other < kAxes; ++other) {
                    if (other == axis || row[other] < 0) continue;
                    fits = fits && allowed(axis, value, other, row[other]);
                    const auto pair = axis < other ? std::tuple(axis, value, other, row[other])
                                                   : std::tuple(other, row[other], axis, value);
                    gain += uncovered.contains(pair) ? 1 : 0;
                }
                if (fits && gain > bestGain) std::tie(best, bestGain) = std::pair(value, gain);
            }
            row[axis] = best;
        }
        for (int a = 0; a < kAxes; ++a) {
            for (int b = a + 1; b < kAxes; ++b) uncovered.erase({a, row[a], b, row[b]});
        }
        rows.push_back(row);
    }
    return rows;
}

struct Request {
    Size canvas;
    uint32_t options;
    int sampleSize;  // what a caller might guess
    Size output;     // of the pixels written: the canvas, or the fitted picture
};

Request requestOf(const Row& row) {
    const Size size = kSizes[row[kSize]];
    const Placement& placement = kPlacements[row[kPlacement]];
    Size canvas{size.width + placement.grow.width, size.height + placement.grow.height};
    if (placement.halfHeight) canvas.height = std::max(size.height / 2, 1);
    return {canvas, placement.sizing, std::max(1, kImage.width / size.width), canvas};
}

int decodeOn(DecInfo* info, Strategy strategy, const Request& request, uint8_t* out) {
    const auto [width, height] = request.canvas;
    switch (strategy) {
        case Strategy::Single: return ZIRUDEROR_DecodeJPEG(info, out, width, height);
        case Strategy::Parallel: return ZIRUDEROR_PDecodeJPEG(info, out, width, height, request.sampleSize);
        default: break;
    }
    ParseInfo found;
    if (ZIRUDEROR_Parser(info, &found) != KORVO_IMAGE_JPEG) return 0;
    return strategy == Strategy::RestartStrips
               ? ZIRUDEROR_PDecodeJPEG_RST(info, out, width, height, request.sampleSize)
               : ZIRUDEROR_PDecodeJPEG_No_RST(info, out, width, height, request.sampleSize);
}

// Answers 1 or 0, and leaves in `size` the output size that the decode left in the handle.
int decodeBy(Strategy strategy, ByteSpan file, PixelFormat format, const Request& request, uint8_t* out,
             Size* size = nullptr) {
    TestSource source(file);
    const DecInfoPtr info = source.open(format, request.options);
    const int answer = decodeOn(info.get(), strategy, request, out);
    if (size) *size = {static_cast<int>(info->outputWidth), static_cast<int>(info->outputHeight)};
    return answer;
}

// The single-threaded decode at a request, pixel by pixel on its canvas: three channels, Y, Cb and Cr or R,
// G and B as the source is coded, and whether the decode wrote the pixel.
struct Base {
    Size canvas;
    bool rgb;
    Bytes channels;  // three planes
    std::vector<bool> written;

    Triple at(int x, int y) const {
        const size_t i = size_t(y) * canvas.width + x, plane = canvas.area();
        return {channels[i], channels[i + plane], channels[i + 2 * plane]};
    }
    Triple rgbAt(int x, int y) const { return rgb ? at(x, y) : std::apply(rgbOfYcbcr, at(x, y)); }
    Triple ycbcrAt(int x, int y) const { return rgb ? std::apply(ycbcrOfRgb, at(x, y)) : at(x, y); }
    bool wrote(int x, int y) const {
        return x >= 0 && y >= 0 && x < canvas.width && y < canvas.height &&
               written[size_t(y) * canvas.width + x];
    }
};

// The size of the fitted picture, which the decode leaves in the handle.
Size outputOf(ByteSpan file, const Request& request) {
    TestSource source(file);
    const DecInfoPtr info = source.open(KORVO_PIXEL_RGBA8888, request.options);
    const GuardedBuffer out(
        pictureSize(KORVO_PIXEL_RGBA8888, request.canvas.width, request.canvas.height).value());
    EXPECT_EQ(ZIRUDEROR_DecodeJPEG(info.get(), out.data(), request.canvas.width, request.canvas.height), 1);
    return {static_cast<int>(info->outputWidth), static_cast<int>(info->outputHeight)};
}

// Decodes the picture in a format into a buffer for it: 1 or 0.
using Decode = std::function<int(PixelFormat format, uint8_t* out)>;

Base baseOf(const Decode& decode, bool rgb, Size output) {
    const PixelFormat format = rgb ? KORVO_PIXEL_RGBA8888 : KORVO_PIXEL_I444;
    const size_t bytes = pictureSize(format, output.width, output.height).value();
    std::array<Bytes, 2> fills;
    for (const uint8_t fill : {0x00, 0xFF}) {
        const GuardedBuffer out(bytes, fill);
        EXPECT_EQ(decode(format, out.data()), 1);
        fills[fill & 1] = out.bytes();
    }
    Base base{output, rgb, {}, {}};
    const size_t pixels = output.area();
    base.channels.resize(3 * pixels);
    for (size_t i = 0; i < pixels; ++i) {
        for (size_t c = 0; c < 3; ++c)
            base.channels[i + c * pixels] = rgb ? fills[0][4 * i + c] : fills[0][i + c * pixels];
        base.written.push_back(fills[0][rgb ? 4 * i : i] == fills[1][rgb ? 4 * i : i]);
    }
    return base;
}

// The first column that the picture covers.
int leftEdge(const Base& base) {
    for (int x = 0; x < base.canvas.width; ++x) {
        for (int y = 0; y < base.canvas.height; ++y)
            if (base.wrote(x, y)) return x;
    }
    return 0;
}

// What the rules make of the base in `layout`, over bytes that the decode leaves as they were.
Bytes expectedOf(const Base& base, const Layout& layout) {
    const auto [width, height] = base.canvas;
    Bytes out(pictureSize(layout.format, width, height).value(), kUnwritten);
    if (layout.order) {
        Bytes pixel;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (!base.wrote(x, y)) continue;
                pixel.clear();
                appendPixel(pixel, layout.order, base.rgbAt(x, y));
                std::ranges::copy(pixel, &out[(size_t(y) * width + x) * pixel.size()]);
            }
        }
        return out;
    }
    if (layout.format == KORVO_PIXEL_GRAY8 || layout.format == KORVO_PIXEL_I444 ||
        layout.format == KORVO_PIXEL_YUYV) {
        // A YUYV picture is moved right to the first column of its pair.
        const int shift = layout.format == KORVO_PIXEL_YUYV ? leftEdge(base) % 2 : 0;
        const size_t plane = size_t(width) * height;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int from = x - shift;
                if (!base.wrote(from, y)) continue;
                const Triple ycc = base.ycbcrAt(from, y);
                const size_t i = size_t(y) * width + x;
                if (layout.format != KORVO_PIXEL_YUYV) {
                    for (size_t c = 0; c < (layout.format == KORVO_PIXEL_GRAY8 ? 1u : 3u); ++c)
                        out[i + c * plane] = ycc[c];
                    continue;
                }
                uint8_t* pair = &out[4 * (size_t(y) * ceilDiv(width, 2) + x / 2)];
                if (x % 2 == 1) {
                    pair[2] = ycc[0];
                    continue;
                }
                // A pixel without a partner repeats its luma in the second place of its pair.
                const bool partner = base.wrote(from + 1, y);
                const Triple next = partner ? base.ycbcrAt(from + 1, y) : ycc;
                std::ranges::copy(std::array<uint8_t, 4>{ycc[0], uint8_t((ycc[1] + next[1]) / 2), ycc[0],
                                                         uint8_t((ycc[2] + next[2]) / 2)},
                                  pair);
            }
        }
        return out;
    }
    const Subsampling by = *chromaSubsampling(layout.format);
    const int chromaWidth = ceilDiv(width, by.horizontal), chromaHeight = ceilDiv(height, by.vertical);
    const size_t luma = size_t(width) * height, samples = size_t(chromaWidth) * chromaHeight;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            if (base.wrote(x, y)) out[size_t(y) * width + x] = base.ycbcrAt(x, y)[0];
    }
    const bool interleaved = layout.format == KORVO_PIXEL_NV12 || layout.format == KORVO_PIXEL_NV21;
    const bool crFirst = layout.format == KORVO_PIXEL_NV21;
    for (int j = 0; j < chromaHeight; ++j) {
        for (int i = 0; i < chromaWidth; ++i) {
            // The first row of the picture that the sample covers, and the mean of its pixels there.
            for (int y = j * by.vertical; y < std::min((j + 1) * by.vertical, height); ++y) {
                std::array<int, 3> sum{}, count{};
                for (int x = i * by.horizontal; x < (i + 1) * by.horizontal; ++x) {
                    if (!base.wrote(x, y)) continue;
                    const Triple ycc = base.ycbcrAt(x, y);
                    for (int c = 1; c < 3; ++c) {
                        sum[c] += ycc[c];
                        ++count[c];
                    }
                }
                if (count[1] == 0) continue;
                const uint8_t cb = uint8_t(sum[1] / count[1]), cr = uint8_t(sum[2] / count[2]);
                const size_t index = size_t(j) * chromaWidth + i;
                if (interleaved) {
                    out[luma + 2 * index] = crFirst ? cr : cb;
                    out[luma + 2 * index + 1] = crFirst ? cb : cr;
                } else {
                    out[luma + index] = cb;
                    out[luma + samples + index] = cr;
                }
                break;
            }
        }
    }
    return out;
}

TEST(OnePicture, EveryWriterAndStrategyFollowsTheRulesOverACoveringTable) {
    std::vector<Bytes> files;
    for (const Sampling& sampling : kSamplings)
        files.push_back(run(sampling.command, toPnm(samplePicture(kImage.width, kImage.height))));
    std::map<std::tuple<int, int, int>, Base> bases;
    const std::vector<Row> table = coveringTable();
    int failures = 0;
    size_t splitThreads = 0;
    for (const Row& row : table) {
        const Sampling& sampling = kSamplings[row[kSampling]];
        const Layout& layout = kLayouts[row[kLayout]];
        const Strategy strategy = kStrategies[row[kStrategy]];
        const ByteSpan file = files[row[kSampling]];
        Request request = requestOf(row);
        if (request.options == KORVO_OPTION_FIT_TIGHT) request.output = outputOf(file, request);
        auto found = bases.find({row[kSampling], row[kSize], row[kPlacement]});
        if (found == bases.end()) {
            found = bases
                        .emplace(std::tuple(row[kSampling], row[kSize], row[kPlacement]),
                                 baseOf(
                                     [&](PixelFormat format, uint8_t* out) {
                                         return decodeBy(Strategy::Single, file, format, request, out);
                                     },
                                     sampling.rgbCoded, request.output))
                        .first;
        }
        const size_t before = threadsStarted();
        Size size;
        const Decoded decoded = decodeInto(
            layout.format, request.output.width, request.output.height,
            [&](uint8_t* out) { return decodeBy(strategy, file, layout.format, request, out, &size); });
        if (strategy == Strategy::RestartStrips || strategy == Strategy::SixtyForty)
            splitThreads += threadsStarted() - before;
        // A caller of a tight fit learns the picture's size from the handle, whichever strategy served it.
        const Size wholeSize = outputOf(file, request);
        testing::AssertionResult same = decoded ? sameBytes(*decoded, expectedOf(found->second, layout))
                                                : testing::AssertionFailure() << "refused";
        if (same && size != wholeSize) {
            same = testing::AssertionFailure()
                   << "output size " << size.width << "x" << size.height << " where the whole decode has "
                   << wholeSize.width << "x" << wholeSize.height;
        }
        failures += same ? 0 : 1;
        EXPECT_TRUE(same) << sampling.name << ", format " << layout.format << ", " << kSizes[row[kSize]].width
                          << "x" << kSizes[row[kSize]].height << ", " << kPlacements[row[kPlacement]].name
                          << ", " << kStrategyNames[row[kStrategy]] << " into " << request.output.width << "x"
                          << request.output.height;
    }
    RecordProperty("cases", static_cast<int>(table.size()));
    RecordProperty("failures", failures);
    EXPECT_GT(splitThreads, 0u) << "the band strategies split none of their cases";
}

// The front ends that take the nearest sample: the two-phase decode in each of its modes, which count only
// for large images, and the strip decoder on an embedded thumbnail reduced to between its half and its size.
TEST(OnePicture, TheNearestSampleModesOfTheFrontEndsFollowTheRules) {
    constexpr Size kLarge{1030, 1024}, kThumbnail{160, 120}, kReducedThumbnail{131, 97};
    constexpr int kSampleSize = 3;
    const Sampling* const samplings[] = {&kSamplings[1], &kSamplings[3], &kSamplings[4]};
    int cases = 0, failures = 0;
    for (const Sampling* sampling : samplings) {
        const Bytes large = run(sampling->command, toPnm(samplePicture(kLarge.width, kLarge.height)));
        const TempFile thumbnail(
            run(sampling->command, toPnm(samplePicture(kThumbnail.width, kThumbnail.height))));
        const Bytes withThumbnail =
            run("exiftool -q '-ThumbnailImage<=" + thumbnail.path() + "' -", sampleJpeg(320, 240));

        std::vector<std::pair<std::string, Decode>> modes;
        for (const int mode : {1, 2, 3, 4}) {
            modes.emplace_back("two-phase mode " + std::to_string(mode),
                               [&, mode](PixelFormat format, uint8_t* out) {
                                   TestSource source(large);
                                   const DecInfoPtr info = source.open(format);
                                   ZIRUDEROR_SetDecMode(info.get(), mode);
                                   return ZIRUDEROR_SkiaInitializeJPEG(info.get(), kSampleSize) == 1 &&
                                          ZIRUDEROR_SkiaDecodeJPEG(info.get(), out, kSampleSize) == 1;
                               });
        }
        modes.emplace_back("thumbnail strips", [&](PixelFormat format, uint8_t* out) {
            TestSource source(withThumbnail);
            const DecInfoPtr info = source.open(format, KORVO_OPTION_STRIP_THUMBNAIL | KORVO_OPTION_STRETCH);
            const auto [width, height] = kReducedThumbnail;
            int answer =
                ZIRUDEROR_InitJPEGIter(info.get(), nullptr, width, height) == 1 ? KORVO_STRIP_MORE : 0;
            while (answer == KORVO_STRIP_MORE)
                answer = ZIRUDEROR_DecodeJPEGIter(info.get(), out, width, height, 0, 8);
            ZIRUDEROR_AbortJPEGIter(info.get());
            return answer == KORVO_STRIP_FINISHED ? 1 : 0;
        });
        for (const auto& [name, decode] : modes) {
            Size size = kReducedThumbnail;
            if (name != "thumbnail strips") {
                TestSource source(large);
                const DecInfoPtr info = source.open();
                EXPECT_EQ(ZIRUDEROR_SkiaInitializeJPEG(info.get(), kSampleSize), 1);
                size = {static_cast<int>(info->outputWidth), static_cast<int>(info->outputHeight)};
                ZIRUDEROR_DestroyJpegInfo(info.get());  // the first phase alone keeps a decoder
            }
            const Base base = baseOf(decode, false, size);
            for (const Layout& layout : kLayouts) {
                if (layout.format == KORVO_PIXEL_GRAY8) continue;
                ++cases;
                const Decoded decoded = decodeInto(layout.format, size.width, size.height,
                                                   [&](uint8_t* out) { return decode(layout.format, out); });
                const testing::AssertionResult same = decoded ? sameBytes(*decoded, expectedOf(base, layout))
                                                              : testing::AssertionFailure() << "refused";
                failures += same ? 0 : 1;
                EXPECT_TRUE(same) << sampling->name << ", " << name << ", format " << layout.format;
            }
        }
    }
    RecordProperty("cases", cases);
    RecordProperty("failures", failures);
}

}  // namespace
}  // namespace korvo::test
