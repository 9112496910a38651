/*
 * Serialises TIFF directories back to front, so that each offset is known before it is written.
 * Blocks, child directories and long values are appended ahead of the table that refers to them,
 * and the chain is walked from its last directory to its first. The header's room is reserved at
 * the start and filled in at the end, which makes positions in the byte vector the file's offsets.
 */
#include "support/tiff_writer.h"

#include <bit>
#include <cmath>

namespace korvo::test {
namespace {

using namespace dng;

constexpr size_t kValueFieldSize = 4;

// Offsets must be even.
uint32_t append(Bytes& file, const Bytes& block) {
    // An 11-byte file is padded to 12, and 12 is returned as the block's offset.
    if (file.size() % 2 != 0) file.push_back(0);
    file.insert(file.end(), block.begin(), block.end());
    return uint32_t(file.size() - block.size());
}

uint32_t writeDirectory(NumberWriter& file, const TiffDirectory& directory, uint32_t next) {
    // A copy, because offset fields are added to it. `emplace` leaves a tag that is already there
    // alone, so an explicit field wins, though its blocks are still written. The map also keeps
    // entries in ascending tag order, as TIFF requires.
    std::map<uint16_t, TiffField> fields = directory.fields;
    for (const auto& [tag, blocks] : directory.blocks) {
        TiffField offsets = {kTypeLong};
        for (const Bytes& block : blocks) offsets.values.push_back(append(file.bytes, block));
        fields.emplace(tag, offsets);
    }
    for (const auto& [tag, children] : directory.children) {
        TiffField offsets = {kTypeLong};
        for (const TiffDirectory& child : children) offsets.values.push_back(writeDirectory(file, child, 0));
        fields.emplace(tag, offsets);
    }

    NumberWriter table = {file.bigEndian};
    table.integer(fields.size(), 2);
    for (const auto& [tag, field] : fields) {
        // A claimed count changes only the number stated here; the values written remain the real
        // ones.
        table.integer(tag, 2)
            .integer(field.type, 2)
            .integer(field.claimedCount.value_or(field.values.size()), 4);
        Bytes value = NumberWriter{file.bigEndian}.numbers(field.type, field.values).bytes;
        // Two 16-bit values fit in the entry; three take 6 bytes and are stored elsewhere, with
        // their offset here. Short values sit at the front of the field in either byte order: a
        // big-endian 16-bit 7 becomes 00 07 00 00.
        if (value.size() > kValueFieldSize) {
            table.integer(append(file.bytes, value), kValueFieldSize);
        } else {
            value.resize(kValueFieldSize);
            append(table.bytes, value);
        }
    }
    return append(file.bytes, table.integer(next, 4).bytes);
}

}  // namespace

NumberWriter& NumberWriter::integer(uint64_t value, size_t size) {
    // For 0x1234 in two bytes, big-endian shifts by 8 and then 0, giving 12 34; little-endian
    // gives 34 12.
    for (size_t i = 0; i < size; ++i) bytes.push_back(uint8_t(value >> 8 * (bigEndian ? size - 1 - i : i)));
    return *this;
}

NumberWriter& NumberWriter::numbers(uint32_t type, const std::vector<double>& values) {
    for (const double value : values) {
        if (type == kTypeFloat) {
            integer(std::bit_cast<uint32_t>(float(value)), 4);
        } else if (type == kTypeDouble) {
            integer(std::bit_cast<uint64_t>(value), 8);
        } else if (type == kTypeRational || type == kTypeSRational) {
            // 2 becomes 2/1, 0.5 becomes 500000/1000000 and 1234.5 becomes 1234500/1000. The
            // smaller denominator for large values leaves the numerator more room in its 32 bits.
            const int denominator = value == std::floor(value) ? 1 : std::abs(value) < 1000 ? 1000000 : 1000;
            integer(std::llround(value * denominator), 4).integer(denominator, 4);
        } else {
            // Negative values keep their low bytes in two's complement, so -2 in two bytes is
            // FFFE.
            integer(std::llround(value), TagTypeSize(type));
        }
    }
    return *this;
}

TiffDirectory& TiffDirectory::set(uint16_t tag, uint32_t type, std::vector<double> values) {
    // Replaces the whole field, so a claimed count has to be set after this call.
    fields[tag] = {type, std::move(values)};
    return *this;
}

TiffDirectory& TiffDirectory::setText(uint16_t tag, std::string_view text) {
    Bytes terminated = toBytes(text);
    // The terminator is part of the field's count.
    terminated.push_back(0);
    return setBytes(tag, terminated, kTypeAscii);
}

TiffDirectory& TiffDirectory::setBytes(uint16_t tag, ByteSpan bytes, uint32_t type) {
    return set(tag, type, {bytes.begin(), bytes.end()});
}

Bytes writeTiff(const std::vector<TiffDirectory>& chain, bool bigEndian) {
    constexpr size_t kHeaderSize = 8;
    constexpr int kMagic = 42;
    NumberWriter file = {bigEndian, Bytes(kHeaderSize)};
    // Zero marks the end of the chain. Each directory written then becomes the successor of the
    // one before it, and the last offset left goes into the header.
    uint32_t next = 0;
    for (auto directory = chain.rbegin(); directory != chain.rend(); ++directory) {
        next = writeDirectory(file, *directory, next);
    }
    NumberWriter header = {bigEndian, toBytes(bigEndian ? "MM" : "II")};
    header.integer(kMagic, 2).integer(next, 4);
    std::copy(header.bytes.begin(), header.bytes.end(), file.bytes.begin());
    return file.bytes;
}

}  // namespace korvo::test
