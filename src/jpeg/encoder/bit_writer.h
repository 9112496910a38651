// Packs bits into entropy-coded bytes, most significant first, with a zero after every 0xFF.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "foundation/jpeg_markers.h"

namespace korvo::encoder {

// Bits that do not fill a byte yet: the low `count` bits of `bits`.
struct PendingBits {
    uint32_t bits = 0;
    int32_t count = 0;
};

// Meant to be a local variable, so that its state lives in registers. It checks no bounds, and may
// overwrite up to kOverrun bytes past position().
class BitWriter {
public:
    static constexpr int kOverrun = sizeof(uint64_t);

    BitWriter(PendingBits pending, uint8_t* out)
        : bits_(pending.bits), count_(static_cast<uint32_t>(pending.count)), out_(out) {}

    // `bits` must have nothing set above `length`. Up to 56 bits may be appended between flushes.
    void append(uint32_t bits, uint32_t length) {
        bits_ = bits_ << length | bits;
        count_ += length;
    }

    // Stores a whole word and keeps as much of it as is complete, which needs no branch on the count.
    void flush() {
        const uint64_t word = bits_ << (-count_ % kWordBits);
        if (mayHoldFF(word)) [[unlikely]] {
            out_ = storeStuffed(word, count_ / 8, out_);
        } else {
            static_assert(std::endian::native == std::endian::little);
            const uint64_t bigEndian = __builtin_bswap64(word);
            std::memcpy(out_, &bigEndian, sizeof bigEndian);
            out_ += count_ / 8;
        }
        count_ %= 8;
    }

    // Writes the low `length` bits of `value`, fewer than 32.
    void put(uint32_t value, int length) {
        append(value & ((1U << length) - 1), static_cast<uint32_t>(length));
        flush();
    }

    // Completes the last byte with 1 bits (T.81 F.1.2.3).
    void padToByte() { put(~0U, static_cast<int>(-count_ % 8)); }

    void putMarker(uint8_t code) {
        padToByte();
        *out_++ = marker::kPrefix;
        *out_++ = code;
    }

    PendingBits pending() const {
        return {static_cast<uint32_t>(bits_) & ((1U << count_) - 1), static_cast<int32_t>(count_)};
    }
    uint8_t* position() const { return out_; }

private:
    static constexpr uint32_t kWordBits = 64;

    // Adding one to every byte clears the top bit of a 0xFF, and otherwise only next to one.
    static bool mayHoldFF(uint64_t word) {
        constexpr uint64_t kEveryByte = 0x0101010101010101;
        return (word & ~(word + kEveryByte) & (kEveryByte << 7)) != 0;
    }

    [[gnu::noinline]] static uint8_t* storeStuffed(uint64_t word, uint32_t byteCount, uint8_t* out) {
        for (; byteCount > 0; --byteCount, word <<= 8) {
            const auto byte = static_cast<uint8_t>(word >> (kWordBits - 8));
            out[0] = byte;
            out[1] = 0;
            out += byte == marker::kPrefix ? 2 : 1;
        }
        return out;
    }

    uint64_t bits_;
    uint32_t count_;
    uint8_t* out_;
};

}  // namespace korvo::encoder
