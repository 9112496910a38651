/*
 * Generates repeatable pictures, passes them to and from outside tools as PNM, reshapes them, and
 * compares the results. Pixels are tightly packed rows throughout, so a byte index alone gives a
 * position once width and channel count are known. Comparisons return a gtest result that
 * describes the first mismatch, and malformed input to the parser, a crop outside the picture or
 * unequal sizes in `psnr` throw.
 */
#include "support/picture.h"

#include <korvo/exif.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <stdexcept>

#include "foundation/arithmetic.h"

namespace korvo::test {

Bytes randomBytes(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(count);
    // The raw output of mt19937 is fixed by the C++ standard, whereas the standard distributions
    // may differ between libraries. Only the low eight bits of each number are kept.
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    return bytes;
}

Picture samplePicture(int width, int height, int channels, uint32_t seed) {
    // The pixels start as noise, and the loop below reads each sample before it overwrites it.
    Picture picture{width, height, channels, randomBytes(size_t(width) * height * channels, seed)};
    uint8_t* sample = picture.pixels.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int across = x * 255 / width;
            const int down = y * 255 / height;
            const int ramps[] = {across, down, 255 - (across + down) / 2, 255 - down};
            // Tiles are 13 by 11 pixels and numbered 0 to 4. The channel with the tile's number
            // has its ramp inverted, which makes the hard edges; tile 4 inverts none. The noise
            // adds -8 to 7, so a sum can leave the byte range and is clamped.
            const int tile = (x / 13 + y / 11) % 5;
            for (int c = 0; c < channels; ++c, ++sample) {
                *sample = clampToByte((tile == c ? 255 - ramps[c] : ramps[c]) + *sample % 16 - 8);
            }
        }
    }
    return picture;
}

Bytes toPnm(const Picture& picture) {
    std::ostringstream header;
    // Odd channel counts have no alpha and fit PGM or PPM; two and four need PAM.
    if (picture.channels % 2 == 1) {
        header << (picture.channels == 1 ? "P5\n" : "P6\n") << picture.width << ' ' << picture.height
               << "\n255\n";
    } else {
        header << "P7\nWIDTH " << picture.width << "\nHEIGHT " << picture.height << "\nDEPTH "
               << picture.channels << "\nMAXVAL 255\nTUPLTYPE "
               << (picture.channels == 2 ? "GRAYSCALE" : "RGB") << "_ALPHA\nENDHDR\n";
    }
    Bytes file = toBytes(header.str());
    file.insert(file.end(), picture.pixels.begin(), picture.pixels.end());
    return file;
}

Picture fromPnm(ByteSpan file) {
    constexpr size_t kLongestHeader = 256;
    // Only the start of the file is parsed as text, so a header must end within this many bytes.
    std::istringstream header(toText(file.first(std::min(file.size(), kLongestHeader))));
    Picture picture;
    std::string word;
    int maximum = 0;
    header >> word;
    if (word == "P7") {
        // Words that match no key, such as TUPLTYPE and its value, are passed over.
        while (header >> word && word != "ENDHDR") {
            if (word == "WIDTH") header >> picture.width;
            if (word == "HEIGHT") header >> picture.height;
            if (word == "DEPTH") header >> picture.channels;
            if (word == "MAXVAL") header >> maximum;
        }
    } else if (word == "P5" || word == "P6") {
        picture.channels = word == "P5" ? 1 : 3;
        header >> picture.width >> picture.height >> maximum;
    }
    // One whitespace byte separates header and pixels. After "P5\n2 2\n255" the position is 10, so
    // the pixels start at 11. If parsing failed, tellg gives -1 and this wraps to 0, but the
    // stream check below throws before it is used.
    const size_t start = static_cast<size_t>(header.tellg()) + 1;
    const size_t size = size_t(picture.width) * picture.height * picture.channels;
    if (!header || maximum != 255 || start + size > file.size())
        throw std::runtime_error("not an 8-bit PNM file");
    picture.pixels.assign(file.data() + start, file.data() + start + size);
    return picture;
}

