#include "dng/color/hue_sat_map.h"

#include <algorithm>
#include <array>

#include "dng/color/curves.h"
#include "foundation/arithmetic.h"

namespace korvo::dng {
namespace {

using HSBModify = KorvoDngHueSatMap::HSBModify;
using Rgb = std::array<float, 3>;

constexpr uint32_t kEncodingSrgb = 1;
constexpr float kSectors = 6;  // of the hue circle
constexpr float kSectorsPerDegree = 1.0f / 60;

HSBModify weighted(float weightA, const HSBModify& a, float weightB, const HSBModify& b) {
    return {weightA * a.hueShift + weightB * b.hueShift, weightA * a.satScale + weightB * b.satScale,
            weightA * a.valScale + weightB * b.valScale};
}

HSBModify between(const HSBModify& a, const HSBModify& b, float fraction) {
    return weighted(1 - fraction, a, fraction, b);
}

struct Hsv {
    float hue;  // in sectors, 0..6
    float saturation;
    float value;
};

Hsv toHsv(const Rgb& pixel) {
    const auto [r, g, b] = pixel;
    const float largest = std::max({r, g, b});
    const float gap = largest - std::min({r, g, b});
    if (!(gap > 0)) return {0, 0, largest};
    const float hue = largest == r ? (g - b) / gap : largest == g ? (b - r) / gap + 2 : (r - g) / gap + 4;
    return {hue < 0 ? hue + kSectors : hue, gap / largest, largest};
}

// A hue more than a turn outside the circle gives `fallback`.
Rgb toRgb(Hsv color, const Rgb& fallback) {
    auto [hue, saturation, value] = color;
    if (!(saturation > 0)) return {value, value, value};
    if (hue < 0) hue += kSectors;
    if (hue >= kSectors) hue -= kSectors;
    if (!(hue > -1 && hue < kSectors)) return fallback;

    const auto sector = static_cast<int>(hue);
    const float fraction = hue - static_cast<float>(sector);
    enum { kTop, kBottom, kFalling, kRising };
    const float levels[] = {value, (1 - saturation) * value, (1 - saturation * fraction) * value,
                            (1 - saturation * (1 - fraction)) * value};
    static constexpr uint8_t kLevelOf[][3] = {{kTop, kRising, kBottom}, {kFalling, kTop, kBottom},
                                              {kBottom, kTop, kRising}, {kBottom, kFalling, kTop},
                                              {kRising, kBottom, kTop}, {kTop, kBottom, kFalling}};
    return {levels[kLevelOf[sector][0]], levels[kLevelOf[sector][1]], levels[kLevelOf[sector][2]]};
}

// The division at or below a position, at most `last`, and the way from there.
struct Cell {
    uint32_t index;
    float fraction;

