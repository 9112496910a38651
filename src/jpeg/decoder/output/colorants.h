// Four-component pixels to RGB. Files store colorants inverted: 255 is no ink.
#pragma once

#include "jpeg/decoder/neon/ycc_equations.h"
#include "jpeg/decoder/output/row_store.h"

namespace korvo {

inline PixelChannels cmykToRgb(uint8_t cyan, uint8_t magenta, uint8_t yellow, uint8_t black) {
    const auto under = [black](uint8_t ink) {
        return static_cast<uint8_t>(static_cast<uint16_t>(ink * black) / 255);
    };
    return {under(cyan), under(magenta), under(yellow)};
}

inline PixelChannels ycckToRgb(uint8_t y, uint8_t cb, uint8_t cr, uint8_t black) {
    // 255 plus each equation's share of the chroma bias, which the offsets below leave in.
    constexpr int kCyanBase = 433;
    constexpr int kMagentaBase = 120;
    constexpr int kYellowBase = 481;
    const ChromaOffsets offsets = chromaOffsets(cb, cr);
    const auto under = [&](int ink) { return static_cast<uint8_t>((clampToByte(ink - y) * black) >> 8); };
    return {under(kCyanBase - offsets.red), under(kMagentaBase - offsets.green),
            under(kYellowBase - offsets.blue)};
}

}  // namespace korvo
