// What the pixel format conversions have in common.
#pragma once

#include "imaging/strips.h"

namespace korvo::imaging {

using Converter = void (*)(int width, int height, const uint8_t* src, uint8_t* dst);

constexpr int kStudioBlack = 16;  // the luma of black in studio range
constexpr int kConversionThreadedRows = 1200;

inline Threads conversionThreads(int height) { return Threads{height >= kConversionThreadedRows}; }

}  // namespace korvo::imaging

// Defines `name`, `_name_sg` and `_name_tps` as `driver(size, src, dst, how, threads)`. `choice`, an
// expression in `width` and `height`, says whether the first uses threads.
#define KORVO_DEFINE_CONVERSION(name, driver, how, choice)                        \
    void name(int width, int height, const uint8_t* src, uint8_t* dst) {          \
        driver({width, height}, src, dst, how, choice);                           \
    }                                                                             \
    void _##name##_sg(int width, int height, const uint8_t* src, uint8_t* dst) {  \
        driver({width, height}, src, dst, how, Threads::No);                      \
    }                                                                             \
    void _##name##_tps(int width, int height, const uint8_t* src, uint8_t* dst) { \
        driver({width, height}, src, dst, how, Threads::Yes);                     \
    }
