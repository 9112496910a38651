/*
 * Estimates a defective pixel of a Bayer image from samples of its colour; the caller writes the
 * result. The two estimate functions pick a table of directions by the site's colour, changeAlong
 * scores each direction, and estimateAlongSmoothest averages the neighbours along the smoothest
 * ones. ringsOf serves the simpler means by distance of estimateFromRings. The site must lie far
 * enough inside its buffer for every offset read.
 */
#include "dng/opcodes/bayer_repair.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace korvo::dng {
namespace {

// Each is named for the rows and columns by which its first offset lies away.
constexpr KorvoDngPoint kRing11[] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr KorvoDngPoint kRing02[] = {{0, 2}, {0, -2}, {2, 0}, {-2, 0}};
constexpr KorvoDngPoint kRing22[] = {{2, 2}, {2, -2}, {-2, 2}, {-2, -2}};
constexpr KorvoDngPoint kRing13[] = {{1, 3}, {1, -3}, {-1, 3}, {-1, -3}, {3, 1}, {3, -1}, {-3, 1}, {-3, -1}};
constexpr KorvoDngPoint kRing04[] = {{0, 4}, {0, -4}, {4, 0}, {-4, 0}};
constexpr KorvoDngPoint kRing33[] = {{3, 3}, {3, -3}, {-3, 3}, {-3, -3}};
constexpr KorvoDngPoint kRing24[] = {{2, 4}, {2, -4}, {-2, 4}, {-2, -4}, {4, 2}, {4, -2}, {-4, 2}, {-4, -2}};
constexpr KorvoDngPoint kRing44[] = {{4, 4}, {4, -4}, {-4, 4}, {-4, -4}};

// Sorted by distance, as estimateFromRings stops at the first ring with a good pixel: kRing13
// (about 3.16 away) precedes kRing04 (4). ringsOf also needs each ring's first offset to have its
// largest coordinate in h.
constexpr Ring kGreenRings[] = {kRing11, kRing02, kRing22, kRing13, kRing04, kRing33, kRing24, kRing44};
constexpr Ring kRedOrBlueRings[] = {kRing02, kRing22, kRing04, kRing24, kRing44};

struct OffsetPair {
    KorvoDngPoint a;
    KorvoDngPoint b;
};

struct Direction {
    KorvoDngPoint neighbor;  // this one and its opposite make the estimate
    OffsetPair pairs[8];  // of one colour each; their differences measure the change. Unused ones are zero.
};

// clang-format off
constexpr Direction kAroundGreenPoint[] = {
    {{2, 0},
     {{{-2, 1}, {0, 1}}, {{-2, -1}, {0, -1}}, {{-1, -1}, {1, -1}}, {{-1, 1}, {1, 1}},
      {{0, -1}, {2, -1}}, {{-2, 0}, {2, 0}}, {{0, 1}, {2, 1}}}},
    {{1, 1},
     {{{-2, 0}, {0, 2}}, {{-2, -1}, {0, 1}}, {{-1, -2}, {1, 0}}, {{-1, -1}, {1, 1}},
      {{-1, 0}, {1, 2}}, {{0, -2}, {2, 0}}, {{0, -1}, {2, 1}}}},
    {{0, 2},
     {{{-1, -1}, {-1, 1}}, {{-1, -2}, {-1, 0}}, {{-1, 0}, {-1, 2}}, {{0, -2}, {0, 2}},
      {{1, -2}, {1, 0}}, {{1, -1}, {1, 1}}, {{1, 0}, {1, 2}}}},
    {{1, -1},
     {{{-2, 0}, {0, -2}}, {{-2, 1}, {0, -1}}, {{-1, 0}, {1, -2}}, {{-1, 1}, {1, -1}},
      {{-1, 2}, {1, 0}}, {{0, 1}, {2, -1}}, {{0, 2}, {2, 0}}}},
};

// Red and blue recur only at even offsets, so the diagonal neighbours are two rows away, not one.
// The length must match that of kAroundGreenPoint, or the conditional in estimateIsolatedPixel
// would not compile.
constexpr Direction kAroundRedOrBluePoint[] = {
    {{2, 0},
     {{{-2, 1}, {0, 1}}, {{-2, -1}, {0, -1}}, {{-1, -1}, {1, -1}}, {{-1, 0}, {1, 0}},
      {{-1, 1}, {1, 1}}, {{0, -1}, {2, -1}}, {{-2, 0}, {2, 0}}, {{0, 1}, {2, 1}}}},
    {{2, 2},
     {{{-2, 0}, {0, 2}}, {{-2, -1}, {0, 1}}, {{-1, -2}, {1, 0}}, {{-1, -1}, {1, 1}},
      {{-1, 0}, {1, 2}}, {{0, -2}, {2, 0}}, {{0, -1}, {2, 1}}, {{-2, -2}, {2, 2}}}},
    {{0, 2},
     {{{-1, -1}, {-1, 1}}, {{-1, -2}, {-1, 0}}, {{-1, 0}, {-1, 2}}, {{0, -1}, {0, 1}},
      {{0, -2}, {0, 2}}, {{1, -2}, {1, 0}}, {{1, -1}, {1, 1}}, {{1, 0}, {1, 2}}}},
    {{2, -2},
     {{{-2, 1}, {0, -1}}, {{0, -2}, {-2, 0}}, {{-1, 0}, {1, -2}}, {{-1, 1}, {1, -1}},
      {{-1, 2}, {1, 0}}, {{-2, 2}, {2, -2}}, {{0, 1}, {2, -1}}, {{0, 2}, {2, 0}}}},
};

// Apart from unused pairs no offset has h 0, since the pixel's own column is bad. Each direction
// has seven pairs, which keeps their sums comparable.
constexpr Direction kAcrossColumnAtGreen[] = {
    {{0, 2},
     {{{-1, -1}, {-1, 1}}, {{-2, -1}, {-2, 1}}, {{0, -1}, {0, 1}}, {{0, -2}, {0, 2}},
      {{0, -2}, {0, 2}}, {{1, -1}, {1, 1}}, {{2, -1}, {2, 1}}}},
    {{3, -1},
     {{{-2, 2}, {1, 1}}, {{-3, -1}, {0, -2}}, {{-1, -1}, {2, -2}}, {{-4, 1}, {2, -1}},
      {{-3, 1}, {3, -1}}, {{0, 2}, {3, 1}}, {{-2, 1}, {4, -1}}}},
    {{1, -1},
     {{{-2, 1}, {0, -1}}, {{-3, 1}, {-1, -1}}, {{-2, 2}, {1, -1}}, {{-1, 1}, {1, -1}},
      {{-1, 1}, {2, -2}}, {{0, 1}, {2, -1}}, {{1, 1}, {3, -1}}}},
    {{1, -3},
     {{{-1, 1}, {0, -2}}, {{-1, -1}, {0, -4}}, {{-1, 2}, {1, -4}}, {{-1, 3}, {1, -3}},
      {{-1, 4}, {1, -2}}, {{0, 2}, {1, -1}}, {{0, 4}, {1, 1}}}},
    {{1, 3},
     {{{-1, 1}, {0, 4}}, {{-1, -1}, {0, 2}}, {{0, -4}, {1, -1}}, {{0, -2}, {1, 1}},
      {{-1, -4}, {1, 2}}, {{-1, -3}, {1, 3}}, {{-1, -2}, {1, 4}}}},
    {{1, 1},
     {{{-2, -1}, {0, 1}}, {{-3, -1}, {-1, 1}}, {{-2, -2}, {1, 1}}, {{-1, -1}, {1, 1}},
      {{0, -1}, {2, 1}}, {{-1, -1}, {2, 2}}, {{1, -1}, {3, 1}}}},
    {{3, 1},
     {{{-2, -2}, {1, -1}}, {{-3, 1}, {0, 2}}, {{-4, -1}, {2, 1}}, {{-1, 1}, {2, 2}},
      {{0, -2}, {3, -1}}, {{-3, -1}, {3, 1}}, {{-2, -1}, {4, 1}}}},
};

// All neighbours lie in even rows, so oddRowCorrection has no effect with this table.
constexpr Direction kAcrossColumnAtRedOrBlue[] = {
    {{0, 2},
     {{{-1, -2}, {-1, 2}}, {{-1, -1}, {-1, 1}}, {{0, -2}, {0, 2}}, {{1, -1}, {1, 1}},
      {{1, -2}, {1, 2}}}},
    {{4, -2},
     {{{-3, 1}, {1, -1}}, {{-4, 1}, {0, -1}}, {{-2, 1}, {2, -1}}, {{-1, 1}, {3, -1}},
      {{-4, 2}, {4, -2}}, {{0, 1}, {4, -1}}}},
    {{2, -2},
     {{{-2, 1}, {0, -1}}, {{-3, 1}, {-1, -1}}, {{-1, 1}, {1, -1}}, {{-2, 2}, {2, -2}},
      {{0, 1}, {2, -1}}, {{1, 1}, {3, -1}}}},
    {{2, -4},
     {{{-1, 1}, {1, -3}}, {{-2, 1}, {0, -3}}, {{-1, 2}, {1, -2}}, {{-1, 3}, {1, -1}},
      {{-2, 4}, {2, -4}}, {{0, 3}, {2, -1}}}},
    {{2, 4},
     {{{-1, -3}, {1, 1}}, {{-2, -1}, {0, 3}}, {{-1, -2}, {1, 2}}, {{-1, -1}, {1, 3}},
      {{0, -3}, {2, 1}}, {{-2, -4}, {2, 4}}}},
    {{2, 2},
     {{{-2, -1}, {0, 1}}, {{-3, -1}, {-1, 1}}, {{-1, -1}, {1, 1}}, {{0, -1}, {2, 1}},
      {{-2, -2}, {2, 2}}, {{1, -1}, {3, 1}}}},
    {{4, 2},
     {{{-3, -1}, {1, 1}}, {{-4, -1}, {0, 1}}, {{-2, -1}, {2, 1}}, {{-1, -1}, {3, 1}},
      {{0, -1}, {4, 1}}, {{-4, -2}, {4, 2}}}},
};
// clang-format on

int32_t changeAlong(const BayerSite& site, const Direction& direction) {
    int32_t change = 0;
    // An unused pair compares the centre with itself and adds 0, whatever the bad value is.
    for (const OffsetPair& pair : direction.pairs) change += std::abs(site[pair.a] - site[pair.b]);
    return change;
}

// The mean over the directions that change at most half as much again as the smoothest. Neighbours in odd
// rows count with `oddRowCorrection` added.
template <size_t Count>
int32_t estimateAlongSmoothest(const BayerSite& site, const Direction (&directions)[Count],
                               int32_t oddRowCorrection = 0) {
    std::array<int32_t, Count> changes{};
    std::ranges::transform(directions, changes.begin(),
                           [&](const Direction& one) { return changeAlong(site, one); });
    // Changes of 10, 15, 16 and 40 give a limit of 15, so the first two count. The smoothest
    // direction always passes, even at 0, so the mean is never empty.
    const int32_t limit = std::ranges::min(changes) * 3 / 2;

    Mean mean;
    for (size_t i = 0; i < Count; ++i) {
        if (changes[i] > limit) continue;
        const auto [v, h] = directions[i].neighbor;
        // Both neighbours lie in rows of one parity, hence twice the correction: 100 and 104 with
        // a correction of 3 add 210 for two samples, a mean of 105.
        mean.add(site[{v, h}] + site[{-v, -h}] + (v % 2 != 0 ? 2 * oddRowCorrection : 0), 2);
    }
    return mean.value();
}

// How much brighter the greens of the site's kind of row are than those of the other kind, which most sensors
// do not match exactly.
int32_t greenImbalance(const BayerSite& site) {
    constexpr int kWeightBits = 5;
    const auto corners = [&](int32_t v, int32_t h) {
        return site[{v, h}] + site[{v, -h}] + site[{-v, h}] + site[{-v, -h}];
    };
    // The weights of each sum come to 32, which the shift divides out: greens of 110 in even rows
    // and 100 in odd ones give (3520 - 3200 + 16) >> 5 = 10. No sample comes from the site's own
    // column.
    const int32_t evenRows = 8 * (site[{0, -2}] + site[{0, 2}]) + 4 * corners(2, 2);
    const int32_t oddRows = 3 * (corners(1, 1) + corners(1, 3)) + corners(3, 1) + corners(3, 3);
    return (evenRows - oddRows + (1 << (kWeightBits - 1))) >> kWeightBits;
}

// The outer clamp matters when the imbalance moves a bound out of range: a lowest of 5 less 8 is
// -3, which the cast alone would turn into 65533.
uint16_t limited(int32_t estimate, int32_t lowest, int32_t highest) {
    return static_cast<uint16_t>(std::clamp<int32_t>(std::clamp(estimate, lowest, highest), 0, UINT16_MAX));
}

}  // namespace

