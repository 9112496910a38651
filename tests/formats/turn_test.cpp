// A turn in the options is served as BMP serves it, or refused with nothing written, as GIF and WBMP refuse
// it: never answered with the picture unturned. The cases cross the decoders with the turns, the sizings,
// the pixel formats and the sources, every pair of values at least once.
#include <set>

#include "decoding.h"
#include "fixtures.h"
#include "foundation/geometry.h"

namespace korvo::test {
namespace {

constexpr int kImageWidth = 23, kImageHeight = 14;

struct Format {
    const char* name;
    Decoder decoder;
    bool turns;
    Bytes file;
};

Bytes wbmp() {
    Bytes file{0, 0, kImageWidth, kImageHeight};
    append(file, randomBytes(size_t(kImageWidth + 7) / 8 * kImageHeight, 3));
    return file;
}

const std::vector<Format>& formats() {
    static const std::vector<Format> all = {
        {"Bmp", ZIRUDERORI_DecodeBMP, true, BmpFile{.width = kImageWidth, .height = kImageHeight}.write()},
        {"Gif", ZIRUDERORI_DecodeGIF, false,
         GifFile{.width = kImageWidth,
                 .height = kImageHeight,
                 .frames = {{.width = kImageWidth, .height = kImageHeight}}}
             .write()},
        {"Wbmp", ZIRUDERORI_DecodeWBMP, false, wbmp()},
    };
    return all;
}

constexpr uint32_t kTurns[] = {0, KORVO_OPTION_ROTATE_90, KORVO_OPTION_ROTATE_180, KORVO_OPTION_ROTATE_270};
constexpr uint32_t kSizings[] = {0, KORVO_OPTION_STRETCH, KORVO_OPTION_FIT_TIGHT};
constexpr PixelFormat kPixelFormats[] = {KORVO_PIXEL_RGBA8888, KORVO_PIXEL_BGRA8888, KORVO_PIXEL_RGB565};
constexpr InputSourceType kSources[] = {KORVO_SOURCE_MEMORY, KORVO_SOURCE_PATH};

// Every decoder with every turn in full; the rest step with both.
struct Case {
    size_t format, turn, sizing, pixelFormat, source;
};

std::vector<Case> coveringTable() {
    std::vector<Case> table;
    for (size_t f = 0; f < formats().size(); ++f) {
        for (size_t t = 0; t < std::size(kTurns); ++t) {
            for (size_t k = 0; k < 3; ++k) {
                table.push_back({f, t, (t + k) % 3, (f + t + 2 * k) % 3, (f + t + k) % 2});
            }
        }
    }
    return table;
}

TEST(TurnTable, MeetsEveryPairOfValues) {
    const size_t counts[] = {formats().size(), std::size(kTurns), std::size(kSizings),
                             std::size(kPixelFormats), std::size(kSources)};
    std::set<std::array<size_t, 4>> pairs;
    for (const Case& c : coveringTable()) {
        const size_t values[] = {c.format, c.turn, c.sizing, c.pixelFormat, c.source};
        for (size_t a = 0; a < 5; ++a) {
            for (size_t b = a + 1; b < 5; ++b) pairs.insert({a, values[a], b, values[b]});
        }
    }
    size_t expected = 0;
    for (size_t a = 0; a < 5; ++a) {
        for (size_t b = a + 1; b < 5; ++b) expected += counts[a] * counts[b];
    }
    EXPECT_EQ(pairs.size(), expected);
}

// A quarter turn clockwise, `quarters` times.
Picture turned(const Picture& picture, size_t quarters) {
    Picture out = picture;
    for (size_t q = 0; q < quarters; ++q) {
        Picture next{out.height, out.width, out.channels, Bytes(out.pixels.size())};
        for (int y = 0; y < out.height; ++y) {
            for (int x = 0; x < out.width; ++x)
                std::copy_n(out.at(x, y), out.channels, next.at(out.height - 1 - y, x));
        }
        out = std::move(next);
    }
    return out;
}

TEST(Turns, AreServedOrRefusedNeverIgnored) {
    for (const Case& c : coveringTable()) {
        const Format& format = formats()[c.format];
        const uint32_t sizing = kSizings[c.sizing];
        const PixelFormat pixelFormat = kPixelFormats[c.pixelFormat];
        SCOPED_TRACE(testing::Message() << format.name << " turn " << c.turn << " sizing " << sizing
                                        << " format " << pixelFormat << " source " << kSources[c.source]);
        // The box is the image's turned size, or a smaller one of another shape to stretch to.
        const Size upright = sizing == KORVO_OPTION_STRETCH ? Size{11, 9} : Size{kImageWidth, kImageHeight};
        const Size box = c.turn % 2 == 0 ? upright : upright.transposed();
        const Decoded decoded =
            decode(format.decoder, format.file,
                   {box.width, box.height, kTurns[c.turn] | sizing, pixelFormat, kSources[c.source]});
        if (c.turn != 0 && !format.turns) {
            EXPECT_EQ(decoded.result, 0);
            EXPECT_EQ(decoded.picture.pixels, Bytes(decoded.picture.pixels.size(), kUnwritten));
            continue;
        }
        ASSERT_EQ(decoded.result, 1);
        const Decoded unturned =
            decode(format.decoder, format.file,
                   {upright.width, upright.height, sizing, pixelFormat, kSources[c.source]});
        ASSERT_EQ(unturned.result, 1);
        EXPECT_EQ(decoded.picture.pixels, turned(unturned.picture, c.turn).pixels);
    }
}

}  // namespace
}  // namespace korvo::test