Picture toRgba(const Picture& picture) {
    const size_t count = size_t(picture.width) * picture.height;
    // Filling with 255 makes alpha opaque unless the picture brings its own.
    Picture rgba{picture.width, picture.height, 4, Bytes(count * 4, 255)};
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* from = &picture.pixels[i * picture.channels];
        // Gray pictures repeat their first sample in all three colours. An even channel count
        // means that the last channel is alpha.
        for (int c = 0; c < 3; ++c) rgba.pixels[i * 4 + c] = from[picture.channels < 3 ? 0 : c];
        if (picture.channels % 2 == 0) rgba.pixels[i * 4 + 3] = from[picture.channels - 1];
    }
    return rgba;
}

Picture crop(const Picture& picture, int x, int y, int width, int height) {
    if (x < 0 || y < 0 || x + width > picture.width || y + height > picture.height) {
        throw std::out_of_range("the crop leaves the picture");
    }
    Picture part{width, height, picture.channels, Bytes(size_t(width) * height * picture.channels)};
    for (int row = 0; row < height; ++row)
        std::copy_n(picture.at(x, y + row), width * picture.channels, part.at(0, row));
    return part;
}

const char* uprightTurn(int orientation) {
    switch (orientation) {
        case KORVO_ORIENTATION_ROTATE_180: return "-r180";
        case KORVO_ORIENTATION_ROTATE_90: return "-cw";
        case KORVO_ORIENTATION_ROTATE_270: return "-ccw";
        default: return nullptr;
    }
}

Picture upright(const Picture& picture, int orientation) {
    const char* turn = uprightTurn(orientation);
    // Going through PNM keeps alpha, since toPnm and fromPnm both handle PAM. Without a turn the
    // result is a plain copy.
    return turn ? fromPnm(run(std::string("pamflip ") + turn, toPnm(picture))) : picture;
}

namespace {

// Reports a difference as a position in rows of `width` pixels.
testing::AssertionResult compare(ByteSpan actual, ByteSpan expected, int tolerance, size_t width,
                                 size_t channels) {
    // Must come first: std::equal below gets no end for `expected` and would read past a shorter
    // one.
    if (actual.size() != expected.size()) {
        return testing::AssertionFailure() << actual.size() << " bytes, expected " << expected.size();
    }
    if (std::equal(actual.begin(), actual.end(), expected.begin())) return testing::AssertionSuccess();
    for (size_t i = 0; i < actual.size(); ++i) {
        if (std::abs(actual[i] - expected[i]) <= tolerance) continue;
        // With 4 channels and a width of 5, byte 29 is in pixel 7, so x 2, y 1, channel 1. The
        // unary plus prints the samples as numbers, not characters.
        return testing::AssertionFailure()
               << "x " << i / channels % width << ", y " << i / channels / width << ", channel "
               << i % channels << " is " << +actual[i] << ", expected " << +expected[i];
    }
    return testing::AssertionSuccess();
}

}  // namespace

testing::AssertionResult samePixels(ByteSpan actual, const Picture& expected, int tolerance) {
    return compare(actual, expected.pixels, tolerance, expected.width, expected.channels);
}

testing::AssertionResult samePixels(const Picture& actual, const Picture& expected, int tolerance) {
    // Equal byte counts can't tell a 4x3 picture from a 3x4 one. Once the widths and channels
    // agree, a different height shows up as a different byte count.
    if (actual.width != expected.width) {
        return testing::AssertionFailure() << "width " << actual.width << ", expected " << expected.width;
    }
    return samePixels(actual.pixels, expected, tolerance);
}

testing::AssertionResult sameBytes(ByteSpan actual, ByteSpan expected, int tolerance) {
    // One row of one channel, so the reported x is the byte offset. Two empty spans compare equal
    // before anything is divided by the zero width.
    return compare(actual, expected, tolerance, expected.size(), 1);
}

double psnr(ByteSpan a, ByteSpan b) {
    if (a.size() != b.size()) throw std::invalid_argument("the pictures differ in size");
    uint64_t squaredError = 0;
    // If every byte is off by 1, the mean squared error is 1 and the result is about 48.1 dB.
    for (size_t i = 0; i < a.size(); ++i) squaredError += (a[i] - b[i]) * (a[i] - b[i]);
    return 10 * std::log10(255.0 * 255.0 * double(a.size()) / double(squaredError));
}

}  // namespace korvo::test