std::span<const Ring> ringsOf(const BayerSite& site, int32_t reach) {
    // With reach 2 green keeps kRing11, kRing02 and kRing22, red and blue keep kRing02 and
    // kRing22. The span points into constant tables and stays valid.
    const auto rings = site.isGreen() ? std::span<const Ring>(kGreenRings) : kRedOrBlueRings;
    return {rings.begin(), std::ranges::find_if(rings, [=](Ring ring) { return ring.front().h > reach; })};
}

uint16_t estimateIsolatedPixel(const BayerSite& site) {
    // A plain mean of 16-bit samples fits 16 bits, so the cast loses nothing.
    return static_cast<uint16_t>(
        estimateAlongSmoothest(site, site.isGreen() ? kAroundGreenPoint : kAroundRedOrBluePoint));
}

// The distant samples that the steep directions use can overshoot, so the nearest ones limit the result.
uint16_t estimateInBadColumn(const BayerSite& site) {
    if (!site.isGreen()) {
        // The braces make minmax return values; with two plain arguments it would return
        // references to expired temporaries.
        const auto [lowest, highest] = std::minmax({site[{0, -2}], site[{0, 2}]});
        return limited(estimateAlongSmoothest(site, kAcrossColumnAtRedOrBlue), lowest, highest);
    }
    const int32_t imbalance = greenImbalance(site);
    // These lie in odd rows, so the bounds take the imbalance too, to match the level of the
    // site's row.
    const auto [lowest, highest] = std::minmax({site[{-1, -1}], site[{-1, 1}], site[{1, -1}], site[{1, 1}]});
    return limited(estimateAlongSmoothest(site, kAcrossColumnAtGreen, imbalance), lowest + imbalance,
                   highest + imbalance);
}

}  // namespace korvo::dng
