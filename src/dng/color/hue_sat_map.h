// A camera profile's table of colour corrections over hue, saturation and value (DNG 1.4, chapter 6).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dng/color/function_1d.h"

namespace korvo::dng {

class KorvoDngHueSatMap {
public:
    struct HSBModify {
        float hueShift = 0;  // degrees
        float satScale = 0;
        float valScale = 0;
    };

    uint32_t hues() const { return hues_; }
    uint32_t sats() const { return sats_; }
    uint32_t vals() const { return vals_; }
    bool isUsable() const { return sats_ >= 2 && !entries_.empty(); }

    // Other divisions than the present ones give zeroed entries. No value divisions means one.
    void setDivisions(uint32_t hues, uint32_t sats, uint32_t vals);

    // An index outside the divisions is the program error.
    void getDelta(uint32_t hue, uint32_t sat, uint32_t val, HSBModify& modify) const;
    // Also keeps grays at their value, and gives saturation 0 the entry of saturation 1 until it has its own.
    void setDeltaKnownWriteable(uint32_t hue, uint32_t sat, uint32_t val, const HSBModify& modify);

    // The sats() entries of one hue and value, unchecked.
    const HSBModify* row(uint32_t hue, uint32_t val) const { return &entries_[(val * hues_ + hue) * sats_]; }

    // A blend of two usable maps of equal divisions; anything else is the program error.
    static std::unique_ptr<KorvoDngHueSatMap> interpolate(const KorvoDngHueSatMap& map1,
                                                          const KorvoDngHueSatMap& map2, double weight1);

private:
    size_t checkedIndex(uint32_t hue, uint32_t sat, uint32_t val) const;

    uint32_t hues_ = 0;
    uint32_t sats_ = 0;
    uint32_t vals_ = 0;
    std::vector<HSBModify> entries_;
};

// The tables into and out of the encoding of a map's value axis; both null for a linear one.
void buildHueSatMapEncodingTable(uint32_t encoding, std::unique_ptr<KorvoDng1dTable>& encode,
                                 std::unique_ptr<KorvoDng1dTable>& decode, bool subdivide);

// Corrects `count` RGB pixels that lie `stride` floats apart, in place if need be. The map must be usable.
void doBaselineHueSatMap(const float* source, float* destination, uint32_t count,
                         const KorvoDngHueSatMap& map, const KorvoDng1dTable* encode,
                         const KorvoDng1dTable* decode, uint32_t stride);

}  // namespace korvo::dng
