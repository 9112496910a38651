// The exported helpers that need no JVM. The native methods are tested in tests/java.
#include <ctime>

#include "bindings/jni/factory/factory.h"
#include "bindings/jni/region/region_decoder.h"
#include "bindings/native/samples.h"
#include "dng/native_support.h"
#include "support/log_capture.h"
#include "support/picture.h"

namespace korvo::test {
namespace {

// Only the pixels at (0,0), (2,0), (0,2) and (2,2) supply chroma. The red pixel at (1,0) lowers
// its luma from 235 to 81 but leaves every chroma sample alone, while the one at (2,2) also sets
// the last sample of each plane, to 90 and 239.
TEST(JniHelpers, StudioYuvSamplesChromaAtEvenColumnsOfEvenRows) {
    Picture picture = {3, 3, 4, Bytes(3 * 3 * 4, 255)};
    // Zeroes bytes 1 and 2 of the pixel, so that byte 0 and the alpha byte stay at 255.
    for (const auto& [x, y] : {std::pair(1, 0), {2, 2}}) std::fill_n(picture.at(x, y) + 1, 2, 0);  // red
    // Nine luma bytes, then two chroma planes of four: an odd side of 3 rounds up to 2 samples.
    Bytes yuv(9 + 4 + 4);
    argb88882Yuv420p(yuv.data(), picture.pixels.data(), 3, 3);
    EXPECT_EQ(yuv, (Bytes{235, 81, 235, 235, 235, 235, 235, 235, 81, 128, 128, 128, 90, 128, 128, 128, 239}));
}

TEST(JniHelpers, RegionHelpersRefuseAZeroAddress) {
    uint8_t pixel[4];
    EXPECT_EQ(DoDecodeRegionEx(pixel, nullptr, 0, 0, 0, 1, 1, 0, 1), -1);
    EXPECT_EQ(DoDecodeRegionPNGEx(pixel, nullptr, 0, 0, 0, 1, 1, 0, 1), -1);
}

// The gallery sizes its bitmap by a probe, and another file may have taken the path's place since.
TEST(JniHelpers, ADngOfAnotherSizeThanItsOutputIsNotDecoded) {
    const TempFile file(kDng.file());
    Bytes pixels(8 * 8 * 4, 1);
    KvDecodeParam param{};
    EXPECT_EQ(dng::decodeInto(dng::Source::file(file.path().c_str()), {pixels.data(), Size{8, 8}},
                              KORVO_PIXEL_RGBA8888, &param),
              KORVO_DNG_NOT_DECODABLE);
    // The ones put in beforehand must all survive, which shows that the refusal came before any
    // write.
    EXPECT_EQ(pixels, Bytes(pixels.size(), 1));
}

TEST(JniHelpers, QueriesAnswerAndLog) {
    EXPECT_EQ(getBytePerPixel(nullptr), 0);
    for (const auto& [format, bytes] :
         {std::pair(0u, 2), {2, 2}, {18, 2}, {19, 2}, {1, 4}, {7, 4}, {25, 4}}) {
        const DecInfo info = {.outputFormat = format};
        EXPECT_EQ(getBytePerPixel(&info), bytes) << format;
    }
    EXPECT_NEAR(gettime(), double(std::time(nullptr)), 60);
    EXPECT_EQ(getFileSize(TempFile(Bytes(5)).path().c_str()), 5);

    const LogCapture log;
    korvo_kjpeg_get_version();
    std::string version = DRAVJ_GetVersion();
    // The log carries the version with spaces where DRAVJ_GetVersion() has dots.
    std::ranges::replace(version, '.', ' ');
    EXPECT_TRUE(log.contains("Build Date\t : "));
    EXPECT_TRUE(log.contains("Version\t : " + version + "\n"));
}

}  // namespace
}  // namespace korvo::test
