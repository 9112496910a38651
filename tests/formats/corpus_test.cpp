// Real files from $KORVO_CORPUS: each equals ImageMagick's picture of it, or is listed here with a reason.
#include <korvo/probe.h>

#include <filesystem>
#include <set>

#include "decoding.h"

namespace korvo::test {
namespace {

using Names = std::set<std::string>;

struct Expectations {
    Names refused;
    Names unjudged;  // broken in ways that are tolerated; they must only end cleanly
};

// Whether the file was decoded. With `judge`, what came out is compared.
using Check = bool (*)(const Bytes& file, int width, int height, bool judge);

void sweep(const std::string& kind, const Expectations& expectations, Check check) {
    for (const std::string& path : corpusFiles(kind)) {
        const std::string name = std::filesystem::path(path).stem();
        SCOPED_TRACE(name);
        const Bytes file = readFile(path);
        TestSource source(file);
        ParseInfo size{};
        // A file that the probe refuses is still offered to the decoder.
        const bool probed = ZIRUDEROR_Parser(source.open().get(), &size) != KORVO_IMAGE_UNKNOWN;
        const bool refused = expectations.refused.contains(name);
        const bool judge = probed && !refused && !expectations.unjudged.contains(name);
        const bool decoded = check(file, probed ? size.width : 16, probed ? size.height : 16, judge);
        EXPECT_EQ(probed && decoded, !refused);
    }
}

bool checkBmp(const Bytes& file, int width, int height, bool judge) {
    const Decoded decoded = decode(ZIRUDERORI_DecodeBMP, file, {width, height});
    if (judge && decoded.result) {
        // Fields of a 16-bit pixel have at least four bits, and alpha is ignored.
        const uint8_t bits = loadLe32(&file[14]) >= 40 && loadLe16(&file[28]) == 16 ? 0xF0 : 0xFF;
        const Pixel mask{bits, bits, bits, 0};
        EXPECT_TRUE(
            samePixels(masked(decoded.picture, mask), masked(reference("bmp", file, width, height), mask)));
    }
    return decoded.result;
}

bool checkGif(const Bytes& file, int width, int height, bool judge) {
    const Decoded still = decode(ZIRUDERORI_DecodeGIF, file, {width, height});
    TestSource source(file);
    const std::vector<Decoded> frames = playGif(source.open().get(), width, height);
    if (judge && still.result) {
        const std::vector<Picture> expected = referenceFrames("gif", file, width, height);
        EXPECT_EQ(frames.size(), expected.size());
        for (size_t i = 0; i < std::min(frames.size(), expected.size()); ++i) {
            EXPECT_TRUE(samePixels(asGif(frames[i].picture), asGif(expected[i]))) << "frame " << i;
        }
        // The still image differs from the first frame only in having a background.
        const Picture& first = frames[0].picture;
        EXPECT_TRUE(samePixels(still.picture, draw(width, height, [&](int x, int y) {
                                   return pixelOf(first.at(x, y)[3] ? first : still.picture, x, y);
                               })));
    }
    return still.result;
}

bool checkPng(const Bytes& file, int width, int height, bool judge) {
    const Decoded decoded = decodePng(file, width, height);
    const Decoded region = PngRegions(file).decode(0, 0, width, height);
    if (judge && decoded.result) {
        EXPECT_TRUE(samePixels(decoded.picture, premultiplied(reference("png", file, width, height))));
        EXPECT_TRUE(samePixels(region.picture, decoded.picture));
    }
    return decoded.result;
}

TEST(Corpus, Bmp) {
    const Names refused{
        // Broken.
        "Bad_badbitcount", "Bad_height", "Bad_reallybig", "Bad_unusual_extend_buffer_usage", "Bad_width",
        // Two bits for each pixel, or runs of four bits.
        "pal2", "pal2color", "pal4rle", "pal4rlecut", "pal4rletrns",
        // Unusual bit fields.
        "rgb16-231", "rgb32-111110", "rgb32bf", "rgba16-1924", "rgba32-61754"};
    // ImageMagick refuses all of these but the top-down runs, which the format does not allow.
    const Names unjudged{"Bad_badplanes", "Bad_clrsUsed", "Bad_pal8oversizepal", "Bad_rletopdown",
                         "Bad_shortfile", "V5_24_Bit",    "pal8badindex"};
    sweep("bmp", {refused, unjudged}, checkBmp);
}

TEST(Corpus, Gif) {
    const Names refused{// A screen that is empty or too large.
                        "zero-height", "zero-size", "zero-width", "max-height", "max-size", "max-width",
                        // No image data, or a minimum code size above 11.
                        "no-data", "image-zero-height", "image-zero-size", "image-zero-width",
                        "overflow-codes", "overflow-codes-max"};
    sweep("gif", {refused, {"invalid-code", "invalid-colors"}}, checkGif);
}

TEST(Corpus, Png) {
    const Names broken{"xc1n0g08", "xc9n2c08", "xcrn0g04", "xd0n2c08", "xd3n2c08", "xd9n2c08", "xdtn0g01",
                       "xhdn0g08", "xlfn0g04", "xs1n0g01", "xs2n0g01", "xs4n0g01", "xs7n0g01"};
    // A wrong CRC that shows only after the last row.
    sweep("png", {broken, {"xcsn0g01"}}, checkPng);
}

}  // namespace
}  // namespace korvo::test
