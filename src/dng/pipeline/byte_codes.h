// The byte-level codings of stored samples: byte order, bit packing, differencing and run lengths.
#pragma once

#include <bit>
#include <cstdint>

#include "dng/container/stream.h"

namespace korvo::dng {

static_assert(std::endian::native == std::endian::little,
              "samples of big-endian files are the ones to be swapped");

void doSwapBytes16(uint16_t* data, uint32_t count);
void doSwapBytes32(uint32_t* data, uint32_t count);

// Reads `count` samples of `bits` bits each, packed most significant bit first from the start of `packed`.
void unpackBits(const uint8_t* packed, uint32_t bits, uint16_t* samples, uint32_t count);
void unpackBits(const uint8_t* packed, uint32_t bits, uint32_t* samples, uint32_t count);

// Widens floats of 2 or 3 bytes. `stored` may be the start of the memory of `samples`.
void widenFloats(const uint8_t* stored, uint32_t bytesPerSample, bool bigEndian, float* samples,
                 uint32_t count);

// Undoes horizontal differencing: adds to each value the one `stride` places before it, wrapping around.
template <typename Unsigned>
void accumulateDeltas(Unsigned* values, size_t count, size_t stride) {
    for (size_t i = stride; i < count; ++i) values[i] = static_cast<Unsigned>(values[i] + values[i - stride]);
}

// The same for `count` groups of `stride` bytes.
void DecodeDeltaBytes(uint8_t* bytes, int32_t count, int32_t stride);

// Expands PackBits runs (TIFF 6.0 section 9, but a control byte of -128 is a run too).
// Answers false if a run does not fit.
bool DecodePackBits(KorvoDngStream& stream, uint8_t* dst, int32_t dstCount);

}  // namespace korvo::dng
