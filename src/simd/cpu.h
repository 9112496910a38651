// What the processor that runs us can do beyond what the build assumes.
#pragma once

#include "simd/vector.h"

namespace korvo::simd {

// Whether files built for AVX2 may run: their 256-bit vectors then stand in for two 128-bit ones.
inline bool hasWideVectors() {
#if KORVO_NEON
    return false;
#else
    // The processor is asked here, since this may run in a static constructor before the runtime has asked.
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return has;
#endif
}

}  // namespace korvo::simd
