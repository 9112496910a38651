/*
 * Checks the sizes that planOutput chooses, without decoding anything. Each case builds a bare
 * DecoderState through plan, hands it over with a request and compares the returned
 * OutputGeometry. The scaled size is what the transforms yield, and the placed size is what the
 * picture occupies after resizing. The tests then vary cropping, turning, the coding process and
 * ragged edges one at a time.
 */
#include <gtest/gtest.h>

#include "jpeg/decoder/setup/output_geometry.h"

namespace korvo {

// Lives in the namespace of Size, outside the unnamed one, because GoogleTest finds it by
// argument-dependent lookup.
static void PrintTo(const Size& size, std::ostream* out) { *out << size.width << "x" << size.height; }

namespace {

OutputGeometry plan(Size image, const SizeRequest& request, Process process = Process::Sequential,
                    PixelFormat format = KORVO_PIXEL_RGBA8888) {
    DecoderState frame{};
    frame.frameInfo.process = process;
    frame.imageWidth = image.width;
    frame.imageHeight = image.height;
    frame.numComponents = frame.compsInScan = 3;
    // Sampling of 2x2 gives MCUs of 16 x 16, on which the ragged-edge cases depend.
    frame.maxHSamp = frame.maxVSamp = 2;
    frame.pixelFormat = format;
    return planOutput(frame, request);
}

TEST(Geometry, SizesAndScales) {
    // For 1001 x 1001, a 4000 x 3000 image fits as 1001 x 751; a quarter is too small, so half is
    // decoded and resized. For 999 x 749 the quarter still serves one to one. A width of 133.3
    // becomes 134, but 133 for a region clone. Small images are not enlarged unless stretched or
    // sampled, and a side never falls to zero: 3000 x 2 is placed as 30 x 1.
    const struct {
        Size image;
        SizeRequest request;
        Size scaled, placed;
        bool oneToOne;
    } cases[] = {
        {{4000, 3000}, {{1000, 750}}, {1000, 750}, {1000, 750}, true},
        {{4000, 3000}, {{999, 749}}, {999, 749}, {999, 749}, true},
        {{4000, 3000}, {{1001, 1001}}, {2000, 1500}, {1001, 751}, false},
        {{4000, 3000}, {{100, 75}}, {500, 375}, {100, 75}, false},
        {{400, 3000}, {{1000, 1000}}, {200, 1500}, {134, 1000}, false},
        {{400, 3000}, {.canvas = {1000, 1000}, .regionClone = true}, {200, 1500}, {133, 1000}, false},
        {{400, 300}, {{300, 400}, KORVO_OPTION_ROTATE_90}, {400, 300}, {400, 300}, true},
        {{400, 300}, {{800, 800}}, {400, 300}, {400, 300}, true},
        {{400, 300}, {{800, 100}, KORVO_OPTION_STRETCH}, {400, 300}, {800, 100}, false},
        {{400, 300}, {.canvas = {800, 600}, .sampled = true}, {400, 300}, {800, 600}, false},
        {{160, 120}, {{800, 600}, 0, kModeThumbnail, true, {400, 300}}, {160, 120}, {400, 300}, false},
        {{3000, 2}, {{30, 30}}, {750, 1}, {30, 1}, false},
        {{800, 800}, {{400, 400}, 0, kModeFaster}, {300, 300}, {400, 400}, false},
        {{800, 800}, {{100, 100}, 0, kModeFaster}, {50, 50}, {100, 100}, false},
        {{800, 800}, {{800, 800}, 0, kModeFastest}, {300, 300}, {800, 800}, false},
        {{800, 800}, {{800, 800}, 0, kModeEighth}, {100, 100}, {800, 800}, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(&row - cases);
        // The mode rows trade detail for speed: kModeFaster decodes 800 at 3/8, giving 300, for a
        // request of 400, and at 1/16, giving 50, for 100. The placed size stays as requested.
        const OutputGeometry geometry = plan(row.image, row.request);
        EXPECT_EQ((Size{geometry.scaledWidth, geometry.scaledHeight}), row.scaled);
        EXPECT_EQ((Size{geometry.placedWidth, geometry.placedHeight}), row.placed);
        // True in exactly the rows whose scaled and placed sizes agree.
        EXPECT_EQ(geometry.oneToOne, row.oneToOne);
    }
}

TEST(Geometry, FillCropsBothSidesAlike) {
    const OutputGeometry geometry = plan({4000, 3000}, {{600, 600}, KORVO_OPTION_FILL});
    EXPECT_EQ((Size{geometry.outputWidth, geometry.outputHeight}), (Size{800, 600}));
    // The picture covers the square at 800 x 600. At a quarter it is 1000 x 750, of which 750 x
    // 750 is used, so (1000 - 750) / 2 = 125 columns go on each side.
    EXPECT_EQ((Size{geometry.sourceWidth, geometry.sourceHeight}), (Size{750, 750}));
    EXPECT_EQ((Size{geometry.cropX, geometry.cropY}), (Size{125, 0}));
}

TEST(Geometry, ATightCanvasTurnsWithThePictureButYuvNeverTurns) {
    const SizeRequest request{{1000, 1000}, KORVO_OPTION_FIT_TIGHT | KORVO_OPTION_ROTATE_270};
    const OutputGeometry rgba = plan({400, 300}, request);
    EXPECT_EQ((Size{rgba.requestedWidth, rgba.requestedHeight}), (Size{300, 400}));
    const OutputGeometry yuv = plan({400, 300}, request, Process::Sequential, KORVO_PIXEL_NV21);
    EXPECT_EQ((Size{yuv.requestedWidth, yuv.requestedHeight}), (Size{400, 300}));
}

TEST(Geometry, ProgressiveImagesHaveFewerScales) {
    // A sequential image gets 300 here and 50 in the next case; a progressive one stops at 1/2 and
    // 1/8.
    EXPECT_EQ(plan({800, 800}, {{800, 800}, 0, kModeFastest}, Process::Progressive).scaledWidth, 400);
    EXPECT_EQ(plan({800, 800}, {{100, 100}, 0, kModeFaster}, Process::Progressive).scaledWidth, 100);
}

TEST(Geometry, OnePassDependsOnRaggedEdges) {
    EXPECT_TRUE(plan({800, 800}, {{200, 200}}).onePass);
    EXPECT_FALSE(plan({800, 800}, {{100, 100}}).onePass);
    // 808 is 50 and a half MCUs wide. That ragged edge allows one pass at 1/8, where the whole 800
    // does not.
    EXPECT_TRUE(plan({808, 800}, {{101, 100}}).onePass);
    EXPECT_TRUE(plan({800, 800}, {{200, 200}}, Process::Progressive).onePass);
    EXPECT_FALSE(plan({800, 800}, {{100, 100}}, Process::Progressive).onePass);
    EXPECT_TRUE(plan({808, 800}, {{101, 100}}, Process::Progressive).onePass);
}

}  // namespace
}  // namespace korvo
