// The colour equations, one pixel at a time, for the output tests to compare with.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "foundation/arithmetic.h"

namespace korvo::test {

using Triple = std::array<uint8_t, 3>;

inline Triple rgbOfYcbcr(int y, int cb, int cr) {
    cb -= 128;
    cr -= 128;
    return {clampToByte(y + ((22971 * cr + 8192) >> 14)),
            clampToByte(y + ((-11277 * cb - 23401 * cr + 16384) >> 15)),
            clampToByte(y + ((29033 * cb + 8192) >> 14))};
}

inline Triple ycbcrOfRgb(int r, int g, int b) {
    return {clampToByte((1225 * r + 2404 * g + 467 * b) >> 12),
            clampToByte(((-691 * r - 1357 * g + 2048 * b) >> 12) + 128),
            clampToByte(((2048 * r - 1715 * g - 333 * b) >> 12) + 128)};
}

// `order` names each byte: R, G, B or A; or it is "565".
inline void appendPixel(std::vector<uint8_t>& out, std::string_view order, Triple rgb) {
    if (order == "565") {
        const int word = rgb[0] / 8 * 2048 + rgb[1] / 4 * 32 + rgb[2] / 8;
        out.insert(out.end(), {uint8_t(word), uint8_t(word >> 8)});
        return;
    }
    for (const char channel : order)
        out.push_back(channel == 'A' ? 255 : rgb[std::string_view("RGB").find(channel)]);
}

}  // namespace korvo::test
