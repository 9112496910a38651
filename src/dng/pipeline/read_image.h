// Stage 1: from the strips or tiles of a directory to an image of its samples.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "dng/container/ifd.h"
#include "dng/container/stream.h"
#include "dng/pipeline/image.h"
#include "dng/pipeline/tile_table.h"

namespace korvo::dng {

// A new image of all of a directory's samples, allocated only once the tiles are known to be there.
std::unique_ptr<KorvoDngImage> readStoredImage(const KorvoDngIFD& ifd, KorvoDngStream& stream);

// Reads one directory. Damaged data, or an unsupported way of storing it, is the bad-format error.
class KorvoDngReadImage {
public:
    // `image` has the directory's bounds and pixel type, and at most its planes.
    void read(const KorvoDngIFD& ifd, KorvoDngStream& stream, KorvoDngImage& image);

    static bool needsCompressedBuffer(const KorvoDngIFD& ifd);

    // Decodes one piece: from `compressed`, or from the stream if the directory is not compressed.
    void readTile(const KorvoDngIFD& ifd, KorvoDngStream& stream, KorvoDngImage& image,
                  const ImagePiece& piece, std::span<const uint8_t> compressed);
    // These two answer false for data that cannot become the image's samples.
    bool readUncompressed(const KorvoDngIFD& ifd, KorvoDngStream& stream, KorvoDngImage& image,
                          const ImagePiece& piece);
    // `tileSize` is the directory's, which a strip at the bottom of the image may have been coded at.
    bool decodeLossyJPEG(KorvoDngImage& image, const ImagePiece& piece, std::span<const uint8_t> data,
                         KorvoDngPoint tileSize);

    // Undoes the directory's horizontal differencing of interleaved integer samples.
    static void decodePredictor(const KorvoDngIFD& ifd, KorvoDngPixelBuffer& buffer);
    // Reverses the bytes of each sample of 2 or 4 bytes.
    static void doByteSwapBuffer(KorvoDngPixelBuffer& buffer);

private:
    // Memory that is reused from piece to piece, and never cleared.
    class Scratch {
    public:
        uint8_t* reserve(uint32_t size);

    private:
        std::unique_ptr<uint8_t[]> memory_;
        uint32_t size_ = 0;
    };

    void readInStoredOrder(const KorvoDngIFD& ifd, KorvoDngStream& stream, KorvoDngImage& image);
    void inflateTile(const KorvoDngIFD& ifd, bool bigEndian, KorvoDngImage& image, const ImagePiece& piece,
                     std::span<const uint8_t> compressed);
    KorvoDngPixelBuffer pieceBuffer(const ImagePiece& piece, uint32_t pixelType,
                                    uint32_t planarConfiguration);

    Scratch compressed_;  // one tile as stored
    Scratch row_;         // one row on its way to becoming samples
    Scratch samples_;     // one piece, decoded
    // JPEG data states its own size, which can exceed its tile's. This bounds the sum of those sizes.
    uint64_t jpegPixelsLeft_ = UINT64_MAX;
};

// Takes the rows of an image as a directory with a RowInterleaveFactor stores them: first rows 0, factor, 2
// factor and so on, then rows 1, factor + 1 and so on.
class KorvoDngRowInterleavedImage : public KorvoDngImage {
public:
    KorvoDngRowInterleavedImage(KorvoDngImage& target, uint32_t factor);

    void copyToTarget() const;

private:
    KorvoDngImage& target_;
    uint32_t factor_;
};

}  // namespace korvo::dng
