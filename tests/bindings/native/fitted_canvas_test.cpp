// The camera's decode fills the whole canvas that it is given, whatever the shape of the picture on it.
#include <gtest/gtest.h>
#include <korvo/image_util.h>

#include "foundation/pixel_format.h"
#include "support/jpeg.h"

namespace korvo::test {
namespace {

TEST(FittedCanvas, TheMarginsAroundThePictureAreBlack) {
    struct Case {
        int imageWidth, imageHeight;
        const char* options;
        int width, height;
    };
    // Narrower, wider and larger canvases than the image, at odd sizes and offsets, and one of its own size.
    for (const Case& c : {Case{64, 48, "", 50, 40},
                          {64, 48, "", 66, 50},
                          {64, 48, "", 13, 8},
                          {13, 8, "", 50, 40},
                          {37, 29, "-sample 2x1", 30, 31},
                          {3, 5, "", 2, 5},
                          {64, 48, "", 64, 48}}) {
        const Bytes file = sampleJpeg(c.imageWidth, c.imageHeight, c.options);
        for (const int type : {KORVO_PIXEL_I420, KORVO_PIXEL_RGBA8888, KORVO_PIXEL_BGRA8888, KORVO_PIXEL_YUYV,
                               KORVO_PIXEL_NV21, KORVO_PIXEL_NV12}) {
            SCOPED_TRACE(testing::Message() << c.imageWidth << "x" << c.imageHeight << c.options << " on "
                                            << c.width << "x" << c.height << " in " << type);
            Bytes left[2];
            for (const uint8_t fill : {0x00, 0xFF}) {
                const GuardedBuffer out(*pictureSize(type, c.width, c.height), fill);
                ASSERT_EQ(decodeJPEG(file.data(), int(file.size()), out.data(), c.width, c.height, type), 1);
                left[fill & 1] = out.bytes();
            }
            EXPECT_TRUE(sameBytes(left[0], left[1]));
            if (type == KORVO_PIXEL_RGBA8888 && c.width == 50 && c.imageWidth == 64) {
                // The picture is 50 x 38, a row below the canvas's first.
                EXPECT_EQ(Bytes(left[0].begin(), left[0].begin() + 8), (Bytes{0, 0, 0, 255, 0, 0, 0, 255}));
                EXPECT_NE(left[0][50 * 4], 0);
            }
        }
    }
}

}  // namespace
}  // namespace korvo::test
