// Estimating a pixel of a Bayer image from good pixels of its colour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "dng/pipeline/pixel_buffer.h"

namespace korvo::dng {

// A pixel of a 16-bit image, and what lies around it.
class BayerSite {
public:
    // `bayerPhase` is the colour at (0, 0): 0 red, 1 green in a red row, 2 green in a blue row, 3 blue.
    BayerSite(const KorvoDngPixelBuffer& buffer, const KorvoDngPoint& point, uint32_t bayerPhase)
        : centre_(buffer.at<uint16_t>(point.v, point.h)),
          rowStep_(buffer.rowStep),
          colStep_(buffer.colStep),
          isGreen_(((static_cast<uint32_t>(point.v ^ point.h) + bayerPhase + bayerPhase / 2) & 1) != 0) {}

    // Only green has its own colour on the diagonals; red and blue have it at even offsets.
    bool isGreen() const { return isGreen_; }
    int32_t operator[](const KorvoDngPoint& offset) const {
        return centre_[offset.v * rowStep_ + offset.h * colStep_];
    }
    void set(uint16_t value) const { *centre_ = value; }

private:
    uint16_t* centre_;
    ptrdiff_t rowStep_;
    ptrdiff_t colStep_;
    bool isGreen_;
};

// The rounded mean of some samples.
class Mean {
public:
    void add(int32_t sum, int32_t count = 1) {
        sum_ += sum;
        count_ += count;
    }
    bool isEmpty() const { return count_ == 0; }
    int32_t value() const { return (sum_ + count_ / 2) / count_; }

private:
    int32_t sum_ = 0;
    int32_t count_ = 0;
};

// Offsets at one distance from a pixel.
using Ring = std::span<const KorvoDngPoint>;

// How far from the pixel the estimates read.
inline constexpr int32_t kPointReach = 2;
inline constexpr int32_t kLineReach = 4;

// The rings of the site's colour within `reach`, nearest first.
std::span<const Ring> ringsOf(const BayerSite& site, int32_t reach);

// The mean of the nearest ring that has an offset which passes `isGood`, over those that do.
template <typename IsGood>
std::optional<uint16_t> estimateFromRings(const BayerSite& site, std::span<const Ring> rings, IsGood isGood) {
    for (const Ring ring : rings) {
        Mean mean;
        for (const KorvoDngPoint& offset : ring) {
            if (isGood(offset)) mean.add(site[offset]);
        }
        if (!mean.isEmpty()) return static_cast<uint16_t>(mean.value());
    }
    return std::nullopt;
}

// These interpolate along the directions in which the picture changes least. The first needs good pixels all
// around to kPointReach, the second to kLineReach except in the pixel's own column.
uint16_t estimateIsolatedPixel(const BayerSite& site);
uint16_t estimateInBadColumn(const BayerSite& site);

}  // namespace korvo::dng
