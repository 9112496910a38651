#pragma once

#include <cstdint>

namespace korvo::idct {

// A signed 32-bit value that wraps as a vector lane does. Damaged files hold coefficients that overflow the
// transforms; their samples are arbitrary, but must be defined.
class Wrapping {
public:
    constexpr Wrapping(int32_t value = 0) : bits_(static_cast<uint32_t>(value)) {}

    constexpr int32_t value() const { return static_cast<int32_t>(bits_); }

    friend constexpr Wrapping operator+(Wrapping a, Wrapping b) { return of(a.bits_ + b.bits_); }
    friend constexpr Wrapping operator-(Wrapping a, Wrapping b) { return of(a.bits_ - b.bits_); }
    friend constexpr Wrapping operator*(Wrapping a, Wrapping b) { return of(a.bits_ * b.bits_); }
    friend constexpr Wrapping operator<<(Wrapping a, int bits) { return of(a.bits_ << bits); }
    friend constexpr Wrapping operator>>(Wrapping a, int bits) { return a.value() >> bits; }

private:
    static constexpr Wrapping of(uint32_t bits) { return static_cast<int32_t>(bits); }

    uint32_t bits_;
};

}  // namespace korvo::idct
