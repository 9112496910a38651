// A region is the crop of the whole picture, however the axes of a request meet: each pair of values of two
// of them is tried at least once, and every case is judged against the one model, the whole decode of the
// plain handle at that size, turned as the options and the EXIF orientation say.
#include <korvo/kv.h>
#include <korvo/probe.h>

#include <bit>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "foundation/geometry.h"
#include "support/jpeg.h"

namespace korvo::test {
namespace {

// Textured and ragged, and longer one way, so that a turned picture cannot pass for the stored one.
constexpr int kWidth = 203;
constexpr int kHeight = 131;

// Pairwise coverage of axes of the given sizes: cases of one index per axis, greedily chosen from random
// candidates, until every pair of values of every two axes is in one of them.
std::vector<std::vector<int>> coveringCases(const std::vector<int>& sizes) {
    using Pair = std::tuple<size_t, int, size_t, int>;
    std::set<Pair> missing;
    for (size_t a = 0; a < sizes.size(); ++a) {
        for (size_t b = a + 1; b < sizes.size(); ++b) {
            for (int i = 0; i < sizes[a]; ++i) {
                for (int j = 0; j < sizes[b]; ++j) missing.insert({a, i, b, j});
            }
        }
    }
    const auto pairsOf = [&](const std::vector<int>& c) {
        std::vector<Pair> pairs;
        for (size_t a = 0; a < c.size(); ++a) {
            for (size_t b = a + 1; b < c.size(); ++b) pairs.emplace_back(a, c[a], b, c[b]);
        }
        return pairs;
    };
    std::minstd_rand random(7);
    std::vector<std::vector<int>> cases;
    while (!missing.empty()) {
        // Each case starts from a pair still missing, so that every round makes progress.
        const auto& [a0, i0, b0, j0] = *missing.begin();
        std::vector<int> best;
        size_t bestGain = 0;
        for (int candidate = 0; candidate < 50; ++candidate) {
            std::vector<int> c(sizes.size());
            for (size_t axis = 0; axis < sizes.size(); ++axis) c[axis] = int(random() % sizes[axis]);
            c[a0] = i0;
            c[b0] = j0;
            const auto pairs = pairsOf(c);
            const size_t gain =
                std::ranges::count_if(pairs, [&](const Pair& p) { return missing.contains(p); });
            if (gain > bestGain) best = c, bestGain = gain;
        }
        for (const Pair& p : pairsOf(best)) missing.erase(p);
        cases.push_back(best);
    }
    return cases;
}

// Clockwise by the rotation bits of the options.
Picture turnedBy(const Picture& picture, uint32_t rotation) {
    Picture result = picture;
    for (uint32_t done = 0; done != (rotation & KORVO_OPTION_ROTATE_MASK); done += KORVO_OPTION_ROTATE_90) {
        const Picture from = result;
        result = {from.height, from.width, from.channels, Bytes(from.pixels.size())};
        for (int y = 0; y < from.height; ++y) {
            for (int x = 0; x < from.width; ++x) {
                std::copy_n(from.at(x, y), from.channels, result.at(from.height - 1 - y, x));
            }
        }
    }
    return result;
}

uint32_t turnOfOrientation(int orientation) {
    switch (orientation) {
        case 3: return KORVO_OPTION_ROTATE_180;
        case 6: return KORVO_OPTION_ROTATE_90;
        case 8: return KORVO_OPTION_ROTATE_270;
        default: return 0;
    }
}

int nearest(int side, int sampleSize) { return std::max(1, (2 * side + sampleSize) / (2 * sampleSize)); }

// The stored file of each sampling, with each EXIF orientation, and the model's pictures.
struct Files {
    const char* coding;
    std::map<int, Bytes> withOrientation;
    std::map<std::tuple<int, int, uint32_t>, Picture> wholes;

    explicit Files(const char* options) : coding(options) {
        const Bytes plain = sampleJpeg(kWidth, kHeight, coding);
        for (const int orientation : {1, 3, 6, 8}) {
            withOrientation[orientation] =
                run("exiftool -n -Orientation=" + std::to_string(orientation) + " -", plain);
        }
    }

