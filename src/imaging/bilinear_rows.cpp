// The bilinear scaler's strip task.
#include <korvo/imaging/bilinear.h>

#include <algorithm>

#include "imaging/bilinear.h"
#include "imaging/placement.h"
#include "simd/simd.h"

namespace korvo::imaging {
namespace {

using namespace simd;

// The source rows that an output row lies between.
struct RowPair {
    const uint8_t* upper;
    const uint8_t* lower;
    int32_t lowerWeight;
};

// One source plane. A chroma plane has `Shift` 1: it is sampled at the even output positions, with half
// their source coordinates but the same weights. A neighbour beyond the edge is the edge itself.
//
// On a canvas the picture may start at an odd column or row. Each canvas chroma sample then covers the
// margin and the first output pixel, or the pixels of two pairs, and is computed at the even output position
// among them, or at the picture's last pixel where it covers no even one. A canvas that cuts the picture off
// computes its last chroma sample where the whole picture would, even past the cut.
template <int Channels, int Shift>
class PlaneScaler {
public:
    PlaneScaler(const BilinearStrip& strip, ConstPlane source) : strip_(strip), source_(source) {}

    // `phase` is 1 when the picture starts at an odd canvas column.
    void scaleRow(int y, uint8_t* out, int phase) const {
        const RowPair rows = rowsFor(y);
        ptrdiff_t sample = 0;
        if constexpr (Channels == kRgbaBytes) sample = scaleInnerPixels(rows, out);
        const ptrdiff_t lastColumn = (strip_.src_width - 1) >> Shift;
        const ptrdiff_t width = strip_.visible_width;
        const ptrdiff_t samples = (width + phase + (1 << Shift) - 1) >> Shift;
        for (; sample < samples; ++sample) {
            const ptrdiff_t x = std::min<ptrdiff_t>(sample << Shift, strip_.picture_width - 1);
            const ptrdiff_t left = strip_.xpos[x] >> Shift, right = std::min(left + 1, lastColumn);
            const uint32_t rightWeight = x < strip_.trailing_column ? strip_.xfrac[x] : 0;
            for (int c = 0; c < Channels; ++c) {
                const uint32_t sum = column(rows, left * Channels + c) * (kFractionOne - rightWeight) +
                                     column(rows, right * Channels + c) * rightWeight;
                out[sample * Channels + c] = static_cast<uint8_t>(sum >> (2 * kFractionBits));
            }
        }
    }

private:
    RowPair rowsFor(int y) const {
        const int upper = strip_.ypos[y] >> Shift;
        const int lower = std::min(upper + 1, (strip_.src_height - 1) >> Shift);
        return {source_.row(upper), source_.row(lower), y < strip_.trailing_row ? strip_.yfrac[y] : 0};
    }

    static uint32_t column(const RowPair& rows, ptrdiff_t at) {
        return rows.upper[at] * (kFractionOne - rows.lowerWeight) + rows.lower[at] * rows.lowerWeight;
    }

    // Scales the leading 4-byte pixels, two at a time, while they have a right neighbour. Returns how many.
    int scaleInnerPixels(const RowPair rows, uint8_t* out) const {
        const auto pixel = [&](ptrdiff_t left, int32_t rightWeight) {
            const auto twoPixels = [left](const uint8_t* row) {
                return as<int16_t>(widen(loadLow(row + left * kRgbaBytes)).low);
            };
            const auto [near, far] = weightedSum(twoPixels(rows.upper), kFractionOne - rows.lowerWeight,
                                                 twoPixels(rows.lower), rows.lowerWeight);
            const I32x4 sum = (near << kFractionBits) + (far - near) * splat<int32_t>(rightWeight);
            return as<int32_t>(as<uint32_t>(sum) >> (2 * kFractionBits));
        };
        const int32_t* xpos = strip_.xpos;
        const int32_t* xfrac = strip_.xfrac;
        const int interpolated = std::clamp(strip_.trailing_column, 0, strip_.visible_width);
        const auto inner =
            static_cast<int>(std::lower_bound(xpos, xpos + interpolated, strip_.src_width - 1) - xpos);
        int x = 0;
        for (; x + 1 < inner; x += 2, out += 2 * kRgbaBytes) {
            const I16x8 words = narrowToI16(pixel(xpos[x], xfrac[x]), pixel(xpos[x + 1], xfrac[x + 1]));
            storeLow(out, narrowToU8(words, words));
        }
        return x;
    }

    const BilinearStrip strip_;  // a copy, which the compiler knows that no output byte can overwrite
    ConstPlane source_;
};

Placement placementOf(const BilinearStrip& strip) {
    return strip.desc ? Placement::of(*strip.desc)
                      : Placement::whole({strip.visible_width, strip.visible_height});
}

template <int Channels, int Shift>
void scalePlane(const BilinearStrip& strip, ConstPlane source, Plane canvas) {
    const Placement place = placementOf(strip);
    const Plane picture = canvas.from(ptrdiff_t{place.x >> Shift} * Channels, place.y >> Shift);
    const PlaneScaler<Channels, Shift> scaler(strip, source);
    const int columnPhase = Shift ? place.x & 1 : 0, rowPhase = Shift ? place.y & 1 : 0;
    for (int y = strip.first_row; y < strip.end_row; ++y) {
        if (y % (1 << Shift) == 0) {
            scaler.scaleRow(y, picture.row((y + rowPhase) >> Shift), columnPhase);
        } else if (rowPhase && y == strip.visible_height - 1) {
            // The last visible row, odd, shares its chroma row with the next row of the picture.
            scaler.scaleRow(std::min(y + 1, strip.picture_height - 1), picture.row((y + rowPhase) >> Shift),
                            columnPhase);
        }
    }
}

ConstYuvPlanes sourcePlanes(const BilinearStrip& strip, ChromaLayout layout) {
    const KvTransformDesc* desc = strip.desc;
    if (desc == nullptr) return packedYuv(strip.src, {strip.src_width, strip.src_height}, layout);
    const bool planar = layout == kPlanarChroma;
    return separateYuv(strip.src, planar ? desc->src_u : desc->src_uv, planar ? desc->src_v : desc->src_uv,
                       desc->src_stride, layout);
}

void scaleYuv(const BilinearStrip& strip, ChromaLayout layout) {
    const ConstYuvPlanes from = sourcePlanes(strip, layout);
    const YuvPlanes to = packedYuv(strip.dst, placementOf(strip).canvas, layout);
    scalePlane<1, 0>(strip, from.luma, to.luma);
    const auto scaleChroma = layout == kPlanarChroma ? scalePlane<1, 1> : scalePlane<2, 1>;
    for (int p = 0; p < layout.planes; ++p) scaleChroma(strip, from.chroma[p], to.chroma[p]);
}

}  // namespace
}  // namespace korvo::imaging

using namespace korvo;
using namespace korvo::imaging;

void _kv_bilinear_tp(BilinearStrip* strip) {
    if (const std::optional<ChromaLayout> layout = chromaLayoutOf(strip->format)) {
        scaleYuv(*strip, *layout);
    } else {
        const ConstPlane source{strip->src, static_cast<ptrdiff_t>(strip->src_pitch)};
        scalePlane<kRgbaBytes, 0>(*strip, source, packedPlane(strip->dst, strip->canvas_width, kRgbaBytes));
    }
}
