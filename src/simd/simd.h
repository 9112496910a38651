// The vector layer: 128-bit vectors whose operations give the same bits with NEON and with SSE4.1, and in
// files built for AVX2 256-bit ones that act as two of them.
// Kernels include this header, and no intrinsics appear outside its folder.
#pragma once

#include "simd/arithmetic.h"
#include "simd/cpu.h"
#include "simd/interleave.h"
#include "simd/pairs.h"
#include "simd/shuffle.h"
#include "simd/vector.h"
#include "simd/width.h"
