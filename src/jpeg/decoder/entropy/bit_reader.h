// The reader of entropy-coded bits, which lives in registers for the length of an MCU or a run of MCUs.
#pragma once

#include <limits>

#include "foundation/stream_cursor.h"
#include "jpeg/decoder/decoder_info.h"
#include "jpeg/decoder/entropy/entropy_state.h"
#include "simd/simd.h"

namespace korvo {

// The next byte of data, without its stuffing. Nothing at the end of the input or at a marker, which is then
// left in unreadMarker.
std::optional<uint8_t> fetchDataByte(DecoderInfo& decoder);

// Past the end of the data the reader gives zeros. A code may end just before a marker, so this padding
// counts as missing data only once it is consumed.
class BitReader {
public:
    using Word = size_t;

    static constexpr int kWordBits = std::numeric_limits<Word>::digits;
    static constexpr int kFullBits = kWordBits - 8;

    KORVO_INLINE explicit BitReader(DecoderInfo& decoder)
        : bits_(Word{decoder.entropy->bitBuffer} << 1 << (kWordBits - 1 - decoder.entropy->bitCount)),
          count_(decoder.entropy->bitCount),
          decoder_(&decoder) {
        borrowBytes();
    }

    // Makes kMaxLookupBits available, and answers whether there are kFullBits.
    KORVO_INLINE bool refill() {
        if (end_ - next_ >= static_cast<ptrdiff_t>(sizeof(Word))) [[likely]] {
            const Word bytes = loadBigEndian(next_);
            if (!hasMarkerPrefix(bytes)) [[likely]] {
                // The bits of a byte that fits only in part are the ones that the next refill puts there
                // again.
                bits_ |= bytes >> count_;
                next_ += static_cast<unsigned>(kWordBits - 1 - count_) / 8;
                count_ |= kFullBits;
                return true;
            }
        }
        *this = refilledBytewise(*this);
        return count_ >= kFullBits;
    }

    int available() const { return count_; }

    // These take bits that are available; peek takes at least one.
    KORVO_INLINE Word peek(int count) const { return bits_ >> (-count & (kWordBits - 1)); }
    KORVO_INLINE void drop(int count) {
        bits_ <<= count;
        count_ -= count;
    }
    KORVO_INLINE Word take(int count) {
        const Word value = bits_ >> 1 >> (kWordBits - 1 - count);
        drop(count);
        return value;
    }

    // A code of the table, which needs 17 bits available.
    KORVO_INLINE int takeSymbol(const DerivedTbl& table) {
        const int entry = table.lookAhead[peek(DerivedTbl::kLookAheadBits)];
        HuffmanCode code = {entry >> 8, entry & 0xFF};
        if (entry == DerivedTbl::kLongCode) [[unlikely]] {
            code = searchCode(table, static_cast<uint32_t>(peek(kMaxCodeLength)), code.length);
        }
        drop(code.length);
        return code.symbol;
    }

    // Up to 15 bits, whatever is available.
    KORVO_INLINE uint32_t read(int count) {
        if (count_ < count) [[unlikely]] {
            refill();
        }
        return static_cast<uint32_t>(take(count));
    }

    // A signed value of that size category (T.81 F.2.2.1).
    KORVO_INLINE int32_t readValue(int size) {
        const auto bits = static_cast<int32_t>(read(size));
        const int32_t largest = (1 << size) - 1;
        const int32_t isNegative = (2 * bits - largest) >> 31;
        return bits - (largest & isNegative);
    }

    // Whether padding has been consumed.
    bool starved() const { return count_ < padding_; }
    bool passedEndOfInput() const { return starved() && decoder_->unreadMarker == 0; }

    // Stores the state in the decoder; false when the input ended too early. What is stored depends only on
    // the number of bits consumed, so that readers that came different ways can be compared.
    KORVO_INLINE bool finish() {
        refill();
        return store(*this);
    }

private:
    KORVO_INLINE static Word loadBigEndian(const uint8_t* bytes) {
        const Word word = loadUnaligned<Word>(bytes);
        return static_cast<Word>(sizeof(Word) == 8 ? __builtin_bswap64(word) : __builtin_bswap32(word));
    }

    // Adding one to each byte clears the top bit of 0xFF.
    KORVO_INLINE static bool hasMarkerPrefix(Word bytes) {
        constexpr Word kOnes = ~Word{0} / 0xFF;
        return (bytes & ~(bytes + kOnes) & kOnes << 7) != 0;
    }

    // Takes over the cursor's buffered bytes, none of which are data once a marker is pending.
    KORVO_INLINE void borrowBytes() {
        const ByteSpan bytes = Cursor(*decoder_->stream).buffered();
        next_ = bytes.data();
        end_ = decoder_->unreadMarker == 0 ? next_ + bytes.size() : next_;
    }

    void returnBytes() const;
    void append(uint8_t byte);

    // By value, so that the caller's reader has no address and can stay in registers.
    static BitReader refilledBytewise(BitReader reader);
    static bool store(BitReader reader);

    Word bits_;  // the next bit is the top one
    int count_;
    int padding_ = 0;  // zeros appended so far
    const uint8_t* next_;
    const uint8_t* end_;
    DecoderInfo* decoder_;
};

// The same reading for callers that keep a 32-bit buffer of their own.
struct BitReadState {
    const uint8_t* nextByte;  // not used
    uint32_t bytesLeft;       // not used
    uint32_t bitBuffer;
    int32_t bitCount;
    DecoderInfo* decoder;
};

// Tops the buffer up to 25 bits, or with zeros at a marker when fewer than `needed` are there, and stores it
// in `state`: 1, or 0 when the input ends.
KORVO_API int DRAVJ_ReadBits(BitReadState* state, uint32_t bitBuffer, int32_t bitCount, int32_t needed);

// The symbol of a code of at least minBits bits: 0 for an invalid code, -1 when the input ends.
KORVO_API int DRAVJ_DecodeHuffMan(BitReadState* state, uint32_t bitBuffer, int32_t bitCount,
                                  const DerivedTbl* table, int32_t minBits);

}  // namespace korvo
