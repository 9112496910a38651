#include "formats/png/unfilter.h"

#include <png.h>

#include <cstring>

#include "simd/simd.h"

namespace korvo::formats::kpng {
namespace {

using namespace simd;

I16x8 loadPixel(const uint8_t* bytes) { return as<int16_t>(widen(loadLow(bytes)).low); }

// Each pixel depends on the one before, so a vector holds one pixel. Its spare lanes carry rubbish, which
// the next pixel overwrites.
template <class Predict>
void addPredictions(const uint8_t* filtered, const uint8_t* above, uint8_t* row, size_t size,
                    size_t pixelSize, Predict predict) {
    I16x8 left = splat<int16_t>(0);
    I16x8 upperLeft = left;
    for (size_t i = 0; i < size; i += pixelSize) {
        const I16x8 upper = loadPixel(above + i);
        // Adding as bytes wraps at 256 and leaves the high halves of the lanes zero.
        left =
            as<int16_t>(as<uint8_t>(loadPixel(filtered + i)) + as<uint8_t>(predict(left, upper, upperLeft)));
        upperLeft = upper;
        storeLow(row + i, narrowToU8(left, left));
    }
}

// The neighbour nearest to left + upper - upperLeft; ties go to left, then to upper.
constexpr auto kPaeth = [](I16x8 left, I16x8 upper, I16x8 upperLeft) {
    const I16x8 fromLeft = abs(upper - upperLeft);
    const I16x8 fromUpper = abs(left - upperLeft);
    const I16x8 fromUpperLeft = abs(left + (upper - upperLeft - upperLeft));
    const I16x8 nearerAbove = select(greater(fromUpper, fromUpperLeft), upperLeft, upper);
    return select(greater(fromLeft, min(fromUpper, fromUpperLeft)), nearerAbove, left);
};

}  // namespace

bool unfilter(uint8_t filter, const uint8_t* filtered, const uint8_t* above, uint8_t* row, size_t size,
              size_t pixelSize) {
    const auto predictWith = [&](auto predict) {
        addPredictions(filtered, above, row, size, pixelSize, predict);
    };
    switch (filter) {
        case PNG_FILTER_VALUE_NONE: std::memcpy(row, filtered, size); return true;
        case PNG_FILTER_VALUE_SUB: predictWith([](I16x8 left, I16x8, I16x8) { return left; }); return true;
        case PNG_FILTER_VALUE_UP:
            for (size_t i = 0; i < size; i += kVectorBytes)
                store(row + i, load(filtered + i) + load(above + i));
            return true;
        case PNG_FILTER_VALUE_AVG:
            predictWith([](I16x8 left, I16x8 upper, I16x8) { return (left + upper) >> 1; });
            return true;
        case PNG_FILTER_VALUE_PAETH: predictWith(kPaeth); return true;
        default: return false;
    }
}

}  // namespace korvo::formats::kpng
