// The noise reduction of raw images.
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "dng/noise/noise_curves.h"
#include "dng/noise/noise_reduction.h"
#include "dng/pipeline/samples.h"

namespace korvo::dng {
namespace {

// The square reaches 5 pixels each way. `gathered` has room for all 121 samples, though at most 60
// share the pixel's colour at an odd site and 24 at an even one.
constexpr int kWindow = 11;

// Divides by the number of samples, so an empty span must not get here; doNoiseReduction skips
// pixels without neighbours.
float meanOf(std::span<const uint16_t> samples) {
    return std::accumulate(samples.begin(), samples.end(), 0.0F) / static_cast<float>(samples.size()) *
           kCodeStep<uint16_t>;
}

// Neighbours count less the more they differ from the sample. `level` follows the brightness of the sample's
// colour along the row, and sets how large a difference passes for noise.
float weightedMean(float sample, std::span<const uint16_t> neighbors, bool isOddSite, float& level) {
    static const KorvoDngHVScurve kUnseenNoise(0.3F, 0.7F, 0.5F);
    const auto difference = [sample](uint16_t neighbor) { return std::abs(toUnit(neighbor) - sample); };
    const auto [nearest, furthest] = std::ranges::minmax(neighbors, {}, difference);
    const float least = difference(nearest);
    const float most = difference(furthest);
    // Uses the level as the earlier samples of the row left it. Only then does this sample pull it
    // halfway over: a level of 0.4 and a sample of 0.6 give 0.5.
    const auto threshold = static_cast<float>(level * kUnseenNoise.evaluate(sample));
    level = (level + sample) / 2;

    // An odd site counts as flat only when every neighbour equals the sample; at an even one they
    // may stray by a tenth of the threshold.
    const bool isFlat = most <= (isOddSite ? 0 : threshold / 10);
    const float middle = (least + most) / 2;
    // With differences from 0.01 to 0.05 the middle is 0.03, so the curve gets 0.02, or the
    // threshold if that is lower, and 0.04.
    const KorvoDngNLWeightCurve weight(isFlat ? most : std::min(threshold, (least + middle) / 2),
                                       isFlat ? most : (middle + most) / 2);
    double sum = 0;
    for (const uint16_t neighbor : neighbors) {
        // A weight of 0 puts the sample itself in the neighbour's place, which is why the sum is
        // divided by the full count and not by the weights. For a sample of 0.5, neighbours of 0.6
        // at weight 1 and 0.9 at weight 0 give (0.6 + 0.5) / 2 = 0.55.
        sum += std::lerp(sample, toUnit(neighbor), weight.evaluate(difference(neighbor)));
    }
    return static_cast<float>(sum / static_cast<double>(neighbors.size()));
}

}  // namespace

// `width` is also the step between rows, so these must be packed. The square is cut off at the
// image edges: with a window of 11, pixel 0, 0 finds 8 samples, in rows and columns 0, 2 and 4.
int KorvoDngNoiseReduction::getNeighborPixels(const uint16_t* src, uint16_t* out, int row, int col,
                                              int height, int width, int window) {
    const KorvoDngRect square =
        KorvoDngRect{row, col, row + 1, col + 1}.grownBy(window / 2) & KorvoDngRect{0, 0, height, width};
    const bool isOddSite = ((row ^ col) & 1) != 0;
    int count = 0;
    for (int y = square.top; y < square.bottom; ++y) {
        for (int x = square.left; x < square.right; ++x) {
            // From the odd site 2, 3 both 3, 2 and 2, 5 match. From 2, 2 only even rows with even
            // columns do, so 3, 3 is left out.
            const bool hasSameColor = isOddSite ? ((y ^ x) & 1) != 0 : (((y ^ row) | (x ^ col)) & 1) == 0;
            if (hasSameColor && (y != row || x != col))
                out[count++] = src[static_cast<size_t>(y) * width + x];
        }
    }
    return count;
}

float KorvoDngNoiseReduction::clampToNeighbors(float sample, std::span<uint16_t> neighbors) const {
    // One outlier among the neighbours must not set a limit by itself.
    const size_t extremes = std::min<size_t>(neighbors.size(), 3);
    // Reorders the caller's scratch samples, which are gathered afresh for each pixel.
    std::ranges::sort(neighbors);
    // With offsets of 0, neighbours of 0.2, 0.2, 0.2, 0.3, 0.3 and 0.9 limit the sample to
    // 0.2..0.5. The lower offset is added too, so it must be negative to widen the range. Should
    // the limits cross, the lower one wins.
    return std::max(std::min(sample, meanOf(neighbors.last(extremes)) + mUpperOffset),
                    meanOf(neighbors.first(extremes)) + mLowerOffset);
}

void KorvoDngNoiseReduction::doNoiseReduction(KorvoDngImage& image) const {
    // A second image is needed because later pixels must still find their neighbours unfiltered.
    KorvoDngImage filtered(image.bounds, image.planes, image.pixelType);
    doNoiseReduction(image, filtered);
    image.swapDngImage(filtered);
}

void KorvoDngNoiseReduction::doNoiseReduction(const KorvoDngImage& src, KorvoDngImage& dst) const {
    doNoiseReduction(src, dst, src.bounds);
}

void KorvoDngNoiseReduction::doNoiseReduction(const KorvoDngImage& src, KorvoDngImage& dst,
                                              const KorvoDngRect& area) const {
    std::array<uint16_t, kWindow * kWindow> gathered{};
    for (int row = area.top; row < area.bottom; ++row) {
        // Two colours alternate along a row, so each parity of the column has its own level. The
        // first two columns of the area seed them anew in every row.
        std::array<float, 2> levels{};
        for (int col = area.left; col < area.right; ++col) {
            float sample = toUnit(*src.view.at<uint16_t>(row, col));
            float& level = levels[col & 1];
            if (col - area.left < 2) level = sample;
            const auto neighbors = std::span(gathered).first(
                getNeighborPixels(src.view.at<uint16_t>(0, 0), gathered.data(), row, col, src.bounds.bottom,
                                  src.bounds.right, kWindow));
            // In a 2 x 2 image an even site has no neighbours of its colour, and its sample passes
            // through.
            if (!neighbors.empty()) {
                sample = mRawMethod == RawMethod::ClampToNeighbors
                             ? clampToNeighbors(sample, neighbors)
                             : weightedMean(sample, neighbors, ((row ^ col) & 1) != 0, level);
            }
            *dst.view.at<uint16_t>(row, col) = fromUnit<uint16_t>(sample);
        }
    }
}

}  // namespace korvo::dng
