/*
 * Turns the value of a tag entry into strings, dates, matrices, vectors and single fields. The
 * stream must already stand at the value, since the parsers read on from its current position. A
 * false result means that the entry has the wrong type, count or content; a read past the end
 * arrives as an exception from the stream instead.
 */
#include "dng/container/tag_parsers.h"

#include <string_view>

namespace korvo::dng {
namespace {

using namespace std::string_view_literals;

std::string readBytes(KorvoDngStream& stream, uint32_t count) {
    // GET would check too, but only after the string had been allocated by a count from the file.
    stream.requireAvailable(count);
    std::string bytes(count, '\0');
    stream.GET(bytes.data(), count);
    return bytes;
}

// The bytes of a text entry, NULs included. Writers use both extreme counts to mean "no text".
std::string readTextBytes(KorvoDngStream& stream, const TagEntry& entry) {
    return entry.count == 0 || entry.count == UINT32_MAX ? std::string() : readBytes(stream, entry.count);
}

std::string_view untilNul(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

bool isPrintableAscii(std::string_view text) {
    return std::ranges::all_of(text, [](uint8_t c) { return c >= ' ' && c <= '~'; });
}

}  // namespace

void ParseStringTag(KorvoDngStream& stream, const TagEntry& entry, std::string& out) {
    // The view points into a temporary that lives until this statement ends; held in a variable of
    // its own, it would dangle.
    out = untilNul(readTextBytes(stream, entry));
}

void ParseDualStringTag(KorvoDngStream& stream, const TagEntry& entry, std::string& first,
                        std::string& second) {
    const std::string bytes = readTextBytes(stream, entry);
    first = untilNul(bytes);
    if (bytes.empty()) second.clear();
    // The search starts after leading NULs. For "Ann\0Bob\0" the separator is at 3 and the second
    // text is "Bob"; for "Ann\0" nothing follows, and `second` keeps its value.
    const size_t separator = bytes.find('\0', bytes.find_first_not_of('\0'));
    if (separator != std::string::npos && separator + 1 < bytes.size()) {
        second = untilNul(std::string_view(bytes).substr(separator + 1));
    }
}

void ParseEncodedStringTag(KorvoDngStream& stream, const TagEntry& entry, std::string& out) {
    constexpr uint32_t kCodeSize = 8;
    if (entry.count < kCodeSize) return out.clear();
    std::string code = readBytes(stream, kCodeSize);
    for (char& c : code) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    // The text stays unread and `out` unchanged. The sv literals matter, since the comparison
    // covers the NULs that pad each code to 8 bytes.
    if (code == "UNICODE\0"sv) return;
    out = untilNul(readBytes(stream, entry.count - kCodeSize));
    // Under an unknown code, cameras often store binary data here.
    if (code != "ASCII\0\0\0"sv && code != "JIS\0\0\0\0\0"sv && !isPrintableAscii(out)) out.clear();
}

bool ParseDateTimeTag(KorvoDngStream& stream, const TagEntry& entry, KorvoDngDateTime& out) {
    constexpr uint32_t kDateTimeSize = 20;
    if (!CheckTagType(entry, kTypeAscii) || entry.count < kDateTimeSize) return false;
    const std::string text = readBytes(stream, kDateTimeSize);
    if (out.parse(text.c_str())) return true;
    out = {};
    // A value of only blanks, zeros and colons, such as "0000:00:00 00:00:00", is accepted as an
    // unset date. `out` is reset either way.
    return untilNul(text).find_first_not_of(" 0:") == std::string_view::npos;
}

bool ParseMatrixTag(KorvoDngStream& stream, const TagEntry& entry, uint32_t rows, uint32_t cols,
                    KorvoDngMatrix& out) {
    // The product is taken in 64 bits, as 65536 by 65536 would wrap to 0 in 32.
    if (entry.count != uint64_t{rows} * cols) return false;
    // Filled aside, so a read that fails midway leaves `out` as it was. Values are stored row by
    // row: with 3 columns, value 5 goes to row 1, column 2.
    KorvoDngMatrix matrix(rows, cols);
    for (uint32_t i = 0; i < entry.count; ++i)
        matrix[i / cols][i % cols] = stream.getTagValue_DOUBLE(entry.type);
    out = matrix;
    return true;
}

bool ParseVectorTag(KorvoDngStream& stream, const TagEntry& entry, uint32_t count, KorvoDngVector& out) {
    if (entry.count != count) return false;
    KorvoDngVector vector(count);
    for (double& value : vector.entries()) value = stream.getTagValue_DOUBLE(entry.type);
    out = vector;
    return true;
}

bool TagValue::read(uint32_t& field) const {
    field = stream.getTagValue_UINT32(entry.type);
    return true;
}

bool TagValue::read(int32_t& field) const {
    field = stream.getTagValue_INT32(entry.type);
    return true;
}

bool TagValue::read(double& field) const {
    field = stream.getTagValue_DOUBLE(entry.type);
    return true;
}

bool TagValue::read(KorvoDngUrational& field) const {
    field = stream.getTagValue_urational(entry.type);
    return true;
}

bool TagValue::read(KorvoDngSrational& field) const {
    field = stream.getTagValue_srational(entry.type);
    return true;
}

bool TagValue::read(std::string& field) const {
    ParseStringTag(stream, entry, field);
    return true;
}

bool TagValue::read(KorvoDngFingerPrint& field) const {
    if (!CheckTagType(entry, kTypeByte) || !CheckTagCount(entry, sizeof field.bytes)) return false;
    stream.GET(field.bytes.data(), sizeof field.bytes);
    return true;
}

bool TagValue::readPackedBytes(uint32_t& field) const {
    // The bytes 1, 4, 0, 0 must give 0x01040000 in files of either byte order, so that versions
    // compare as numbers. The guard restores the order even if the read throws.
    const ScopedByteOrder firstByteHighest(stream, true);
    field = stream.get_UINT32();
    return true;
}

// Nothing is read or checked here, and the count is in units of the entry's type, not necessarily
// bytes.
bool TagValue::locate(uint32_t& count, uint64_t& offset) const {
    count = entry.count;
    offset = entry.offset;
    return true;
}

bool TagValue::locate(uint32_t& type, uint32_t& count, uint64_t& offset) const {
    type = entry.type;
    return locate(count, offset);
}

}  // namespace korvo::dng
