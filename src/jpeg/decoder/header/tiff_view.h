// The TIFF structure of an EXIF block in memory (TIFF 6.0 section 2), with every access checked.
#pragma once

#include <optional>

#include "foundation/byte_reader.h"

namespace korvo {

enum class TiffType : uint16_t {
    Byte = 1,
    Ascii,
    Short,
    Long,
    Rational,
    SignedByte,
    Undefined,
    SignedShort,
    SignedLong,
    SignedRational,
    Float,
    Double
};

// The bytes of one value; 0 for a type that TIFF does not have.
constexpr uint32_t sizeOf(TiffType type) {
    constexpr uint8_t kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return type <= TiffType::Double ? kSizes[static_cast<uint16_t>(type)] : 0;
}

class TiffView {
public:
    static constexpr uint32_t kHeaderSize = 8;
    static constexpr uint32_t kCountSize = 2;
    static constexpr uint32_t kEntrySize = 12;
    static constexpr uint32_t kValueField = 8;  // offset in an entry
    static constexpr uint32_t kOffsetSize = 4;

    TiffView(ByteSpan block, bool littleEndian) : block_(block), littleEndian_(littleEndian) {}

    // In the byte order that the header names, if it names one.
    static std::optional<TiffView> byOrderMark(ByteSpan block) {
        if (block.size() < kHeaderSize || block[0] != block[1] || (block[0] != 'I' && block[0] != 'M'))
            return {};
        return TiffView(block, block[0] == 'I');
    }

    bool hasMagic() const { return at(2).u16() == 42; }
    uint32_t firstDirectory() const { return at(4).u32(); }

    ByteSpan block() const { return block_; }
    bool littleEndian() const { return littleEndian_; }
    bool holds(uint64_t offset, uint64_t length) const { return offset + length <= block_.size(); }

    // Gives zeros outside the block.
    ByteReader at(uint32_t offset) const {
        ByteReader reader(block_, littleEndian_ ? std::endian::little : std::endian::big);
        reader.seek(offset);
        return reader;
    }

    uint32_t entryCount(uint32_t directory) const { return at(directory).u16(); }

    // The entry after the last is the offset of the next directory.
    static uint32_t entryOffset(uint32_t directory, uint32_t index) {
        return directory + kCountSize + index * kEntrySize;
    }

    bool holdsEntries(uint32_t directory) const {
        return holds(directory, kCountSize + entryCount(directory) * kEntrySize);
    }

private:
    ByteSpan block_;
    bool littleEndian_;
};

}  // namespace korvo
