/*
 * Serialises TIFF fields byte by byte, so the result is little-endian on any host. Tag writers
 * work with two cursors: the returned address moves through the directory entries, while *data
 * moves through the longer values. Callers must therefore size the entry table and the value area
 * beforehand, as DirectoryMeter does.
 */
#include "jpeg/encoder/tiff_entries.h"

#include <algorithm>
#include <cstring>
#include <span>

using namespace korvo::encoder;

namespace {

enum class FieldType : uint16_t { Byte = 1, Ascii = 2, Short = 3, Long = 4, Rational = 5, Undefined = 7 };

// An entry takes 12 bytes: tag 2, type 2, count 4 and value 4. In little-endian order a smaller
// value lands in the first bytes of its field, as TIFF requires, and the rest are zero.
uint8_t* writeEntry(uint8_t* entry, uint16_t tag, FieldType type, uint32_t count, uint32_t value) {
    entry = __rav_WriteSHORT_LE(entry, tag);
    entry = __rav_WriteSHORT_LE(entry, static_cast<uint16_t>(type));
    return __rav_WriteLONG_LE(__rav_WriteLONG_LE(entry, count), value);
}

uint8_t* writeTextEntry(const uint8_t* tiff, uint8_t* entry, uint8_t** data, uint16_t tag, FieldType type,
                        const char* text) {
    // Null has a count of 0 here, although __rav_GetStringSize returns 1 for it.
    const uint32_t count = text ? __rav_GetStringSize(text) : 0;
    const bool fitsEntry = count <= kTiffInlineSize;
    // The offset must be taken before *data moves on.
    uint8_t* next = writeEntry(entry, tag, type, count, fitsEntry ? 0 : *data - tiff);
    // The text overwrites the zero just written as the value: "abc" fills all four bytes with its
    // terminator, while "abcd" needs five and goes to *data.
    if (fitsEntry) __rav_WriteASCII(next - kTiffInlineSize, text);
    // DirectoryMeter::ascii counts this extra copy, so both must change together.
    if (!fitsEntry || type == FieldType::Ascii) *data = __rav_WriteASCII(*data, text);
    return next;
}

}  // namespace

uint32_t __rav_GetStringSize(const char* text) { return text ? std::strlen(text) + 1 : 1; }

uint8_t* __rav_WriteSHORT_LE(uint8_t* at, uint16_t value) {
    *at++ = static_cast<uint8_t>(value);
    *at++ = static_cast<uint8_t>(value >> 8);
    return at;
}

uint8_t* __rav_WriteLONG_LE(uint8_t* at, uint32_t value) {
    return __rav_WriteSHORT_LE(__rav_WriteSHORT_LE(at, static_cast<uint16_t>(value)), value >> 16);
}

uint8_t* __rav_WriteRATIONAL(uint8_t* at, uint32_t numerator, uint32_t denominator) {
    return __rav_WriteLONG_LE(__rav_WriteLONG_LE(at, numerator), denominator);
}

uint8_t* __rav_WriteUNDEFINED(uint8_t* at, const void* bytes, uint32_t count) {
    // Null leaves the address where it was, whatever the count.
    return bytes ? std::copy_n(static_cast<const uint8_t*>(bytes), count, at) : at;
}

uint8_t* __rav_WriteASCII(uint8_t* at, const char* text) {
    return __rav_WriteUNDEFINED(at, text, __rav_GetStringSize(text));
}

uint8_t* __rav_WriteASCII_String(uint8_t* at, const char* text) {
    // Null gives a size of 1, so the subtraction cannot wrap.
    return __rav_WriteUNDEFINED(at, text, __rav_GetStringSize(text) - 1);
}

uint8_t* __rav_WriteBYTESTag(uint8_t* entry, uint16_t tag, uint8_t value) {
    return writeEntry(entry, tag, FieldType::Byte, 1, value);
}

uint8_t* __rav_WriteSHORTTag(uint8_t* entry, uint16_t tag, uint16_t value) {
    return writeEntry(entry, tag, FieldType::Short, 1, value);
}

uint8_t* __rav_WriteLONGTag(uint8_t* entry, uint16_t tag, uint32_t value) {
    return writeEntry(entry, tag, FieldType::Long, 1, value);
}

uint8_t* __rav_WriteRATIONALTag(const uint8_t* tiff, uint8_t* entry, uint8_t** data, uint16_t tag,
                                uint32_t numerator, uint32_t denominator) {
    const ExifRational value = {numerator, denominator};
    return __rav_WriteGPSInfoTag(tiff, entry, data, tag, &value, 1);
}

uint8_t* __rav_WriteGPSInfoTag(const uint8_t* tiff, uint8_t* entry, uint8_t** data, uint16_t tag,
                               const ExifRational* values, uint32_t count) {
    // Even one rational takes 8 bytes, so the entry holds an offset, read before the loop advances
    // *data.
    uint8_t* next = writeEntry(entry, tag, FieldType::Rational, count, *data - tiff);
    for (const auto [numerator, denominator] : std::span(values, count)) {
        *data = __rav_WriteRATIONAL(*data, numerator, denominator);
    }
    return next;
}

uint8_t* __rav_WriteASCIITag(const uint8_t* tiff, uint8_t* entry, uint8_t** data, uint16_t tag,
                             const char* text) {
    return writeTextEntry(tiff, entry, data, tag, FieldType::Ascii, text);
}

uint8_t* __rav_WriteUNDEFINEDTag(const uint8_t* tiff, uint8_t* entry, uint8_t** data, uint16_t tag,
                                 const char* text) {
    return writeTextEntry(tiff, entry, data, tag, FieldType::Undefined, text);
}
