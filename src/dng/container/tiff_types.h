// TIFF field types, and the values of the tags that say how an image is stored.
#pragma once

#include <cstdint>

namespace korvo::dng {

// TIFF 6.0 section 2. The pixel types of stage images are kTypeByte, kTypeShort, kTypeLong and kTypeFloat.
inline constexpr uint32_t kTypeNone = 0;
inline constexpr uint32_t kTypeByte = 1;
inline constexpr uint32_t kTypeAscii = 2;
inline constexpr uint32_t kTypeShort = 3;
inline constexpr uint32_t kTypeLong = 4;
inline constexpr uint32_t kTypeRational = 5;
inline constexpr uint32_t kTypeSByte = 6;
inline constexpr uint32_t kTypeUndefined = 7;
inline constexpr uint32_t kTypeSShort = 8;
inline constexpr uint32_t kTypeSLong = 9;
inline constexpr uint32_t kTypeSRational = 10;
inline constexpr uint32_t kTypeFloat = 11;
inline constexpr uint32_t kTypeDouble = 12;
inline constexpr uint32_t kTypeIfd = 13;

// Bytes in one value of a field type; 0 for a type that does not exist.
constexpr uint32_t TagTypeSize(uint32_t type) {
    constexpr uint8_t kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 2, 8};
    return type < sizeof kSizes ? kSizes[type] : 0;
}

// NewSubFileType.
inline constexpr uint32_t kSubFileMainImage = 0;
inline constexpr uint32_t kSubFilePreview = 1;
inline constexpr uint32_t kSubFileTransparencyMask = 4;
inline constexpr uint32_t kSubFileAlternatePreview = 0x10001;

// Compression.
inline constexpr uint32_t kCompressionNone = 1;
inline constexpr uint32_t kCompressionLzw = 5;
inline constexpr uint32_t kCompressionJpeg = 7;
inline constexpr uint32_t kCompressionDeflate = 8;
inline constexpr uint32_t kCompressionPackBits = 32773;
inline constexpr uint32_t kCompressionOldDeflate = 32946;
inline constexpr uint32_t kCompressionLossyJpeg = 34892;

// PhotometricInterpretation.
inline constexpr uint32_t kPhotometricBlackIsZero = 1;
inline constexpr uint32_t kPhotometricYCbCr = 6;
inline constexpr uint32_t kPhotometricCfa = 32803;
inline constexpr uint32_t kPhotometricLinearRaw = 34892;

// PlanarConfiguration.
inline constexpr uint32_t kPlanarInterleaved = 1;
inline constexpr uint32_t kPlanarSeparate = 2;
inline constexpr uint32_t kPlanarRowInterleaved = 100000;

// SampleFormat.
inline constexpr uint32_t kSampleFormatUnsigned = 1;
inline constexpr uint32_t kSampleFormatFloat = 3;

}  // namespace korvo::dng
