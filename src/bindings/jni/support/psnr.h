// The difference between two pictures.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace korvo::jni {

// In decibels, over the first `Compared` of each `Step` bytes of `count` pixels. Infinite for equal pictures.
template <size_t Step, size_t Compared>
double peakSignalToNoise(const uint8_t* a, const uint8_t* b, size_t count) {
    constexpr double kPeak = 255;
    uint64_t sum = 0;
    for (size_t pixel = 0; pixel < count * Step; pixel += Step) {
        for (size_t i = pixel; i < pixel + Compared; ++i) sum += (b[i] - a[i]) * (b[i] - a[i]);
    }
    if (sum == 0) return INFINITY;
    const double meanSquare = static_cast<double>(sum) / static_cast<double>(count * Compared);
    return 10 * std::log10(kPeak * kPeak / meanSquare);
}

}  // namespace korvo::jni
