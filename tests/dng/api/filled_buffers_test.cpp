// Decodes into a caller's buffer write every sample of the picture they answer for, at any size.
#include <cmath>

#include "dng/api/fixtures.h"

namespace korvo::dng {
namespace {

using namespace test;

// What `decode` leaves in buffers that held 0x00 and 0xFF before; the two must agree.
template <class Decode>
Bytes written(size_t size, Decode decode) {
    Bytes left[2];
    for (const uint8_t fill : {0x00, 0xFF}) {
        const GuardedBuffer out(size, fill);
        EXPECT_EQ(decode(out.data()), KORVO_DNG_OK);
        left[fill & 1] = out.bytes();
    }
    EXPECT_TRUE(sameBytes(left[0], left[1]));
    return left[0];
}

TEST(DngFilledBuffers, EverySampleSizeAndOddCrop) {
    struct Case {
        int width, height;
        int cropX, cropY, cropWidth, cropHeight;
    };
    for (const Case& c : {Case{48, 36, 3, 5, 41, 27}, {30, 22, 1, 1, 27, 19}, {26, 17, 0, 1, 25, 15}}) {
        DngFile source = sampleDng(c.width, c.height);
        setCrop(source, c.cropX, c.cropY, c.cropWidth, c.cropHeight);
        // A thumbnail in RGB, in whose place previews are developed from the raw image.
        constexpr uint32_t kPhotometricRgb = 2;
        source.tags.children[tag::kSubIfds] = {
            imageDirectory(randomSamples(4, 3, 3, 8), {.bits = 8}, kSubFilePreview, kPhotometricRgb)};
        const Bytes file = source.write();
        for (int s = 1; s <= 8; ++s) {
            const int width = std::max(int(std::lround(double(c.cropWidth) / s)), 1);
            const int height = std::max(int(std::lround(double(c.cropHeight) / s)), 1);
            for (const int rgba : {1, 0}) {
                SCOPED_TRACE(testing::Message() << c.cropWidth << "x" << c.cropHeight << " at sample size "
                                                << s << (rgba ? " in RGBA" : " in RGB565"));
                const size_t size = size_t(width) * height * (rgba ? 4 : 2);
                const Bytes pixels = written(size, [&](uint8_t* out) {
                    KvDecodeParam params = {.sampleSize = s};
                    return KDngDecodeBuffer2Buf(charsOf(file), sizeOf(file), out, 0, rgba, &params);
                });
                KvDecodeParam params = {.sampleSize = s};
                const MallocPtr<uint8_t> allocated(
                    KDngDecodeBuffer(charsOf(file), sizeOf(file), rgba, &params));
                ASSERT_TRUE(allocated);
                EXPECT_TRUE(sameBytes({allocated.get(), size}, pixels));
                for (size_t alpha = 3; rgba && alpha < size; alpha += 4)
                    ASSERT_EQ(pixels[alpha], 255) << alpha;
            }
        }
        // Previews developed from the raw image, at sizes of any shape.
        for (const auto& [width, height] : {std::pair(c.cropWidth, c.cropHeight), {7, 5}, {1, 1}, {3, 9}}) {
            written(size_t(width) * height * 4, [&](uint8_t* out) {
                return decodeDNGPreviewImageBuffer2(charsOf(file), sizeOf(file), out, width, height);
            });
        }
    }
}

}  // namespace
}  // namespace korvo::dng
