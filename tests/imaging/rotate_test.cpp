/*
 * Turns images in place through the library's rotation calls and compares the bytes with a
 * reference made another way: pamflip for RGBA, and a pixel-by-pixel turn for the other packed and
 * planar layouts. Each call gets its own guarded copy of the source, because the result replaces
 * the input. The last test covers calls that must return 0, and checks that the image keeps its
 * bytes and that the log holds the expected line or nothing.
 */
#include "imaging/images.h"
#include "support/log_capture.h"

namespace korvo::test {
namespace {

// The sides swap, and the pixel at (x, y) moves to (height - 1 - y, x). In a plane 3 wide and 2
// high, the top left pixel lands at (1, 0) of a plane 2 wide and 3 high, its top right corner.
Picture turnedClockwise(const Picture& plane) {
    Picture turned = filled(plane.height, plane.width, plane.channels);
    for (int y = 0; y < plane.height; ++y) {
        for (int x = 0; x < plane.width; ++x)
            std::copy_n(plane.at(x, y), plane.channels, turned.at(plane.height - 1 - y, x));
    }
    return turned;
}

TEST(Rotate, AgreesWithPamflip) {
    const Picture source = samplePicture(45, 70, 4);
    for (const auto& [degrees, option] : {std::pair{90, "-cw"}, {180, "-r180"}, {270, "-ccw"}}) {
        const Picture expected = fromPnm(run(std::string("pamflip ") + option, toPnm(source)));
        const GuardedBuffer image(source.pixels), tiled(source.pixels);
        EXPECT_EQ(korvo_rotate(image.data(), source.width, source.height, kRgba, degrees), 1);
        EXPECT_TRUE(samePixels(image, expected)) << degrees;
        korvo_rotate_8888_neon(tiled.data(), source.width, source.height, degrees);
        EXPECT_TRUE(samePixels(tiled, expected)) << degrees;
    }
}

TEST(Rotate, TurnsEveryPlaneOfEveryLayout) {
    const std::array fixedAngle{korvo_rotate_90, korvo_rotate_180, korvo_rotate_270};
    for (const Size size : {Size{1, 1}, {5, 3}, {16, 32}, {67, 131}, {35, 513}, {3, 4100}}) {
        for (const int format : {int{KORVO_PIXEL_ARGB8888}, int{KORVO_PIXEL_RGB565}, kI420, kNv21}) {
            Planes planes = noisePlanes(format, size);
            const Bytes source = pack(planes);
            for (int turns = 1; turns <= 3; ++turns) {
                TRACE(size << ", format " << format << ", " << turns << " turns");
                // The planes keep their turns from one pass to the next, so after the second pass
                // they hold the half turn. The source bytes were packed before the loop and stay
                // unturned, so each call has to do the whole angle at once.
                for (Picture& plane : planes) plane = turnedClockwise(plane);
                const GuardedBuffer image(source), threaded(source);
                EXPECT_EQ(fixedAngle[turns - 1](image.data(), size.width, size.height, format), 1);
                EXPECT_TRUE(sameBytes(image, pack(planes)));
                EXPECT_EQ(korvo_fast_rotate(threaded.data(), size.width, size.height, format, 90 * turns), 1);
                EXPECT_TRUE(sameBytes(threaded, pack(planes)));
            }
        }
    }
}

TEST(Rotate, FailuresLeaveTheImageAndLogTheirPoint) {
    const struct {
        Size size;
        int format, degrees;
        const char* line;
    } cases[] = {
        {{4, 2}, kRgba, 45, nullptr},
        {{0, 2}, kRgba, 90, nullptr},
        {{-4, -2}, kRgba, 90, nullptr},
        {{4, 2}, KORVO_PIXEL_RGB888, 180, "[korvo_rotate_180:531]"},
        {{1, 513}, KORVO_PIXEL_GRAY8, 90, "[korvo_fast_rotate:1485]"},
        {{4, 2}, kRgba, 90, "[korvo_rotate_90:89, size : 8]"},
        {{4, 2}, kRgba, 180, "[korvo_rotate_180:327, size : 32]"},
        {{5, 3}, kNv12, 270, "[korvo_rotate_270:732, size : 27]"},
        {{1, 513}, kRgba, 90, "[korvo_fast_rotate:1493, size : 2052]"},
    };
    const Bytes source = randomBytes(2052);
    for (const auto& [size, format, degrees, line] : cases) {
        TRACE(size << ", format " << format << ", " << degrees << " degrees");
        const GuardedBuffer image(source);
        const LogCapture log;
        std::optional<FailNth> noMemory;
        // An expected line that mentions a size belongs to a failed allocation, so memory is made
        // to fail for those cases alone; the others fail by their arguments. The size follows the
        // layout: 5 x 3 in NV12 takes 15 + 2 * 3 * 2 = 27 bytes.
        if (line && std::string_view(line).find("size") != std::string_view::npos)
            noMemory.emplace(Resource::Memory, 0);
        EXPECT_EQ(korvo_rotate(image.data(), size.width, size.height, format, degrees), 0);
        EXPECT_TRUE(sameBytes(image, source));
        // A case without a line must fail silently. The assertion also protects the access to the
        // first line below.
        ASSERT_EQ(log.lines().size(), line ? 1 : 0);
        if (line) {
            EXPECT_EQ(log.lines()[0].tag, "KROTATE");
            EXPECT_EQ(log.lines()[0].text, line);
        }
    }
}

}  // namespace
}  // namespace korvo::test
