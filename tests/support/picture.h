// Pictures of interleaved 8-bit channels: making them, exchanging them with tools, and comparing them.
#pragma once

#include <gtest/gtest.h>

#include "support/files.h"

namespace korvo::test {

struct Picture {
    int width = 0;
    int height = 0;
    int channels = 0;  // 1 gray, 2 gray and alpha, 3 RGB, 4 RGBA
    Bytes pixels;

    uint8_t* at(int x, int y) { return &pixels[(size_t(y) * width + x) * channels]; }
    const uint8_t* at(int x, int y) const { return &pixels[(size_t(y) * width + x) * channels]; }
};

// The same bytes on every run and every machine.
Bytes randomBytes(size_t count, uint32_t seed = 1);

// Gradients, hard edges and some noise, without any symmetry.
Picture samplePicture(int width, int height, int channels = 3, uint32_t seed = 1);

// PGM or PPM, or PAM for a picture with alpha; and back from any of them, with 255 as the greatest value.
Bytes toPnm(const Picture& picture);
Picture fromPnm(ByteSpan file);

// Opaque where the picture has no alpha.
Picture toRgba(const Picture& picture);
Picture crop(const Picture& picture, int x, int y, int width, int height);

// The pamflip option that stands a picture upright as decoding does for an EXIF orientation: 3, 6 and 8 are
// turned; null for the others, mirrors included, which stay as they are.
const char* uprightTurn(int orientation);
// The picture as decoding stands it for that orientation, turned by pamflip.
Picture upright(const Picture& picture, int orientation);

// `EXPECT_TRUE(samePixels(buffer, expected))`; a failure names the first pixel that differs by more.
testing::AssertionResult samePixels(ByteSpan actual, const Picture& expected, int tolerance = 0);
testing::AssertionResult samePixels(const Picture& actual, const Picture& expected, int tolerance = 0);
testing::AssertionResult sameBytes(ByteSpan actual, ByteSpan expected, int tolerance = 0);

// In decibels; infinite for equal bytes.
double psnr(ByteSpan a, ByteSpan b);

}  // namespace korvo::test
