// The order in which JPEG codes the coefficients of a block.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvo {

// Row-major index of each zig-zag position (T.81 figure A.6): the anti-diagonals, walked in alternate
// directions. Entries past the 64th repeat the last coefficient.
template <size_t Size = 64>
constexpr std::array<uint8_t, Size> naturalOrder() {
    constexpr int kSide = 8;
    std::array<uint8_t, Size> order{};
    order.fill(kSide * kSide - 1);
    size_t position = 0;
    for (int diagonal = 0; diagonal < 2 * kSide - 1; ++diagonal) {
        for (int step = 0; step <= diagonal; ++step) {
            const int row = diagonal % 2 ? step : diagonal - step;
            const int column = diagonal - row;
            if (row < kSide && column < kSide) order[position++] = static_cast<uint8_t>(row * kSide + column);
        }
    }
    return order;
}

}  // namespace korvo
