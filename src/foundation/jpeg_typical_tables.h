// The typical quantisation tables of T.81 (K.1 and K.2), in row-major order. They are macros because the
// encoder exports them as C arrays, which only a list of values can initialise.
#pragma once

// clang-format off
#define KORVO_TYPICAL_LUMA_QUANTIZERS \
    16, 11, 10, 16,  24,  40,  51,  61, \
    12, 12, 14, 19,  26,  58,  60,  55, \
    14, 13, 16, 24,  40,  57,  69,  56, \
    14, 17, 22, 29,  51,  87,  80,  62, \
    18, 22, 37, 56,  68, 109, 103,  77, \
    24, 35, 55, 64,  81, 104, 113,  92, \
    49, 64, 78, 87, 103, 121, 120, 101, \
    72, 92, 95, 98, 112, 100, 103,  99

#define KORVO_TYPICAL_CHROMA_QUANTIZERS \
    17, 18, 24, 47, 99, 99, 99, 99, \
    18, 21, 26, 66, 99, 99, 99, 99, \
    24, 26, 56, 99, 99, 99, 99, 99, \
    47, 66, 99, 99, 99, 99, 99, 99, \
    99, 99, 99, 99, 99, 99, 99, 99, \
    99, 99, 99, 99, 99, 99, 99, 99, \
    99, 99, 99, 99, 99, 99, 99, 99, \
    99, 99, 99, 99, 99, 99, 99, 99
// clang-format on
