// The pixel layouts that the encoder reads, and where an image's planes lie in each.
#pragma once

#include <korvo/jpeg_encode_advanced.h>

#include <array>
#include <cstdint>

namespace korvo::encoder {

enum class Layout : uint8_t {
    Packed,      // whole pixels, one after another
    Planar,      // Y, Cb and Cr planes
    SemiPlanar,  // a Y plane and a plane of chroma pairs
    Yuyv,        // four bytes for each pair of pixels
};

struct Sampling {
    int h = 1;
    int v = 1;

    bool operator==(const Sampling&) const = default;
};

// Fills an encoder's sample rows with its next iMCU row.
using Reader = int (*)(JEInfo*);

struct InputFormat {
    int code;
    Layout layout;
    int bytesPerPixel;  // of the first plane
    int componentCount;
    Sampling luma;  // chroma is always 1 x 1
    Reader read;    // null for the formats that a RawInfo can hold but the encoder refuses
};

// Returns null for a code that no RawInfo can hold.
const InputFormat* findInputFormat(int code);

// Bytes of a whole image.
uint64_t imageSize(const InputFormat& format, int width, int height);

// Bytes of one row of the first plane.
size_t lumaStride(const InputFormat& format, int width);

// Whether the record points at every plane that its format has.
bool hasPixels(const RawInfo& raw);

// Y or the packed pixels, Cb or the chroma pairs, and Cr.
using PlanePointers = std::array<const uint8_t*, 3>;

// The first row of each plane of an image or strip for which hasPixels() holds.
PlanePointers locatePlanes(const InputFormat& format, const RawInfo& raw);

}  // namespace korvo::encoder
