// Every road through the DNG calls, with each allocation and each thread refused in turn.
#include <functional>

#include "dng/api/fixtures.h"
#include "support/failure_injection.h"
#include "support/log_capture.h"

namespace korvo::dng {
namespace {

using namespace test;

constexpr uint16_t kIptc = 33723, kMakerNote = 37500, kMakerNoteSafety = 50741;

// Compressed raw data with an opcode, beneath a thumbnail, with both of the blocks that metadata copies.
// Eight bits keep the tables of each decode small.
Bytes busyFile() {
    DngFile source = {.raw = photograph(samplePicture(16, 12), kRggb, UINT8_MAX),
                      .storage = {.bits = 8, .compression = kCompressionDeflate},
                      .inSubIfd = true};
    source.opcodes[1] = {opcode::vignette({0.1, 0, 0, 0, 0})};
    source.tags.setText(tag::kMake, "A make too long for a short string");
    source.tags.setBytes(kMakerNote, toBytes("a private note")).set(kMakerNoteSafety, kTypeShort, {1});
    source.tags.setBytes(kIptc, toBytes("a caption"));
    return source.write();
}

// `road` writes `size` bytes and answers a result code. Missing threads must change nothing, and missing
// memory nothing but the code.
void expectRightOrRefused(size_t size, const std::function<int(uint8_t* out)>& road) {
    const GuardedBuffer expected(size), out(size);
    ASSERT_EQ(road(expected.data()), KORVO_DNG_OK);
    const LogCapture quiet;
    for (const Resource resource : {Resource::Memory, Resource::Threads}) {
        failEachInTurn(
            resource, [&] { return road(out.data()); },
            [&](int result, bool disturbed) {
                if (result == KORVO_DNG_OK) {
                    EXPECT_TRUE(sameBytes(out, expected));
                } else {
                    EXPECT_TRUE(disturbed && resource == Resource::Memory);
                    EXPECT_TRUE(result == KORVO_DNG_ERROR_UNKNOWN || result == KORVO_DNG_ERROR_MEMORY ||
                                result == KORVO_DNG_NO_PIXEL_BUFFER)
                        << result;
                }
                std::ranges::fill(out, kUnwritten);
            });
    }
}

TEST(DngExhaustion, AScaledAndPackedWholeDecode) {
    const Bytes file = busyFile();
    expectRightOrRefused(8 * 6 * 2, [&](uint8_t* out) {
        KvDecodeParam params = {.sampleSize = 2};
        return KDngDecodeBuffer2Buf(charsOf(file), sizeOf(file), out, 0, 0, &params);
    });
}

TEST(DngExhaustion, ADenoisedRegionOfAFile) {
    const TempFile file(busyFile());
    expectRightOrRefused(6 * 4 * 4, [&](uint8_t* out) -> int {
        Regions regions(file.path());
        if (regions.result != KORVO_DNG_OK) return KORVO_DNG_ERROR_MEMORY;  // an opening gives no reason
        regions.params.noiseReductionRounds = 1;
        return DngDecodeRegion2Buf(2, 6, 3, 9, &regions.params, regions.decoder(), regions.params.dngInstance,
                                   out);
    });
}

TEST(DngExhaustion, ADevelopedPreview) {
    const Bytes file = busyFile();
    expectRightOrRefused(10 * 8 * 4, [&](uint8_t* out) {
        return decodeDNGPreviewImageBuffer2(charsOf(file), sizeOf(file), out, 10, 8);
    });
}

TEST(DngExhaustion, TheMetadataOfAFile) {
    const TempFile file(busyFile());
    expectRightOrRefused(sizeof(DngMetaDataSummary), [&](uint8_t* out) {
        DngMetaDataSummary summary{};
        const int result = KDngParseMetaData(file.path().c_str(), &summary);
        std::memcpy(out, &summary, sizeof summary);
        return result;
    });
}

}  // namespace
}  // namespace korvo::dng
