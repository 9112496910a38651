// Cancellation of a DNG decode. The flags are plain integers in records that C callers see, so every access
// goes through these helpers. A flag guards no other data, which makes relaxed ordering enough.
#pragma once

#include <cstdint>

namespace korvo::dng {

inline void raiseFlag(int32_t& flag) { __atomic_store_n(&flag, 1, __ATOMIC_RELAXED); }
inline bool isRaised(int32_t& flag) { return __atomic_load_n(&flag, __ATOMIC_RELAXED) == 1; }

// The two flags that stop a decode: the decoder's own and its request's. A null flag is never raised.
struct CancelFlags {
    int32_t* decoder = nullptr;
    int32_t* request = nullptr;

    bool isSet() const { return (decoder && isRaised(*decoder)) || (request && isRaised(*request)); }
};

}  // namespace korvo::dng
