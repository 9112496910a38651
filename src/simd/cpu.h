// What the processor that runs us can do beyond what the build assumes.
#pragma once

#include "simd/vector.h"

namespace korvo::simd {

// Whether files built for AVX2 may run: their 256-bit vectors then stand in for two 128-bit ones.
inline bool hasWideVectors() {
#if KORVO_NEON
    return false;
#else
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#endif
}

}  // namespace korvo::simd