    Cell(float position, uint32_t last)
        : index(position > 0
                    ? std::min(static_cast<uint32_t>(std::min(position, static_cast<float>(last))), last)
                    : 0),
          fraction(position - static_cast<float>(index)) {}
};

HSBModify lookUp(const KorvoDngHueSatMap& map, const Hsv& color) {
    const float huesPerSector = map.hues() < 2 ? 0 : static_cast<float>(map.hues()) * (1 / kSectors);
    const Cell hue(huesPerSector * color.hue, map.hues() - 1);
    const Cell sat(static_cast<float>(map.sats() - 1) * color.saturation, map.sats() - 2);
    const uint32_t nextHue = hue.index + 1 < map.hues() ? hue.index + 1 : 0;

    const auto inPlane = [&](uint32_t val) {
        const HSBModify* first = map.row(hue.index, val) + sat.index;
        const HSBModify* second = map.row(nextHue, val) + sat.index;
        return between(between(first[0], second[0], hue.fraction), between(first[1], second[1], hue.fraction),
                       sat.fraction);
    };
    if (map.vals() < 2) return inPlane(0);
    const Cell val(static_cast<float>(map.vals() - 1) * color.value, map.vals() - 2);
    return between(inPlane(val.index), inPlane(val.index + 1), val.fraction);
}

}  // namespace

void KorvoDngHueSatMap::setDivisions(uint32_t hues, uint32_t sats, uint32_t vals) {
    vals = std::max(vals, 1u);
    if (hues == hues_ && sats == sats_ && vals == vals_) return;
    const auto bytes = checkedProduct(hues, sats, vals, sizeof(HSBModify));
    if (!bytes || !std::in_range<uint32_t>(*bytes)) ThrowOverflow("KorvoDngHueSatMap::setDivisions");
    entries_.assign(*bytes / sizeof(HSBModify), {});
    hues_ = hues;
    sats_ = sats;
    vals_ = vals;
}

size_t KorvoDngHueSatMap::checkedIndex(uint32_t hue, uint32_t sat, uint32_t val) const {
    if (hue >= hues_ || sat >= sats_ || val >= vals_) ThrowProgramError();
    return row(hue, val) + sat - entries_.data();
}

void KorvoDngHueSatMap::getDelta(uint32_t hue, uint32_t sat, uint32_t val, HSBModify& modify) const {
    modify = entries_[checkedIndex(hue, sat, val)];
}

void KorvoDngHueSatMap::setDeltaKnownWriteable(uint32_t hue, uint32_t sat, uint32_t val,
                                               const HSBModify& modify) {
    const size_t index = checkedIndex(hue, sat, val);
    entries_[index] = modify;
    HSBModify& gray = entries_[index - sat];
    if (sat <= 1 && gray.valScale != 1) gray = {modify.hueShift, modify.satScale, 1};
}

std::unique_ptr<KorvoDngHueSatMap> KorvoDngHueSatMap::interpolate(const KorvoDngHueSatMap& map1,
                                                                  const KorvoDngHueSatMap& map2,
                                                                  double weight1) {
    auto result = std::make_unique<KorvoDngHueSatMap>(weight1 <= 0 ? map2 : map1);
    if (!result->isUsable()) ThrowProgramError();
    if (weight1 <= 0 || weight1 >= 1) return result;

    if (map1.hues_ != map2.hues_ || map1.sats_ != map2.sats_ || map1.vals_ != map2.vals_) ThrowProgramError();
    const auto weight = static_cast<float>(weight1);
    for (size_t i = 0; i < result->entries_.size(); ++i) {
        result->entries_[i] = weighted(weight, map1.entries_[i], 1 - weight, map2.entries_[i]);
    }
    return result;
}

void buildHueSatMapEncodingTable(uint32_t encoding, std::unique_ptr<KorvoDng1dTable>& encode,
                                 std::unique_ptr<KorvoDng1dTable>& decode, bool subdivide) {
    encode.reset();
    decode.reset();
    if (encoding != kEncodingSrgb) return;
    const auto& srgb = KorvoDngFunctionGammaEncode_sRGB::GET();
    encode = std::make_unique<KorvoDng1dTable>();
    encode->initialize(srgb, subdivide);
    decode = std::make_unique<KorvoDng1dTable>();
    decode->initialize(KorvoDng1dInverse(srgb), subdivide);
}

void doBaselineHueSatMap(const float* source, float* destination, uint32_t count,
                         const KorvoDngHueSatMap& map, const KorvoDng1dTable* encode,
                         const KorvoDng1dTable* decode, uint32_t stride) {
    // The encoding is that of the value axis, so a map without one has none.
    const bool encoded = map.vals() >= 2 && encode && decode && encode->isFilled() && decode->isFilled();
    for (size_t i = 0; i < size_t{count} * stride; i += stride) {
        const Rgb pixel = {source[i], source[i + 1], source[i + 2]};
        Hsv color = toHsv(pixel);
        if (encoded) color.value = encode->interpolate(clipToUnit(color.value));

        const HSBModify modify = lookUp(map, color);
        color.hue += modify.hueShift * kSectorsPerDegree;
        color.saturation = std::min(color.saturation * modify.satScale, 1.0f);
        color.value = clipToUnit(color.value * modify.valScale);

        if (encoded) color.value = decode->interpolate(color.value);
        std::ranges::copy(toRgb(color, pixel), destination + i);
    }
}

}  // namespace korvo::dng
