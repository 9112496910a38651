/*
 * Turns samples from their stored form into the form used in memory. The functions keep no state
 * between calls, and several can work in place, so steps can follow one another in a single
 * buffer. Apart from the run-length decoder, which checks the space left in its output, they take
 * pointers and counts as given, and the caller must provide enough memory.
 */
#include "dng/pipeline/byte_codes.h"

#include <algorithm>
#include <cstdlib>

#include "dng/pipeline/small_floats.h"

namespace korvo::dng {
namespace {

template <typename Sample>
void unpackAnyDepth(const uint8_t* packed, uint32_t bits, Sample* samples, uint32_t count) {
    // The depth must be below 32, as the shift is done in 32 bits.
    const uint32_t mask = (1U << bits) - 1;
    uint64_t gathered = 0;
    uint32_t available = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // Takes in bytes just until one sample is complete, so nothing past the last needed byte
        // is read. At 10 bits, the first sample takes 2 bytes and leaves 6 bits for the next. Bits
        // already used drop off the top or are masked out.
        for (; available < bits; available += 8) gathered = gathered << 8 | *packed++;
        available -= bits;
        samples[i] = static_cast<Sample>(gathered >> available & mask);
    }
}

// At an even depth, four samples fill whole bytes, and every shift is a constant.
template <uint32_t Bits>
void unpackInFours(const uint8_t* packed, uint16_t* samples, uint32_t count) {
    constexpr uint32_t kGroup = 4;
    constexpr uint32_t kGroupBytes = Bits * kGroup / 8;
    for (; count >= kGroup; count -= kGroup, packed += kGroupBytes, samples += kGroup) {
        uint64_t gathered = 0;
        for (uint32_t i = 0; i < kGroupBytes; ++i) gathered = gathered << 8 | packed[i];
        for (uint32_t i = 0; i < kGroup; ++i) {
            samples[i] = static_cast<uint16_t>(gathered >> (kGroup - 1 - i) * Bits & ((1U << Bits) - 1));
        }
    }
    // The up to 3 samples left over start on a byte boundary, so the general loop can begin
    // afresh.
    unpackAnyDepth(packed, Bits, samples, count);
}

}  // namespace

void doSwapBytes16(uint16_t* data, uint32_t count) {
    std::transform(data, data + count, data, [](uint16_t value) { return __builtin_bswap16(value); });
}

void doSwapBytes32(uint32_t* data, uint32_t count) {
    std::transform(data, data + count, data, [](uint32_t value) { return __builtin_bswap32(value); });
}

void unpackBits(const uint8_t* packed, uint32_t bits, uint16_t* samples, uint32_t count) {
    switch (bits) {
        case 10: return unpackInFours<10>(packed, samples, count);
        case 12: return unpackInFours<12>(packed, samples, count);
        case 14: return unpackInFours<14>(packed, samples, count);
        default: return unpackAnyDepth(packed, bits, samples, count);
    }
}

void unpackBits(const uint8_t* packed, uint32_t bits, uint32_t* samples, uint32_t count) {
    unpackAnyDepth(packed, bits, samples, count);
}

void widenFloats(const uint8_t* stored, uint32_t bytesPerSample, bool bigEndian, float* samples,
                 uint32_t count) {
    // Going backwards, a sample never overwrites bytes that are still to be read.
    for (size_t i = count; i-- > 0;) {
        // Both branches gather the bytes before writing the sample, because sample 0 shares its
        // memory with its own source when the buffers coincide.
        const uint8_t* bytes = stored + i * bytesPerSample;
        const uint8_t high = bytes[bigEndian ? 0 : bytesPerSample - 1];
        const uint8_t low = bytes[bigEndian ? bytesPerSample - 1 : 0];
        if (bytesPerSample == 2) {
            samples[i] = DNG_HalfToFloat(static_cast<uint16_t>(high << 8 | low));
        } else {
            // The 3-byte conversion gets the most significant byte first, whatever the stored
            // order.
            const uint8_t ordered[] = {high, bytes[1], low};
            samples[i] = DNG_FP24ToFloat(ordered);
        }
    }
}

void DecodeDeltaBytes(uint8_t* bytes, int32_t count, int32_t stride) {
    // A single group has nothing before it to add. The later casts to size_t also need positive
    // values, and casting before multiplying avoids overflow in 32 bits.
    if (count < 2 || stride < 1) return;
    accumulateDeltas(bytes, static_cast<size_t>(count) * static_cast<size_t>(stride),
                     static_cast<size_t>(stride));
}

bool DecodePackBits(KorvoDngStream& stream, uint8_t* dst, int32_t dstCount) {
    while (dstCount > 0) {
        const auto control = static_cast<int8_t>(stream.get_UINT8());
        // A control of 2 copies the next 3 bytes, and -2 repeats the next byte 3 times. For -128
        // the length is 129, as abs() works on the value widened to int.
        const int32_t length = std::abs(control) + 1;
        // Tested before anything of the run is written. On failure, dst keeps the earlier runs and
        // the stream stands just after the control byte.
        if (length > dstCount) return false;
        if (control >= 0) {
            stream.GET(dst, static_cast<uint32_t>(length));
        } else {
            std::fill_n(dst, length, stream.get_UINT8());
        }
        dst += length;
        dstCount -= length;
    }
    return true;
}

}  // namespace korvo::dng
