// The two rational types of TIFF. A zero denominator means "not set".
#pragma once

#include <cstdint>
#include <type_traits>

#include "dng/base/rounding.h"

namespace korvo::dng {

template <typename Integer>
struct Rational {
    Integer numerator = 0;
    Integer denominator = 0;

    bool isSet() const { return denominator != 0; }
    double getReal64() const { return isSet() ? static_cast<double>(numerator) / denominator : 0.0; }

    // Takes the multiple of 1 / `scale` nearest to `value`. Zero is always written 0/1, and so is a negative
    // value that the type cannot hold.
    void setReal64(double value, Integer scale) {
        if (kSigned ? value == 0 : value <= 0) {
            *this = {0, 1};
        } else if constexpr (kSigned) {
            *this = {roundToInt32(value * scale), scale};
        } else {
            *this = {roundToUint32(value * scale), scale};
        }
    }

    // Cancels `factor` (at least 2) as often as it divides both parts.
    void reduceByFactor(Integer factor) {
        while (denominator >= factor && numerator % factor == 0 && denominator % factor == 0) {
            numerator /= factor;
            denominator /= factor;
        }
    }

    static Rational nearest(double value, Integer scale) {
        Rational result;
        result.setReal64(value, scale);
        return result;
    }

    bool operator==(const Rational&) const = default;

private:
    static constexpr bool kSigned = std::is_signed_v<Integer>;
};

using KorvoDngUrational = Rational<uint32_t>;
using KorvoDngSrational = Rational<int32_t>;

}  // namespace korvo::dng
