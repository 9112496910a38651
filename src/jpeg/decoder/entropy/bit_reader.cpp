/*
 * Moves entropy-coded bytes from the decoder's stream into bit buffers and puts back what was not
 * consumed. BitReader borrows the cursor's buffered bytes without moving the cursor, so
 * returnBytes() has to run before anything else reads the stream. The exported functions keep
 * their bits in the caller's state instead. Both ways share fetchDataByte(), and unreadMarker
 * tells them a marker from the end of input.
 */
#include "jpeg/decoder/entropy/bit_reader.h"

#include "foundation/jpeg_markers.h"

namespace korvo {

std::optional<uint8_t> fetchDataByte(DecoderInfo& decoder) {
    Cursor cursor(*decoder.stream);
    if (decoder.unreadMarker != 0) return {};
    auto byte = cursor.u8();
    if (byte != marker::kPrefix) return byte;
    byte = readMarkerCode(cursor);
    if (byte == 0) return marker::kPrefix;
    // If the input ends after the prefix this stores 0, which callers read as the end of input,
    // not as a marker.
    decoder.unreadMarker = byte.value_or(0);
    return {};
}

void BitReader::returnBytes() const {
    Cursor cursor(*decoder_->stream);
    cursor.consume(static_cast<uint32_t>(next_ - cursor.buffered().data()));
}

void BitReader::append(uint8_t byte) {
    count_ += 8;
    bits_ |= Word{byte} << (kWordBits - count_);
}

// Only what store() can give back is read beyond kMaxLookupBits: plain and stuffed bytes of the present
// buffer. The end of the buffer, fill bytes and markers are crossed when their bits are needed.
BitReader BitReader::refilledBytewise(BitReader reader) {
    while (reader.count_ < kFullBits && reader.end_ - reader.next_ >= 2) {
        const uint8_t byte = reader.next_[0];
        if (byte == marker::kPrefix && reader.next_[1] != 0) break;
        reader.append(byte);
        reader.next_ += byte == marker::kPrefix ? 2 : 1;
    }
    if (reader.count_ >= kMaxLookupBits) return reader;

    reader.returnBytes();
    while (reader.count_ < kMaxLookupBits) {
        // Once a zero byte has been appended nothing more is fetched, since real bits must not
        // follow padding.
        const auto byte = reader.padding_ == 0 ? fetchDataByte(*reader.decoder_) : std::nullopt;
        reader.append(byte.value_or(0));
        if (!byte) reader.padding_ += 8;
    }
    reader.borrowBytes();
    return reader;
}

bool BitReader::store(BitReader reader) {
    int count = std::max(reader.count_ - reader.padding_, 0);
    // Gives back whole bytes from the low end, so 56 unread bits become 24. A 0xFF among them took
    // two bytes of the stream, its stuffing included.
    for (; count > kMaxStoredBits; count -= 8) {
        reader.next_ -= static_cast<uint8_t>(reader.peek(count)) == marker::kPrefix ? 2 : 1;
    }
    reader.returnBytes();

    const bool failed = reader.passedEndOfInput();
    EntropyDecoder& entropy = *reader.decoder_->entropy;
    entropy.insufficientData = reader.starved() && !failed;
    entropy.bitCount = count;
    entropy.bitBuffer = static_cast<uint32_t>(reader.take(count));
    return !failed;
}

int DRAVJ_ReadBits(BitReadState* state, uint32_t bitBuffer, int32_t bitCount, int32_t needed) {
    constexpr int32_t kFilledBits = 25;
    DecoderInfo& decoder = *state->decoder;
    bitCount = std::max(bitCount, 0);
    // Adding whole bytes below 25 bits ends at 32 at most, which just fits the buffer.
    for (; bitCount < kFilledBits; bitCount += 8) {
        const auto byte = fetchDataByte(decoder);
        if (!byte) break;
        bitBuffer = bitBuffer << 8 | *byte;
    }
    // Too few bits fail the call only at the end of input, and `state` is then left as it was.
    if (bitCount < std::min(needed, kFilledBits)) {
        if (decoder.unreadMarker == 0) return 0;
        decoder.entropy->insufficientData = true;
        bitBuffer <<= kFilledBits - bitCount;
        bitCount = kFilledBits;
    }
    state->bitBuffer = bitBuffer;
    state->bitCount = bitCount;
    return 1;
}

int DRAVJ_DecodeHuffMan(BitReadState* state, uint32_t bitBuffer, int32_t bitCount, const DerivedTbl* table,
                        int32_t minBits) {
    state->bitBuffer = bitBuffer;
    state->bitCount = bitCount;
    int32_t code = 0;
    // Goes one bit past the longest code before giving up, so an invalid code consumes 17 bits, as
    // in takeSymbol().
    for (int length = 1; length <= kMaxCodeLength + 1; ++length) {
        if (state->bitCount < 1 && !DRAVJ_ReadBits(state, state->bitBuffer, 0, 1)) return -1;
        code = code << 1 | static_cast<int32_t>(state->bitBuffer >> --state->bitCount & 1);
        if (length >= minBits && length <= kMaxCodeLength && code <= table->maxCode[length]) {
            return symbolOf(*table, code, length);
        }
    }
    return 0;
}

}  // namespace korvo
