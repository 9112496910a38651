/*
 * Turns rows of PNG samples into 32-bit pixels. expandPixels picks a pixel reader from the header,
 * a palette lookup for pixels of up to 8 bits or DirectPixels for the rest, and runs the same loop
 * over it. The layout is settled before the loop starts, so it is not looked up again for each
 * pixel.
 */
#include "formats/png/expand.h"

#include "formats/common/opaque_pixels.h"
#include "foundation/byte_reader.h"

namespace korvo::formats::kpng {
namespace {

// Pixels of one sample of up to 8 bits, leftmost highest in their byte.
struct MappedPixels {
    const ImageHeader& header;

    // The palette must have an entry for every possible sample, such as 16 for a depth of 4.
    // Transparency can come only from the entry, as no key is checked here.
    uint32_t operator()(const uint8_t* row, size_t x) const {
        const size_t bit = x * header.bitDepth;
        // At a depth of 2, pixel 5 starts at bit 10: byte 1, shifted right by 8 - 2 - 2 = 4 and
        // masked with 3.
        const int sample = row[bit / 8] >> (8 - header.bitDepth - bit % 8) & ((1 << header.bitDepth) - 1);
        return header.palette[sample];
    }
};

// Pixels of whole samples. Only the high byte of each is kept, but a key must match in full.
template <int Channels, int SampleSize>
struct DirectPixels {
    // One or two channels are grey and three or four are colour; the even counts end in alpha.
    static constexpr bool kGrey = Channels < 3;
    static constexpr bool kHasAlpha = Channels % 2 == 0;

    const ImageHeader& header;

    static bool matches(const uint8_t* sample, uint16_t key) {
        // With 16-bit samples, 0x1234 does not match a key of 0x1235, though both would be stored
        // as 0x12.
        return SampleSize == 2 ? loadBe16(sample) == key : *sample == (key & UINT8_MAX);
    }

    uint32_t operator()(const uint8_t* row, size_t x) const {
        const uint8_t* red = row + x * Channels * SampleSize;
        const uint8_t* green = kGrey ? red : red + SampleSize;
        const uint8_t* blue = kGrey ? red : green + SampleSize;
        // Alpha follows the last colour sample; for grey, blue is the grey sample itself.
        if (kHasAlpha) return makePixel(*red, *green, *blue, blue[SampleSize]);

        const png_color_16& key = header.key;
        // The count is tested first, since a key left at zero would otherwise make black
        // transparent.
        const bool keyed =
            header.transparentCount > 0 &&
            (kGrey ? matches(red, key.gray)
                   : matches(red, key.red) && matches(green, key.green) && matches(blue, key.blue));
        return makePixel(*red, *green, *blue, keyed ? 0 : UINT8_MAX);
    }
};

template <int SampleSize, class Expand>
void withDirectPixels(const ImageHeader& header, Expand expand) {
    switch (header.channels) {
        case 1: return expand(DirectPixels<1, SampleSize>{header});
        case 2: return expand(DirectPixels<2, SampleSize>{header});
        case 3: return expand(DirectPixels<3, SampleSize>{header});
        default: return expand(DirectPixels<4, SampleSize>{header});
    }
}

}  // namespace

void expandPixels(const ImageHeader& header, bool bgr, const uint8_t* row, Range pixels, uint8_t* out,
                  size_t outStep) {
    const auto expand = [=](auto pixelAt) {
        for (size_t i = 0; i < pixels.size(); ++i) {
            // The range selects source pixels only: pixel pixels.begin goes to out itself, and
            // outStep is in bytes.
            const uint32_t pixel = pixelAt(row, pixels.begin + i);
            storeUnaligned(out + i * outStep, bgr ? swapRedAndBlue(pixel) : pixel);
        }
    };
    if (header.pixelBits() <= 8) {
        expand(MappedPixels{header});
    } else if (header.bitDepth == 8) {
        withDirectPixels<1>(header, expand);
    } else {
        withDirectPixels<2>(header, expand);
    }
}

}  // namespace korvo::formats::kpng
