// What the README promises of the reductions to 1/2, 1/4 and 1/8: djpeg's own where it says they equal
// djpeg's, and no further from djpeg's than its least figure for sharp colour tiles, as this picture has,
// where they come from transforms of their own.
#include "support/jpeg.h"

namespace korvo::test {
namespace {

Bytes colours(const Bytes& rgba) {
    Bytes rgb;
    for (size_t i = 0; i < rgba.size(); ++i) {
        if (i % 4 != 3) rgb.push_back(rgba[i]);
    }
    return rgb;
}

enum class Eighth { Exact, ExactWhenWhole, Own };

struct Sampling {
    const char* options;
    int mcuWidth, mcuHeight;
    bool raggedExact;  // equal at every scale unless both sides are whole MCUs
    Eighth eighth;
    double leastDecibels;
};

TEST(ReducedScales, EqualDjpegWhereTheReadmeSaysSoAndComeNoFurtherElsewhere) {
    const Sampling samplings[] = {
        {"-grayscale", 8, 8, false, Eighth::Exact, 31},
        {"-sample 1x1", 8, 8, true, Eighth::Exact, 30},
        {"-rgb", 8, 8, true, Eighth::Exact, 30},
        {"-sample 2x2", 16, 16, true, Eighth::Own, 15},
        {"-sample 2x1", 16, 8, false, Eighth::ExactWhenWhole, 12},
        {"-sample 1x2", 8, 16, false, Eighth::ExactWhenWhole, 12},
        {"-sample 4x1", 32, 8, false, Eighth::Exact, 28},
        {"-sample 1x4", 8, 32, false, Eighth::Exact, 28},
        {"-sample 4x2", 32, 16, false, Eighth::Own, 9},
    };
    for (const Sampling& sampling : samplings) {
        for (const auto& [width, height] : {std::pair(64, 32), {45, 27}, {64, 27}}) {
            const bool whole = width % sampling.mcuWidth == 0 && height % sampling.mcuHeight == 0;
            for (const std::string coding : {"", " -progressive"}) {
                const Bytes file = sampleJpeg(width, height, sampling.options + coding);
                for (const int step : {2, 4, 8}) {
                    // The library rounds the sides to nearest, djpeg up.
                    const int outWidth = (width + step / 2) / step, outHeight = (height + step / 2) / step;
                    const Picture reference = crop(referenceDecode(file, "-scale 1/" + std::to_string(step)),
                                                   0, 0, outWidth, outHeight);
                    const Bytes ours = decodeWhole(file, outWidth, outHeight).value();
                    const bool exact = (sampling.raggedExact && !whole) ||
                                       (step == 8 && (sampling.eighth == Eighth::Exact ||
                                                      (sampling.eighth == Eighth::ExactWhenWhole && whole)));
                    const std::string name = sampling.options + coding + " " + std::to_string(width) + " x " +
                                             std::to_string(height) + " at 1/" + std::to_string(step);
                    if (exact) {
                        EXPECT_TRUE(samePixels(ours, reference)) << name;
                    } else {
                        EXPECT_GE(psnr(colours(ours), colours(reference.pixels)), sampling.leastDecibels)
                            << name;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace korvo::test
