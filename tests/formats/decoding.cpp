/*
 * Runs the decoders on buffers of exactly the right size and computes the pictures to compare them
 * with. Decoding goes through decodeInto(), which allocates the output, makes the call and keeps
 * the result beside the buffer's contents; the other decoding functions only prepare the input and
 * the call. Expected pictures start as RGBA, either from ImageMagick or from draw(), and are then
 * masked, premultiplied, placed, scaled or converted. inFormat() and decodeInto() share
 * pixelSize(), so their pictures have the same layout.
 */
#include "decoding.h"

#include "foundation/pixel_format.h"

namespace korvo::test {
namespace {

// RGB565 with alpha takes two bytes of colour and one of alpha. The lower bound of 1 keeps the
// size positive for a format that has no pixel size.
int pixelSize(PixelFormat format) {
    return format == KORVO_PIXEL_RGB565_ALPHA ? 3 : std::max(bytesPerPixel(format), 1);
}

const char* asSource(const GuardedBuffer& bytes) { return reinterpret_cast<const char*>(bytes.data()); }

// Gives the bytes in memory order. The 565 formats store the low byte first, so 0xF800 becomes 00
// F8; inFormat() copies only as many entries as the format has bytes.
Pixel encode(Pixel rgba, PixelFormat format) {
    const auto [r, g, b, a] = rgba;
    const uint16_t packed = packRgb565(r, g, b);
    switch (format) {
        case KORVO_PIXEL_RGB565:
        case KORVO_PIXEL_RGB565_ALPHA: return {uint8_t(packed), uint8_t(packed >> 8), a};
        case KORVO_PIXEL_ARGB8888: return {a, r, g, b};
        case KORVO_PIXEL_BGRA8888: return {b, g, r, a};
        default: return rgba;
    }
}

}  // namespace

// Multiplying as size_t from the start avoids int overflow. outputSize stays 0, 0 here; decode()
// fills it in.
Decoded decodeInto(int width, int height, PixelFormat format, const std::function<int(uint8_t*)>& call) {
    const GuardedBuffer out(size_t(width) * height * pixelSize(format));
    const int result = call(out.data());
    return {result, {width, height, pixelSize(format), out.bytes()}};
}

// `source` is declared before `info`, so it is destroyed after it. The decoder is called even when
// open() gives null, and outputSize then stays 0, 0.
Decoded decode(Decoder decoder, ByteSpan file, Ask ask) {
    TestSource source(file, ask.source);
    const DecInfoPtr info = source.open(ask.format, ask.options);
    Decoded decoded = decodeInto(ask.width, ask.height, ask.format, [&](uint8_t* out) {
        return decoder(info.get(), out, ask.width, ask.height);
    });
    if (info) {
        decoded.outputSize = {info->outputWidth, info->outputHeight};
        // Whether it succeeds or fails, a decoder must leave no state behind.
        EXPECT_EQ(info->formatState, nullptr);
    }
    return decoded;
}

// `width` and `height` are the size of the output, whereas PngRegions::decode() takes the size of
// the source region and divides it by `sampleSize`.
Decoded decodePng(ByteSpan file, int width, int height, int sampleSize, PixelFormat format) {
    const GuardedBuffer bytes(file);
    return decodeInto(width, height, format, [&](uint8_t* out) {
        return decodeKPNG(asSource(bytes), bytes.size(), kpng_read_fn, out, width, height, sampleSize,
                          format);
    });
}

// Gives at least one entry, the last being the first result other than KORVO_GIF_MORE_FRAMES. The
// animation's state lives in `info` between calls, so it is deleted only after the loop.
std::vector<Decoded> playGif(DecInfo* info, int width, int height) {
    std::vector<Decoded> frames;
    do {
        frames.push_back(decodeInto(width, height, info->outputFormat, [&](uint8_t* out) {
            return ZIRUDERORI_DecodeAGIF(info, out, width, height);
        }));
    } while (frames.back().result == KORVO_GIF_MORE_FRAMES);
    ZIRUDERORI_DeleteGIFInfo(info);
    return frames;
}

PngRegions::PngRegions(ByteSpan file, PixelFormat format)
    : bytes_(file), index_(onBuildTileIndexKPNG(asSource(bytes_), bytes_.size(), kpng_read_fn, format)) {}

PngRegions::PngRegions(const TempFile& file)
    : bytes_(0), index_(onBuildTileIndexKPNG(file.path().c_str(), 0, nullptr, KORVO_PIXEL_RGBA8888)) {}

// The output size is rounded down: a region 33 wide at `sampleSize` 2 gives 16 columns.
Decoded PngRegions::decode(uint32_t left, uint32_t top, int width, int height, int sampleSize) const {
    return decodeInto(width / sampleSize, height / sampleSize, KORVO_PIXEL_RGBA8888, [&](uint8_t* out) {
        return onDecodeKPNGSubset(index(), out, left, top, width, height, sampleSize);
    });
}

// The index holds the pointers to the PNG structures, so it must be freed last.
void PngRegions::release(PngTileIndex* index) {
    kpng_destroy_read_struct(&index->png, &index->info, nullptr);
    std::free(index);
}

std::vector<Picture> referenceFrames(const std::string& kind, ByteSpan file, int width, int height) {
    const std::string compose = kind == "gif" ? " -background none -alpha set -coalesce" : "";
    const Bytes samples =
        run("convert -quiet " + kind + ":-" + compose + " -set colorspace sRGB -depth 16 -endian MSB rgba:-",
            file);
    std::vector<Picture> frames;
    for (size_t next = 0; next < samples.size();) {
        Picture& frame = frames.emplace_back(Picture{width, height, 4, Bytes(size_t(width) * height * 4)});
        // Samples have 16 bits, high byte first, and the low byte is dropped: 0x12FF gives 0x12,
        // where rounding would give 0x13. at() throws if the output ends in the middle of a frame,
        // as it may when the size is wrong.
        for (uint8_t& sample : frame.pixels) sample = samples.at(std::exchange(next, next + 2));
    }
    return frames;
}

Picture draw(int width, int height, const std::function<Pixel(int, int)>& pixelAt) {
    Picture picture{width, height, 4, Bytes(size_t(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) storeUnaligned(picture.at(x, y), pixelAt(x, y));
    }
    return picture;
}

Pixel pixelOf(const Picture& rgba, int x, int y) { return loadUnaligned<Pixel>(rgba.at(x, y)); }

Picture masked(const Picture& rgba, Pixel mask) {
    Picture result = rgba;
    for (size_t i = 0; i < result.pixels.size(); ++i) result.pixels[i] &= mask[i % 4];
    return result;
}

Picture premultiplied(const Picture& rgba) {
    return draw(rgba.width, rgba.height, [&](int x, int y) {
        Pixel pixel = pixelOf(rgba, x, y);
        // Rounds colour * alpha / 255 to the nearest integer: 3 at alpha 128 is 1.506, and (768 +
        // 255) / 510 gives 2. Alpha 0 gives 0.
        for (int c = 0; c < 3; ++c) pixel[c] = (2 * pixel[c] * pixel[3] + 255) / 510;
        return pixel;
    });
}

Picture inFormat(const Picture& rgba, PixelFormat format) {
    Picture result{rgba.width, rgba.height, pixelSize(format)};
    for (size_t i = 0; i < rgba.pixels.size(); i += 4) {
        const Pixel pixel = encode(loadUnaligned<Pixel>(&rgba.pixels[i]), format);
        for (int c = 0; c < result.channels; ++c) result.pixels.push_back(pixel[c]);
    }
    return result;
}

Picture placed(const Picture& rgba, int width, int height, int left, int top, Pixel margin) {
    return draw(width, height, [&](int x, int y) {
        // A negative `left` or `top` crops: with `left` -2, column 2 of the picture lands at x =
        // 0.
        const bool inside = x >= left && x < left + rgba.width && y >= top && y < top + rgba.height;
        return inside ? pixelOf(rgba, x - left, y - top) : margin;
    });
}

Picture fourPointScaled(const Picture& rgba, int width, int height) {
    // Finds the source column or row at one or three quarters of output pixel `i`. Scaling 10 to
    // 4, pixel 1 reads (10 + 2) / 4 = 3 and (10 + 7) / 4 = 4. The result stays below `from`, since
    // `i` is at most `to` - 1.
    const auto point = [](int i, int quarters, int from, int to) {
        return (i * from + quarters * from / 4) / to;
    };
    return draw(width, height, [&](int x, int y) {
        std::array<int, 3> sums{};
        for (int sample = 0; sample < 4; ++sample) {
            const uint8_t* pixel = rgba.at(point(x, sample & 1 ? 3 : 1, rgba.width, width),
                                           point(y, sample & 2 ? 3 : 1, rgba.height, height));
            for (int c = 0; c < 3; ++c) sums[c] += pixel[c];
        }
        // The source's alpha is ignored and the result is opaque.
        return Pixel{uint8_t(sums[0] / 4), uint8_t(sums[1] / 4), uint8_t(sums[2] / 4), 0xFF};
    });
}

}  // namespace korvo::test
