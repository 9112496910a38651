// Values and directory entries of a little-endian TIFF structure (TIFF 6.0 section 2).
//
// Every writer returns the address after what it wrote, and none checks for room. An entry whose value
// is longer than four bytes puts it at `*data`, advances `*data`, and refers to it by its offset from `tiff`.
#pragma once

#include <korvo/exif.h>

namespace korvo::encoder {

inline constexpr uint32_t kTiffEntrySize = 12;
inline constexpr uint32_t kTiffInlineSize = 4;

}  // namespace korvo::encoder

// The bytes of a text with its terminator; 1 for null.
KORVO_API uint32_t __rav_GetStringSize(const char* text);

KORVO_API uint8_t* __rav_WriteSHORT_LE(uint8_t* at, uint16_t value);
KORVO_API uint8_t* __rav_WriteLONG_LE(uint8_t* at, uint32_t value);
KORVO_API uint8_t* __rav_WriteRATIONAL(uint8_t* at, uint32_t numerator, uint32_t denominator);
KORVO_API uint8_t* __rav_WriteUNDEFINED(uint8_t* at, const void* bytes, uint32_t count);

// A text with its terminator, and without. Null writes nothing.
KORVO_API uint8_t* __rav_WriteASCII(uint8_t* at, const char* text);
KORVO_API uint8_t* __rav_WriteASCII_String(uint8_t* at, const char* text);

KORVO_API uint8_t* __rav_WriteBYTESTag(uint8_t* entry, uint16_t tag, uint8_t value);
KORVO_API uint8_t* __rav_WriteSHORTTag(uint8_t* entry, uint16_t tag, uint16_t value);
KORVO_API uint8_t* __rav_WriteLONGTag(uint8_t* entry, uint16_t tag, uint32_t value);
KORVO_API uint8_t* __rav_WriteRATIONALTag(const uint8_t* tiff, uint8_t* entry, uint8_t** data, uint16_t tag,
                                          uint32_t numerator, uint32_t denominator);
KORVO_API uint8_t* __rav_WriteGPSInfoTag(const uint8_t* tiff, uint8_t* entry, uint8_t** data, uint16_t tag,
                                         const ExifRational* values, uint32_t count);

// Both take `text` up to and including its terminator, and null as a count of 0. An ASCII text is copied to
// `*data` even when it is short enough to stand in the entry as well.
KORVO_API uint8_t* __rav_WriteASCIITag(const uint8_t* tiff, uint8_t* entry, uint8_t** data, uint16_t tag,
                                       const char* text);
KORVO_API uint8_t* __rav_WriteUNDEFINEDTag(const uint8_t* tiff, uint8_t* entry, uint8_t** data, uint16_t tag,
                                           const char* text);
