// Integer helpers, and the checked arithmetic through which every size from outside passes.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>

namespace korvo {

// The product as a size; nothing when a factor is negative or no object could be that large.
template <std::integral... Factors>
constexpr std::optional<size_t> checkedProduct(Factors... factors) {
    ptrdiff_t product = 1;
    if ((... || (std::cmp_less(factors, 0) || __builtin_mul_overflow(product, factors, &product)))) return {};
    return static_cast<size_t>(product);
}

// The sum as a size, under the same conditions.
template <std::integral... Terms>
constexpr std::optional<size_t> checkedSum(Terms... terms) {
    ptrdiff_t sum = 0;
    if ((... || (std::cmp_less(terms, 0) || __builtin_add_overflow(sum, terms, &sum)))) return {};
    return static_cast<size_t>(sum);
}

// For value >= 0 and divisor > 0. Cannot overflow.
template <std::integral T>
constexpr T ceilDiv(T value, std::type_identity_t<T> divisor) {
    return value / divisor + (value % divisor != 0);
}

template <std::integral T>
constexpr T roundUp(T value, std::type_identity_t<T> multiple) {
    return ceilDiv(value, multiple) * multiple;
}

template <std::integral T>
constexpr T roundDown(T value, std::type_identity_t<T> multiple) {
    return value - value % multiple;
}

constexpr uint8_t clampToByte(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace korvo