    // The model: the plain handle's whole decode at the size, untouched by any option.
    const Picture& whole(Size size, uint32_t options) {
        auto [at, added] = wholes.try_emplace({size.width, size.height, options});
        if (added) {
            at->second = {
                size.width, size.height, 4,
                decodeWhole(withOrientation[1], size.width, size.height, KORVO_PIXEL_RGBA8888, options)
                    .value()};
        }
        return at->second;
    }
};

// Sampled as cameras do, by 4 across, which no index serves, and progressive.
constexpr const char* kRegionCodings[] = {"-sample 2x1", "-sample 2x2 -restart 2", "-sample 1x1",
                                          "-sample 4x1", "-progressive"};

Files& files(int coding = 0) {
    static std::vector<std::unique_ptr<Files>> shared(std::size(kRegionCodings));
    if (!shared[coding]) shared[coding] = std::make_unique<Files>(kRegionCodings[coding]);
    return *shared[coding];
}

// Shared: indexed, and decoded by another thread meanwhile.
enum class Kind { Plain, Indexed, IndexedPath, IndexedCallbacks, Shared };
enum class Call { Region, PRegion, P2Region, Instance, PInstance, Kv };
enum class Sides { Down, Nearest, DownTurned, NearestTurned };

constexpr uint32_t kTurns[] = {0, KORVO_OPTION_ROTATE_90, KORVO_OPTION_ROTATE_180, KORVO_OPTION_ROTATE_270};
constexpr std::pair<int, bool> kExif[] = {{1, false}, {3, false}, {6, false}, {8, false},
                                          {1, true},  {3, true},  {6, true},  {8, true}};
constexpr Kind kKinds[] = {Kind::Plain, Kind::Indexed, Kind::IndexedPath, Kind::IndexedCallbacks,
                           Kind::Shared};
// 3 is no sample size of regions, and is refused.
constexpr int kSampleSizes[] = {1, 2, 4, 8, 12, 3};
// Options that change the picture, which the model's whole decode has too.
constexpr uint32_t kOtherBits[] = {0, KORVO_OPTION_ALTERNATIVE_IDCT, KORVO_OPTION_LIMIT_CHROMA,
                                   KORVO_OPTION_SKIP_TABLES};
constexpr Call kCalls[] = {Call::Region,   Call::PRegion,   Call::P2Region,
                           Call::Instance, Call::PInstance, Call::Kv};
constexpr Sides kSides[] = {Sides::Down, Sides::Nearest, Sides::DownTurned, Sides::NearestTurned};
constexpr uint32_t kSizings[] = {KORVO_OPTION_FIT_CENTERED, KORVO_OPTION_FIT_TIGHT, KORVO_OPTION_FIT_TOP_LEFT,
                                 KORVO_OPTION_FILL, KORVO_OPTION_STRETCH};
// Of the reduced picture, in thousandths of its sides: inside, at the far corner, all of it, and overhanging
// its top left.
constexpr std::array<int, 4> kRects[] = {
    {210, 330, 400, 300}, {700, 600, 300, 400}, {0, 0, 1000, 1000}, {-100, -200, 400, 500}};

struct Case {
    uint32_t turn;
    int orientation;
    bool exifOption;
    Kind kind;
    int sampleSize;
    Call call;
    Sides sides;
    uint32_t sizing;
    std::array<int, 4> rect;
    int coding;
    uint32_t otherBits;
};

std::string describe(const Case& c) {
    std::ostringstream text;
    text << "turn " << (c.turn / KORVO_OPTION_ROTATE_90) * 90 << ", orientation " << c.orientation
         << (c.exifOption ? " applied" : " ignored") << ", kind " << int(c.kind) << ", 1/" << c.sampleSize
         << ", call " << int(c.call) << ", sides " << int(c.sides) << ", sizing " << c.sizing << ", rect "
         << c.rect[0] << "," << c.rect[1] << ", " << kRegionCodings[c.coding] << ", bits " << c.otherBits;
    return text.str();
}

class Handle {
public:
    Handle(const Bytes& file, Kind kind, uint32_t options)
        : source_(file, kind == Kind::IndexedPath        ? KORVO_SOURCE_PATH
                        : kind == Kind::IndexedCallbacks ? KORVO_SOURCE_CALLBACKS
                                                         : KORVO_SOURCE_MEMORY) {
        const uint32_t keep = kind == Kind::Plain ? 0 : KORVO_OPTION_KEEP_DECODER;
        info_ = JpegHandle(source_.open(KORVO_PIXEL_RGBA8888, options | keep).release());
        // An image that cannot be indexed is left without one.
        if (keep) ZIRUDEROR_ScanHuffmanInfo(info_.get());
        // As the front ends open them.
        ParseInfo header{};
        if (info_ && kind == Kind::Plain && !ZIRUDEROR_JpgParser(info_.get(), &header)) info_ = nullptr;
    }
    DecInfo* get() const { return info_.get(); }

private:
    TestSource source_;
    JpegHandle info_;
};

Decoded decodeCase(DecInfo& info, const Case& c, Rect rect, Size sides, uint32_t totalTurn) {
    const Size buffer = (totalTurn & KORVO_OPTION_ROTATE_90) ? Size{rect.height, rect.width} : rect.size();
    return decodeInto(KORVO_PIXEL_RGBA8888, buffer.width, buffer.height, [&](uint8_t* out) {
        const auto [x, y, w, h] = rect;
        const int s = c.sampleSize;
        switch (c.call) {
            case Call::Region:
                return ZIRUDEROR_DecodeRegion(&info, out, sides.width, sides.height, x, y, w, h, s);
            case Call::PRegion:
                return ZIRUDEROR_PDecodeRegion(&info, out, sides.width, sides.height, x, y, w, h, s);
            case Call::P2Region:
                return ZIRUDEROR_P2DecodeRegion(&info, out, sides.width, sides.height, x, y, w, h, s);
            case Call::Instance: {
                const DecInfoPtr instance(ZIRUDEROR_CreateRegionDecoderInstance(&info, x, y, w, h, s));
                return ZIRUDEROR_DecodeRegionBase(instance.get(), out, sides.width, sides.height);
            }
            case Call::PInstance: {
                const DecInfoPtr instance(ZIRUDEROR_CreateRegionDecoderInstance(&info, x, y, w, h, s));
                return ZIRUDEROR_PDecodeRegionBase(instance.get(), out, sides.width, sides.height, x, y, w, h,
                                                   s);
            }
            case Call::Kv: return KvDoDecodeRegionEx(&info, out, x, y, w, h, KORVO_REGION_RGBA8888, s);
        }
        return 0;
    });
}

TEST(RegionAxes, EveryPairOfAxesGivesTheCropOfTheTurnedWhole) {
    const auto cases =
        coveringCases({std::size(kTurns), std::size(kExif), std::size(kKinds), std::size(kSampleSizes),
                       std::size(kCalls), std::size(kSides), std::size(kSizings), std::size(kRects),
                       std::size(kRegionCodings), std::size(kOtherBits)});
    int failed = 0;
    for (const std::vector<int>& index : cases) {
        const Case c{.turn = kTurns[index[0]],
                     .orientation = kExif[index[1]].first,
                     .exifOption = kExif[index[1]].second,
                     .kind = kKinds[index[2]],
                     .sampleSize = kSampleSizes[index[3]],
                     .call = kCalls[index[4]],
                     .sides = kSides[index[5]],
                     .sizing = kSizings[index[6]],
                     .rect = kRects[index[7]],
                     .coding = index[8],
                     .otherBits = kOtherBits[index[9]]};
        SCOPED_TRACE(describe(c));
        const int s = c.sampleSize;
        // Kv calls name the picture by the nearest sides themselves.
        const bool down = c.call != Call::Kv && (c.sides == Sides::Down || c.sides == Sides::DownTurned);
        const Size stored = down ? Size{std::max(1, kWidth / s), std::max(1, kHeight / s)}
                                 : Size{nearest(kWidth, s), nearest(kHeight, s)};
        const uint32_t totalTurn =
            (c.turn + (c.exifOption ? turnOfOrientation(c.orientation) : 0)) & KORVO_OPTION_ROTATE_MASK;
        const bool turnedSides = c.sides == Sides::DownTurned || c.sides == Sides::NearestTurned;
        const Size given =
            turnedSides && (totalTurn & KORVO_OPTION_ROTATE_90) ? Size{stored.height, stored.width} : stored;
        const auto& [fx, fy, fw, fh] = c.rect;
        const Rect rect{stored.width * fx / 1000, stored.height * fy / 1000,
                        std::max(1, stored.width * fw / 1000), std::max(1, stored.height * fh / 1000)};

        Files& coded = files(c.coding);
        const Handle handle(
            coded.withOrientation[c.orientation], c.kind,
            c.turn | c.sizing | c.otherBits | (c.exifOption ? KORVO_OPTION_EXIF_ORIENTATION : 0));
        ASSERT_TRUE(handle.get());
        const Picture& whole = coded.whole(stored, c.otherBits);
        // What lies outside the picture is left unwritten.
        Picture part{rect.width, rect.height, 4, Bytes(size_t(rect.width) * rect.height * 4, kUnwritten)};
        for (int y = 0; y < rect.height; ++y) {
            for (int x = 0; x < rect.width; ++x) {
                const int column = rect.x + x, row = rect.y + y;
                if (column >= 0 && column < whole.width && row >= 0 && row < whole.height)
                    std::copy_n(whole.at(column, row), 4, part.at(x, y));
            }
        }
        const Picture expected = turnedBy(part, totalTurn);
        std::jthread other;
        if (c.kind == Kind::Shared) {
            other = std::jthread([&] {
                Bytes out(size_t{4} * 16 * 16);
                for (int round = 0; round < 3; ++round)
                    ZIRUDEROR_DecodeRegion(handle.get(), out.data(), kWidth, kHeight, 8, 8, 16, 16, 1);
            });
        }
        const Decoded region = decodeCase(*handle.get(), c, rect, given, totalTurn);
        const bool refusable = !std::has_single_bit(unsigned(s)) && s <= 8;
        const auto same = refusable ? testing::AssertionResult(!region) << "answered"
                          : region  ? samePixels(*region, expected)
                                    : testing::AssertionFailure() << "refused";
        EXPECT_TRUE(same);
        failed += !same;
    }
    std::cout << failed << " of " << cases.size() << " cases differ\n";
}

// Other sides are a canvas, which a quarter turn would leave ambiguous: the picture turned onto it, or placed
// on it and turned.
TEST(RegionAxes, OtherSidesOfAQuarterTurnAreRefusedWithTheError) {
    const Bytes& file = files().withOrientation[6];
    for (const uint32_t options :
         {uint32_t{KORVO_OPTION_ROTATE_90}, uint32_t{KORVO_OPTION_EXIF_ORIENTATION}}) {
        for (const Kind kind : {Kind::Plain, Kind::Indexed}) {
            const Handle handle(file, kind, options);
            for (const Size sides :
                 {Size{kWidth + 1, kHeight}, {kWidth, kWidth}, {kHeight / 2, kWidth / 2}}) {
                for (const auto call :
                     {ZIRUDEROR_DecodeRegion, ZIRUDEROR_PDecodeRegion, ZIRUDEROR_P2DecodeRegion}) {
                    const Decoded region = decodeInto(KORVO_PIXEL_RGBA8888, 20, 20, [&](uint8_t* out) {
                        return call(handle.get(), out, sides.width, sides.height, 10, 10, 20, 20, 1);
                    });
                    EXPECT_FALSE(region) << options << " " << sides.width << "x" << sides.height;
                    EXPECT_NE(gZIRUDEROR_Error, KORVO_ERROR_NONE);
                }
            }
        }
    }
}

}  // namespace
}  // namespace korvo::test

