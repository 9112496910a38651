/*
 * Subtracts black levels from runs of samples and scales them to linear output. The constructor
 * does the costly arithmetic ahead: for 8-bit and 16-bit sources it fills a table with an entry
 * for every code, and it brings the black levels to the same units. convertRow() then finds the
 * sample type, convertRowFrom() picks the formula and convertRun() walks the pixels. The choice of
 * formula must match the constructor's branches, because each path reads what its branch filled.
 */
#include "dng/pipeline/plane_linearizer.h"

#include <algorithm>
#include <type_traits>

#include "dng/base/rounding.h"
#include "dng/pipeline/samples.h"

namespace korvo::dng {
namespace {

constexpr int kFractionBits = 8;
// Full output is 65535 * 256 = 16776960, so an int32_t can hold levels up to about 128 times
// white.
constexpr double kFixedWhite = UINT16_MAX << kFractionBits;
// Half an output step, added before the shift so that it rounds to nearest: 384 is 1.5 steps, and
// (384 + 128) >> 8 is 2.
constexpr int64_t kFixedHalf = 1 << (kFractionBits - 1);

template <typename Convert>
auto converted(const std::vector<double>& values, Convert convert) {
    std::vector<decltype(convert(0.0))> result(values.size());
    std::ranges::transform(values, result.begin(), convert);
    return result;
}

template <typename Convert>
auto converted(const BlackTables<double>& blacks, Convert convert) {
    return BlackTables<decltype(convert(0.0))>{converted(blacks.pattern, convert), blacks.patternCols,
                                               converted(blacks.perRow, convert)};
}

// `convert` of the curve's value for every code of the source type. The curve's last value repeats.
template <typename Convert>
auto lookupTable(uint32_t srcType, std::span<const uint16_t> curve, Convert convert) {
    // 256 entries for 8-bit codes and 65536 for 16-bit ones. The constructor keeps 32-bit types
    // away from here, as they would need 2^32.
    std::vector<decltype(convert(0.0))> table(size_t{1} << 8 * TagTypeSize(srcType));
    for (uint32_t code = 0; code < table.size(); ++code) {
        // With a curve of 4096 entries, code 5000 reads entry 4095. Without a curve the code
        // stands for itself.
        table[code] = convert(curve.empty() ? code : curve[std::min<size_t>(code, curve.size() - 1)]);
    }
    return table;
}

// Stores `convert(sample, row's black, pattern's black)` for each sample of the run.
template <typename Source, typename Level, typename Convert>
void convertRun(const KorvoDngPixelBuffer& src, const KorvoDngPixelBuffer& dst, const SampleRun& run,
                const BlackTables<Level>& blacks, Convert convert) {
    using Result = std::invoke_result_t<Convert, Source, Level, Level>;
    const Source* in = src.at<Source>(run.row, run.left, run.plane);
    Result* out = dst.at<Result>(run.row, run.left, run.plane);
    const ptrdiff_t inStep = src.colStep;
    const ptrdiff_t outStep = dst.colStep;
    const auto count = static_cast<ptrdiff_t>(run.count);
    // The black tables are indexed by image coordinates and not by the position in the run, so a
    // row split into several runs gets the same blacks. The casts need coordinates that are not
    // negative.
    const auto row = static_cast<size_t>(run.row);
    const Level rowBlack = blacks.perRow.empty() ? 0 : blacks.perRow[row % blacks.perRow.size()];

    // Also keeps an empty pattern, whose patternCols may be 0, away from the divisions below.
    if (blacks.pattern.empty()) {
        for (ptrdiff_t i = 0; i < count; ++i) out[i * outStep] = convert(in[i * inStep], rowBlack, Level{0});
        return;
    }
    const size_t cols = blacks.patternCols;
    // A pattern of 4 entries in 2 columns has 2 rows, so image row 5 uses row 1, which starts at
    // entry 2.
    const Level* pattern = &blacks.pattern[row % (blacks.pattern.size() / cols) * cols];
    size_t col = static_cast<size_t>(run.left) % cols;
    for (ptrdiff_t i = 0; i < count; ++i) {
        out[i * outStep] = convert(in[i * inStep], rowBlack, pattern[col]);
        if (++col == cols) col = 0;
    }
}

}  // namespace

bool PlaneLinearizer::canConvert(uint32_t srcType, uint32_t dstType) {
    const bool isInteger = srcType == kTypeByte || srcType == kTypeShort || srcType == kTypeLong;
    // Float samples are accepted for float output but not for 16-bit output.
    return dstType == kTypeFloat ? isInteger || srcType == kTypeFloat : isInteger && dstType == kTypeShort;
}

PlaneLinearizer::PlaneLinearizer(uint32_t srcType, uint32_t dstType, std::span<const uint16_t> curve,
                                 const PlaneBlacks& blacks, double scale)
    : planeScale_(static_cast<float>(scale)) {
    const auto toFloat = [=](double value) { return static_cast<float>(value * scale); };
    // With a scale of 1/3840, a step of the source is worth 16776960 / 3840 = 4369, so a black of
    // 256 becomes 1118464 and code 4096 becomes 17895424.
    const auto toFixed = [=](double value) { return roundToInt32(value * scale * kFixedWhite); };

    if (srcType == kTypeLong || srcType == kTypeFloat) {
        floatBlacks_ = converted(blacks, toFloat);
    } else if (dstType == kTypeFloat) {
        floatLookup_ =
            lookupTable(srcType, curve, [&](double value) { return toFloat(value - blacks.uniform); });
        floatBlacks_ = converted(blacks, toFloat);
    } else if (blacks.isEmpty()) {
        finishedLookup_ = lookupTable(srcType, curve, [&](double value) {
            // The added half makes the truncation round to nearest. Black, scale and rounding are
            // all settled here, which leaves a plain lookup for each pixel.
            return truncateTo<uint16_t>(scale * (value - blacks.uniform) * UINT16_MAX + 0.5);
        });
    } else {
        fixedLookup_ = lookupTable(srcType, curve, toFixed);
        fixedBlacks_ = converted(blacks, toFixed);
    }
}

void PlaneLinearizer::convertRow(const KorvoDngPixelBuffer& src, const KorvoDngPixelBuffer& dst,
                                 const SampleRun& run) const {
    withSampleType(src.pixelType, [&]<typename Source>() { convertRowFrom<Source>(src, dst, run); });
}

template <typename Source>
void PlaneLinearizer::convertRowFrom(const KorvoDngPixelBuffer& src, const KorvoDngPixelBuffer& dst,
                                     const SampleRun& run) const {
    const auto convert = [&](const auto& blacks, auto formula) {
        convertRun<Source>(src, dst, run, blacks, formula);
    };
    // The blacks were multiplied by the scale in the constructor, so the sample alone is scaled
    // here.
    const auto scaled = [scale = planeScale_](Source sample, float rowBlack, float black) {
        return scale * static_cast<float>(sample) - rowBlack - black;
    };

    if constexpr (std::is_same_v<Source, float>) {
        convert(floatBlacks_, scaled);  // not clipped: float data may hold light beyond white
    } else if constexpr (std::is_same_v<Source, uint32_t>) {
        if (dst.pixelType == kTypeFloat) {
            convert(floatBlacks_, [=](auto... values) { return fromUnit<float>(scaled(values...)); });
        } else {
            convert(floatBlacks_, [=](auto... values) { return fromUnit<uint16_t>(scaled(values...)); });
        }
    } else if (dst.pixelType == kTypeFloat) {
        // The uniform black is already taken out of the table. Where the black tables are empty,
        // both arguments are 0.
        convert(floatBlacks_, [lookup = floatLookup_.data()](Source sample, float rowBlack, float black) {
            return fromUnit<float>(lookup[sample] - rowBlack - black);
        });
    } else if (fixedBlacks_.isEmpty()) {
        // Conversion of the tables keeps their sizes, so empty fixed blacks show that the
        // constructor took the branch that fills finishedLookup_.
        convert(fixedBlacks_, [lookup = finishedLookup_.data()](Source sample, int32_t, int32_t) {
            return lookup[sample];
        });
    } else {
        convert(fixedBlacks_, [lookup = fixedLookup_.data()](Source sample, int32_t rowBlack, int32_t black) {
            // kFixedHalf makes the sum 64 bits wide, so it cannot overflow. For code 4096 and a
            // row black of 256 at a scale of 1/3840, it is 17895424 + 128 - 1118464 = 16777088,
            // which shifts down to 65535. Samples below black turn negative and are clamped to 0.
            const int64_t level = lookup[sample] + (kFixedHalf - rowBlack) - black;
            return static_cast<uint16_t>(std::clamp<int64_t>(level >> kFractionBits, 0, UINT16_MAX));
        });
    }
}

}  // namespace korvo::dng
