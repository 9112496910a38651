// The tables through which the scalar transforms and colour conversions clamp their results.
#pragma once

#include <cstdint>

namespace korvo {

// Entries -256 to 1151. Up to 639 an entry is its index clamped to 0..255. The rest serves the transforms,
// which look up 128 + (value & 1023) and so find small negative values at the end.
const uint8_t* rangeLimitTable();

// The same, with the samples compressed to 23..233 around 128.
const uint8_t* compressedRangeLimitTable();

}  // namespace korvo
