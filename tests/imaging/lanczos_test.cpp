/*
 * Checks the Lanczos resizers for byte equality with a direct sum over 7 by 7 taps. The model
 * takes its weights from the library's own lookup table, which one test first compares with the
 * formula. Since the results must agree exactly, the float and double types and the order of
 * additions in weights and lanczos are part of what is tested.
 */
#include <cmath>
#include <numbers>

#include "foundation/owning.h"
#include "imaging/images.h"

namespace korvo::test {
namespace {

const float* table() {
    static const MallocPtr<float> kTable(create_lanczos_lookup());
    return kTable.get();
}

// Gives the seven tap weights around a source position, scaled to a sum of 1. Tap k lies k - 3
// samples from the truncated position. When reducing, distances shrink by the zoom: at half size,
// a distance of 3 reads entry 6000 instead of 12000.
std::array<double, 7> weights(double position, int from, int to) {
    // Divided in float and only then widened; a double quotient could select another table entry.
    const double zoom = float(to) / float(from);
    std::array<double, 7> w;
    double sum = 0;
    // Runs from the last tap down, as the order of additions affects the rounding of `sum`.
    for (int k = 6; k >= 0; --k) {
        const double distance = position - std::trunc(position) + (3 - k);
        sum += w[k] = table()[int(std::abs(zoom < 1 ? distance * zoom : distance) * 4000)];
    }
    for (double& weight : w) weight /= sum;
    return w;
}

Picture lanczos(const Picture& source, Size size) {
    Picture result = filled(size.width, size.height, source.channels);
    for (int y = 0; y < size.height; ++y) {
        const double py = y * (1.0 * source.height / size.height);
        const auto wy = weights(py, source.height, size.height);
        double px = 0;
        // `px` grows by repeated addition while `py` is a product. The two round differently, so
        // neither can be swapped for the other form.
        for (int x = 0; x < size.width; ++x, px += 1.0 * source.width / size.width) {
            const auto wx = weights(px, source.width, size.width);
            for (int c = 0; c < source.channels; ++c) {
                double sum = 0;
                for (int tap = 0; tap < 49; ++tap) {
                    // Taps beyond an edge repeat the edge pixel.
                    const uint8_t* pixel = source.at(std::clamp(int(px) + tap % 7 - 3, 0, source.width - 1),
                                                     std::clamp(int(py) + tap / 7 - 3, 0, source.height - 1));
                    sum += wy[tap / 7] * wx[tap % 7] * pixel[c];
                }
                // Negative weights can push the sum outside 0 to 255, hence the clamp after
                // rounding.
                result.at(x, y)[c] = clampToByte(int(sum + 0.5));
            }
        }
    }
    return result;
}

// Doubled in size, a ramp lands next to a rounding boundary at every second pixel.
Picture ramp(Size size, int channels) {
    Picture picture = filled(size.width, size.height, channels);
    for (size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = uint8_t(i / channels);
    return picture;
}

// Entry 0 is checked apart because the formula divides by zero there. There are 4000 entries per
// sample of distance, so entries past 12000 lie beyond the kernel's reach of 3 and must be zero.
TEST(Lanczos, TheTableHoldsTheKernel) {
    EXPECT_EQ(table()[0], 1);
    for (const int n : {2000, 4000, 5555, 11000}) {
        const double x = std::numbers::pi * n / 4000;
        EXPECT_NEAR(table()[n], 3 * std::sin(x) * std::sin(x / 3) / (x * x), 1e-7);
    }
    EXPECT_TRUE(
        std::all_of(table() + 12001, table() + KORVO_LANCZOS_TABLE_SIZE, [](float v) { return v == 0; }));
}

TEST(Lanczos, EqualsTheDefiningSumToTheBit) {
    for (const Scale scale : {Scale{{1, 1}, {3, 2}},
                              {{1, 20}, {2, 9}},
                              {{40, 30}, {20, 15}},
                              {{24, 30}, {48, 60}},
                              {{61, 47}, {37, 101}}}) {
        const int w = scale.from.width, h = scale.from.height, dstW = scale.to.width, dstH = scale.to.height;
        for (const int channels : {1, 3, 4, 5}) {
            TRACE(scale << ", " << channels << " channels");
            for (const Picture& source : {noise(scale.from, channels), ramp(scale.from, channels)}) {
                const GuardedBuffer src(source.pixels);
                const Bytes expected = lanczos(source, scale.to).pixels;
                EXPECT_TRUE(writes(expected, [&](uint8_t* dst) {
                    korvo_resize_lanczos(src.data(), dst, w, h, dstW, dstH, channels);
                }));
                EXPECT_TRUE(writes(expected, [&](uint8_t* dst) {
                    resizeLanczos(src.data(), w, h, dst, dstW, dstH, channels);
                }));
            }
        }
    }
}

TEST(Lanczos, RecordsGiveStridesAndEqualSizesAreACopy) {
    Picture source = noise({12, 9}, 3), expected = filled(15, 9, 3, kUnwritten);
    paste(crop(source, 0, 0, 10, 9), expected, 0, 0);
    // The stride is in bytes: 10 pixels are used out of rows 12 wide. The target's rows are 15
    // wide, and their last 5 pixels must stay unwritten.
    const KvImage from{10, 9, 12 * 3, 3, source.pixels.data()};
    EXPECT_TRUE(writes(expected.pixels, [&](uint8_t* dst) {
        KvImage to{10, 9, 15 * 3, 3, dst};
        KvTransformLanczos(&from, &to);
    }));
}

TEST(Lanczos, RefusesBadImages) {
    Bytes pixels(16);
    const KvImage good{4, 4, 4, 1, pixels.data()};
    EXPECT_EQ(checkKvImage(&good), 1);
    EXPECT_EQ(checkKvImage(nullptr), 0);
    EXPECT_TRUE(writes(untouched(16), [&](uint8_t* dst) {
        // The fourth record is consistent in itself, as 2 pixels of 2 channels fill its stride of
        // 4, but its channel count differs from the source's 1.
        for (KvImage bad : {KvImage{0, 4, 4, 1, dst},
                            {4, 0, 4, 1, dst},
                            {4, 4, 0, 1, dst},
                            {2, 4, 4, 2, dst},
                            {4, 4, 4, 1, nullptr}})
            KvTransformLanczos(&good, &bad);
        korvo_resize_lanczos(pixels.data(), dst, 4, 4, 4, 0, 1);
        korvo_resize_lanczos(pixels.data(), dst, 4, 4, 4, 4, -1);
    }));
}

}  // namespace
}  // namespace korvo::test
