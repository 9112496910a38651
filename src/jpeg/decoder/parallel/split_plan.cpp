/*
 * Chooses how one decode is spread over threads, from the image, the requested output and the
 * restart interval. planSplit() first turns down small images and requests that are no exact
 * power-of-two reduction, then sizes strips that begin on MCU and restart boundaries. Too few
 * strips, a region, or a component count other than three lead to a strategy without jobs.
 */
#include "jpeg/decoder/parallel/split_plan.h"

#include <bit>
#include <numeric>

namespace korvo {
namespace {

// Below these, starting threads costs more than it saves.
constexpr int kSmallestImageSide = 512;
constexpr int kSmallestOutputSide = 140;
constexpr int kSmallestHalvedSide = 257;
constexpr int kFewestJobs = 4;

constexpr int kLargeSourceBytes = 0x180000;
constexpr int kWorkers = 6;
constexpr int kLargeSourceWorkers = 5;
constexpr int kOutputRowsPerJob = 128;
constexpr int kImageRowsPerSmallJob = 32;
constexpr int kLargestExactReduction = 32;

bool isWorthSplitting(const SplitFacts& facts) {
    const auto suits = [&](int imageSide, int outputSide) {
        // The sample size here is the caller's, not the exact reduction, which is worked out only
        // after this test.
        return outputSide <= imageSide && imageSide >= kSmallestImageSide &&
               outputSide >= (facts.sampleSize == 2 ? kSmallestHalvedSide : kSmallestOutputSide);
    };
    return suits(facts.image.width, facts.output.width) && suits(facts.image.height, facts.output.height);
}

int imageRowsPerJob(const SplitFacts& facts, int sampleSize, bool largeSource) {
    const bool restarts = facts.restartInterval != 0;
    int rows = kOutputRowsPerJob * sampleSize;
    if (sampleSize == kBlockSide) {
        // An image 4800 rows high gives 300 / 6 = 50 rows, which are rounded up to 64 below when
        // the alignment is 16.
        rows = ceilDiv(facts.image.height, 2 * kBlockSide) / kWorkers;
    } else if (sampleSize > 1 && (restarts || largeSource)) {
        rows = kImageRowsPerSmallJob;
    }
    // An even number of output rows keeps each strip's 4:2:0 chroma rows to itself.
    const int alignment = restartAlignment(facts.image.width, facts.mcu, facts.restartInterval);
    return roundUp(rows, std::lcm(alignment, 2 * sampleSize));
}

Size imageSize(const DecInfo& info) {
    return {static_cast<int>(info.imageWidth), static_cast<int>(info.imageHeight)};
}

}  // namespace

SplitPlan planSplit(const SplitFacts& facts) {
    if (!isWorthSplitting(facts)) return {};
    const int sampleSize = exactReduction(facts.image, facts.output);
    const bool restarts = facts.restartInterval != 0;
    // At 1/8 skipping is nearly all the work, and only restart markers spare it.
    if (sampleSize == 0 || sampleSize > kBlockSide || (sampleSize == kBlockSide && !restarts)) return {};

    const bool large = sampleSize > 1 && !restarts && facts.sourceSize >= kLargeSourceBytes;
    const int rows = imageRowsPerJob(facts, sampleSize, large);
    // One output row is held back, so that rows remain below the last job: 1024 rows at full size,
    // with 128 to a job, give 7 jobs and not 8.
    const int jobs = (facts.image.height - sampleSize) / rows;
    if (jobs < kFewestJobs || facts.components != 3 || facts.hasRegion) {
        return {restarts ? Strategy::RestartStrips : Strategy::SixtyForty, sampleSize};
    }
    return {.strategy = large ? Strategy::LargeMidpoints : Strategy::Midpoints,
            .sampleSize = sampleSize,
            .workers = std::min(large ? kLargeSourceWorkers : kWorkers, jobs),
            .jobs = jobs,
            .rowsPerJob = rows / sampleSize};
}

int exactReduction(Size image, Size output) {
    const int ratio = divideToNearest(image.width, output.width);
    if (ratio != divideToNearest(image.height, output.height)) return 0;
    // The lower clamp keeps the power from being 0, and a divisor below, when the output is far
    // larger than the image. A ratio of 3 becomes 2 here and then fails to match.
    const auto power =
        static_cast<int>(std::bit_floor<unsigned>(std::clamp(ratio, 1, kLargestExactReduction)));
    const auto matches = [power](int imageSide, int outputSide) {
        return outputSide == imageSide / power || outputSide == divideToNearest(imageSide, power);
    };
    return matches(image.width, output.width) && matches(image.height, output.height) ? power : 0;
}

int restartAlignment(int imageWidth, Size mcu, int restartInterval) {
    if (restartInterval == 0) return mcu.height;
    // With 120 MCUs to the row and a restart every 50, the two meet after 5 MCU rows: 600 MCUs, or
    // 12 intervals.
    return mcu.height * (restartInterval / std::gcd(ceilDiv(imageWidth, mcu.width), restartInterval));
}

int getSampleSize(DecInfo* info, int32_t width, int32_t height, int32_t sampleSize) {
    if (!info || width < 1 || height < 1) return sampleSize;
    const int power = 1 << coveringScaleIndex(imageSize(*info), {width, height});
    if (power <= sampleSize) return sampleSize;
    // Past 1/8 the plain ratio of the widths is returned, which need not be a power of two: 12000
    // over 1000 gives 12.
    const int ratio = divideToNearest(info->imageWidth, width);
    return ratio > kBlockSide ? ratio : power;
}

int checkOneToOne(DecInfo* info, int32_t width, int32_t height) {
    return info && width > 0 && height > 0 && exactReduction(imageSize(*info), {width, height}) != 0;
}

}  // namespace korvo
