// How failures leave the library: the two error cells, and the barrier that exceptions never pass.
#pragma once

#include <korvo/constants.h>

namespace korvo {

// Concurrent calls share the cells, hence the atomic stores.
inline void setError(int32_t error) { __atomic_store_n(&gZIRUDEROR_Error, error, __ATOMIC_RELAXED); }
inline void setCodecError(int32_t error) { __atomic_store_n(&debug_DravCodecError, error, __ATOMIC_RELAXED); }

// Sets gZIRUDEROR_Error and answers `result`.
template <class Result>
Result failWith(int32_t error, Result result) {
    setError(error);
    return result;
}

// Runs the body of an entry point that may throw, and answers `failure` if it does.
template <class Result, class Body>
Result guarded(Result failure, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

}  // namespace korvo
