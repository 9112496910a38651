// Small files whose headers claim far more than they hold: the starting points from which the fuzz targets
// find an allocation that trusts a claim. Each test checks that its files still make the claim.
#include <korvo/kv.h>
#include <korvo/probe.h>
#include <zlib.h>

#include "fixtures.h"
#include "support/jpeg.h"
#include "support/jpeg_parts.h"
#include "support/sources.h"

namespace korvo::test {
namespace {

constexpr size_t kSignatureSize = 8;
constexpr size_t kHeaderEnd = kSignatureSize + 25;  // after the IHDR chunk
constexpr uint32_t kClaimedLength = 0x7FFFFF00;
constexpr int kHugeSide = 30000;  // 0x7530
constexpr size_t kGifFramesStart = 13 + 3 * GifFile::kColors;
constexpr uint8_t kGifFrameMark = 0x2C;

Bytes bigEndian32(uint32_t value) {
    return {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}

void saveForEveryReader(const std::string& format, const Bytes& file) {
    for (const std::string& target : {format, std::string("front_end"), std::string("probe")}) {
        saveFuzzSeed(target, file);
    }
}

ParseInfo probed(const Bytes& file, ImageTypeCode expected) {
    TestSource source(file);
    ParseInfo found{};
    EXPECT_EQ(ZIRUDEROR_Parser(source.open().get(), &found), expected);
    return found;
}

// The chunk stands before the image data and says that it fills nearly 2 GB; what follows is the rest of a
// sound file.
TEST(FuzzSeeds, PngChunksBeforeTheImageDataClaimTwoGigabytes) {
    const Bytes sound = PngFile{.width = 16, .height = 16}.write();
    for (const char* type :
         {"tEXt", "zTXt", "iTXt", "sPLT", "eXIf", "iCCP", "pCAL", "sCAL", "hIST", "prVt"}) {
        SCOPED_TRACE(type);
        Bytes file(sound.begin(), sound.begin() + kHeaderEnd);
        append(file, bigEndian32(kClaimedLength));
        append(file, toBytes(type));
        append(file, toBytes("Comment"));
        append(file, ByteSpan(sound).subspan(kHeaderEnd));
        saveForEveryReader("png", file);
        const ParseInfo found = probed(file, KORVO_IMAGE_PNG);
        EXPECT_EQ(found.width, 16);
        EXPECT_EQ(found.height, 16);
    }
}

// Headers of pictures far past the pixel limit, over a few bytes of data.
TEST(FuzzSeeds, TinyFilesDeclareHugePictures) {
    Bytes png = PngFile{.width = 16, .height = 16}.write();
    const size_t sides = kSignatureSize + 8;
    std::ranges::copy(joined({bigEndian32(kHugeSide), bigEndian32(kHugeSide)}), &png[sides]);
    const uint32_t crc = crc32(0, &png[sides - 4], 17);
    std::ranges::copy(bigEndian32(crc), &png[kHeaderEnd - 4]);

    Bytes jpeg = sampleJpeg(16, 16);
    const std::vector<Segment> segments = segmentsOf(jpeg);
    const auto sof = std::ranges::find(segments, marker::kSof0, &Segment::code);
    ASSERT_NE(sof, segments.end());
    std::ranges::copy(joined({bigEndian16(kHugeSide), bigEndian16(kHugeSide)}), &jpeg[sof->offset + 5]);

    // A frame as large as the screen, over the data of a small one.
    Bytes gif = GifFile{kHugeSide, kHugeSide, {{.width = 16, .height = 16}}}.write();
    const size_t frame = std::find(gif.begin() + kGifFramesStart, gif.end(), kGifFrameMark) - gif.begin();
    ASSERT_LT(frame + 9, gif.size());
    std::ranges::copy(Bytes{0x30, 0x75, 0x30, 0x75}, &gif[frame + 5]);
    const Bytes wbmp = {0, 0, 0x81, 0xEA, 0x30, 0x81, 0xEA, 0x30, 0xFF, 0x00};
    const std::pair<const char*, Bytes> cases[] = {
        {"png", png},
        {"jpeg_decode", jpeg},
        {"gif", gif},
        {"gif", GifFile{kHugeSide, kHugeSide, {{.width = 16, .height = 16}}}.write()},
        {"bmp", BmpFile{kHugeSide, kHugeSide, 8, 1, {}, 40, 0, Bytes{0, 1}}.write()},
        {"bmp", BmpFile{kHugeSide, -kHugeSide, 24, 0, {}, 40, 0, Bytes(64)}.write()},
        {"wbmp", wbmp},
    };
    for (const auto& [target, file] : cases) {
        SCOPED_TRACE(target);
        saveForEveryReader(target, file);
        if (std::string_view(target) == "jpeg_decode") {
            for (const char* other : {"jpeg_region", "jpeg_strips", "jpeg_split"}) saveFuzzSeed(other, file);
        }
        int width = 0, height = 0;
        EXPECT_EQ(KvParserImageCodec(file.data(), int(file.size()), &width, &height), KORVO_IMAGE_UNKNOWN);
        KvDecodeParam param{.sampleSize = 1, .colorFormat = KORVO_PIXEL_RGBA8888};
        EXPECT_EQ(decodeByteArray(file.data(), int(file.size()), &param), nullptr);
    }
}

}  // namespace
}  // namespace korvo::test
