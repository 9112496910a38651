// Running the decoders, and working out what they should give.
#pragma once

#include <korvo/bmp.h>
#include <korvo/gif.h>
#include <korvo/png.h>

#include <functional>

#include "support/picture.h"
#include "support/sources.h"

namespace korvo::test {

using Decoder = int (*)(DecInfo*, void*, int, int);

struct Ask {
    int width;
    int height;
    uint32_t options = 0;
    PixelFormat format = KORVO_PIXEL_RGBA8888;
    InputSourceType source = KORVO_SOURCE_MEMORY;
};

struct Decoded {
    int result;
    Picture picture;  // the whole buffer, kUnwritten where nothing was written
    std::pair<int, int> outputSize;
};

// Hands `call` an exactly sized buffer.
Decoded decodeInto(int width, int height, PixelFormat format, const std::function<int(uint8_t*)>& call);

Decoded decode(Decoder decoder, ByteSpan file, Ask ask);
Decoded decodePng(ByteSpan file, int width, int height, int sampleSize = 1,
                  PixelFormat format = KORVO_PIXEL_RGBA8888);

// The frames up to the last one or to a failure, each decoded into a fresh buffer.
std::vector<Decoded> playGif(DecInfo* info, int width, int height);

class PngRegions {
public:
    explicit PngRegions(ByteSpan file, PixelFormat format = KORVO_PIXEL_RGBA8888);
    explicit PngRegions(const TempFile& file);

    PngTileIndex* index() const { return index_.get(); }
    Decoded decode(uint32_t left, uint32_t top, int width, int height, int sampleSize = 1) const;

    static void release(PngTileIndex* index);

private:
    GuardedBuffer bytes_;
    Owned<PngTileIndex, release> index_;
};

// ImageMagick's pictures of a file, in RGBA: the high bytes of its samples, and every frame composed.
std::vector<Picture> referenceFrames(const std::string& kind, ByteSpan file, int width, int height);
inline Picture reference(const std::string& kind, ByteSpan file, int width, int height) {
    return referenceFrames(kind, file, width, height).at(0);
}

using Pixel = std::array<uint8_t, 4>;

// A picture of pixelAt(x, y).
Picture draw(int width, int height, const std::function<Pixel(int, int)>& pixelAt);
Pixel pixelOf(const Picture& rgba, int x, int y);

Picture masked(const Picture& rgba, Pixel mask);
Picture premultiplied(const Picture& rgba);
Picture inFormat(const Picture& rgba, PixelFormat format);

// The picture at (left, top) of a larger one that is otherwise `margin`.
Picture placed(const Picture& rgba, int width, int height, int left, int top,
               Pixel margin = {kUnwritten, kUnwritten, kUnwritten, kUnwritten});

// The truncated mean of four samples for each pixel.
Picture fourPointScaled(const Picture& rgba, int width, int height);

// As a GIF is decoded: red loses its lowest bit, and transparent pixels have no colour.
inline Picture asGif(const Picture& rgba) { return masked(premultiplied(rgba), {0xFE, 0xFF, 0xFF, 0xFF}); }

}  // namespace korvo::test