namespace korvo::test {
namespace {

// Large enough for the parallel calls to split it.
constexpr Size kLarge{812, 524};

using WholeCall = int (*)(DecInfo*, void*, int32_t, int32_t, int32_t);

int decodeOnOneThread(DecInfo* info, void* out, int32_t width, int32_t height, int32_t) {
    return ZIRUDEROR_DecodeJPEG(info, out, width, height);
}

constexpr WholeCall kWholeCalls[] = {decodeOnOneThread, ZIRUDEROR_PDecodeJPEG, ZIRUDEROR_PDecodeJPEG_RST,
                                     ZIRUDEROR_PDecodeJPEG_No_RST};
// At the reduced scales, between them, and beyond the picture.
constexpr Size kWholeSizes[] = {kLarge, {406, 262}, {73, 47}, {135, 87}, {300, 300}, {900, 600}};
constexpr const char* kCodings[] = {"-sample 2x1", "-sample 2x2 -restart 1", "-sample 1x1 -restart 3",
                                    "-sample 4x1", "-progressive"};
constexpr PixelFormat kWholeFormats[] = {KORVO_PIXEL_RGBA8888, KORVO_PIXEL_RGB565, KORVO_PIXEL_I420};
enum class Index { BuiltFirst, BuiltByTheDecode };

// An option that keeps the decoder for regions leaves every whole decode as it is without it, the EXIF
// orientation included.
TEST(WholeAxes, AnIndexedHandleDecodesTheWholeAsAPlainOne) {
    const auto cases =
        coveringCases({std::size(kWholeCalls), std::size(kWholeSizes), std::size(kSizings), std::size(kTurns),
                       std::size(kExif), std::size(kCodings), std::size(kWholeFormats), 2});
    std::map<std::pair<int, int>, Bytes> files;
    int failed = 0;
    for (const std::vector<int>& index : cases) {
        const WholeCall call = kWholeCalls[index[0]];
        const Size size = kWholeSizes[index[1]];
        const auto [orientation, exifOption] = kExif[index[4]];
        const uint32_t options =
            kSizings[index[2]] | kTurns[index[3]] | (exifOption ? KORVO_OPTION_EXIF_ORIENTATION : 0);
        const PixelFormat format = kWholeFormats[index[6]];
        const auto indexing = Index(index[7]);
        SCOPED_TRACE(testing::Message()
                     << "call " << index[0] << ", " << size.width << "x" << size.height << ", options "
                     << options << ", orientation " << orientation << ", " << kCodings[index[5]]
                     << ", format " << format << ", index " << index[7]);
        auto [file, added] = files.try_emplace({index[5], orientation});
        if (added) {
            file->second = run("exiftool -n -Orientation=" + std::to_string(orientation) + " -",
                               sampleJpeg(kLarge.width, kLarge.height, kCodings[index[5]]));
        }
        TestSource source(file->second);
        const auto decode = [&](DecInfo& info, WholeCall through) {
            return decodeInto(format, size.width, size.height,
                              [&](uint8_t* out) { return through(&info, out, size.width, size.height, 1); });
        };
        // The parallel calls give the bytes of the one-threaded decode.
        const DecInfoPtr plain = source.open(format, options);
        const Decoded expected = decode(*plain, decodeOnOneThread);
        ASSERT_TRUE(expected);
        const JpegHandle indexed(source.open(format, options | KORVO_OPTION_KEEP_DECODER).release());
        if (indexing == Index::BuiltFirst) ZIRUDEROR_ScanHuffmanInfo(indexed.get());
        const Decoded whole = decode(*indexed, call);
        const auto same = whole ? sameBytes(*whole, *expected)
                                : testing::AssertionFailure() << "refused, error " << gZIRUDEROR_Error;
        EXPECT_TRUE(same);
        failed += !same;
        // And again, once the index is there.
        EXPECT_EQ(decode(*indexed, call), expected);
    }
    std::cout << failed << " of " << cases.size() << " cases differ\n";
}

}  // namespace
}  // namespace korvo::test

namespace korvo::test {
namespace {

// A decode that fails leaves the handle without the image's size; the index still knows it.
TEST(WholeAxes, AnIndexedHandleStaysWholeAfterAFailedDecode) {
    const Bytes file = sampleJpeg(kWidth, kHeight);
    TestSource source(file);
    const JpegHandle indexed = openIndexed(source, KORVO_PIXEL_RGBA8888, KORVO_OPTION_STRETCH);
    ASSERT_TRUE(indexed);
    indexed->outputFormat = KORVO_PIXEL_GRAY8;  // which a colour image is not written in
    EXPECT_FALSE(decodeWhole(*indexed, kWidth, kHeight));
    indexed->outputFormat = KORVO_PIXEL_RGBA8888;
    for (const Size size : {Size{108, 71}, {18, 12}, {34, 22}, {kWidth, kHeight}}) {
        EXPECT_EQ(decodeWhole(*indexed, size.width, size.height),
                  decodeWhole(file, size.width, size.height, KORVO_PIXEL_RGBA8888, KORVO_OPTION_STRETCH));
    }
}

}  // namespace
}  // namespace korvo::test
