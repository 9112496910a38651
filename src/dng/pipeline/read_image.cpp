/*
 * Reads the image that an IFD describes from a stream, tile by tile. read() decides whether the
 * rows need reordering afterwards, readInStoredOrder() locates the tiles and cuts them into
 * pieces, and readTile() picks the decoder for a piece. The uncompressed and Deflate paths build
 * the samples in scratch memory and hand them to image.putBuffer(). That memory belongs to the
 * reader and is used again for later pieces, so a buffer is valid until the next one is made.
 * Errors are thrown, and may leave the image partly written.
 */
#include "dng/pipeline/read_image.h"

#include <algorithm>
#include <cstring>

#include "dng/base/error.h"
#include "dng/pipeline/byte_codes.h"

namespace korvo::dng {
namespace {

// Uncompressed tiles are read in pieces that stay in the cache.
constexpr uint64_t kPieceBytes = 131072;

uint32_t rowsPerPiece(const KorvoDngIFD& ifd, const ImagePiece& tile) {
    // A compressed tile is decoded as a whole.
    if (ifd.mCompression != kCompressionNone) return tile.area.height();
    const uint64_t rowBytes = uint64_t{tile.area.width()} * tile.planes * TagTypeSize(ifd.getPixelType());
    // A block size of 0 counts as 1, which also keeps the division below from failing.
    const uint64_t blockRows = std::max(ifd.mSubTileBlockRows, 1U);
    // Pieces hold whole blocks, and at least one even if it exceeds kPieceBytes. With 6000 bytes
    // in a row and blocks of 4 rows, 131072 / 6000 = 21 and 21 / 4 = 5, so a piece has 20 rows.
    const uint64_t blocks = std::max<uint64_t>(kPieceBytes / rowBytes / blockRows, 1);
    return static_cast<uint32_t>(std::min<uint64_t>(blocks * blockRows, tile.area.height()));
}

// What uncompressed samples of a depth become; kTypeNone for a depth that is not supported.
uint32_t uncompressedPixelType(uint32_t bits, bool isFloat) {
    if (isFloat) return bits == 16 || bits == 24 || bits == 32 ? kTypeFloat : kTypeNone;
    if (bits < 8 || bits > 32) return kTypeNone;
    if (bits == 8) return kTypeByte;
    return bits <= 16 ? kTypeShort : kTypeLong;
}

KorvoDngPoint tileSize(const KorvoDngIFD& ifd) {
    return {saturateToInt32(ifd.mTileLength), saturateToInt32(ifd.mTileWidth)};
}

}  // namespace

std::unique_ptr<KorvoDngImage> readStoredImage(const KorvoDngIFD& ifd, KorvoDngStream& stream) {
    // Called before the image is made, so that an error comes before the memory for the pixels is
    // requested.
    locateTiles(ifd, stream, ifd.mSamplesPerPixel);  // for its checks
    auto image = makeDngImage(ifd.bounds(), ifd.mSamplesPerPixel, ifd.getPixelType());
    ifd.readImage(stream, *image);
    return image;
}

void KorvoDngIFD::readImage(KorvoDngStream& stream, KorvoDngImage& image) const {
    KorvoDngReadImage().read(*this, stream, image);
}

void KorvoDngReadImage::read(const KorvoDngIFD& ifd, KorvoDngStream& stream, KorvoDngImage& image) {
    // With a factor of at least the image's length, each field has one row at most, so the stored
    // order is already the final one.
    if (ifd.mRowInterleaveFactor < 2 || ifd.mRowInterleaveFactor >= ifd.mImageLength) {
        return readInStoredOrder(ifd, stream, image);
    }
    KorvoDngRowInterleavedImage stored(image, ifd.mRowInterleaveFactor);
    readInStoredOrder(ifd, stream, stored);
    stored.copyToTarget();
}

void KorvoDngReadImage::readInStoredOrder(const KorvoDngIFD& ifd, KorvoDngStream& stream,
                                          KorvoDngImage& image) {
    jpegPixelsLeft_ = stream.length() * kMaxSamplesPerSourceByte;
    for (const StoredTile& tile : locateTiles(ifd, stream, image.planes)) {
        // Uncompressed pieces are read one after another from here. Nothing may move the stream
        // between them, and they must be taken from top to bottom.
        stream.mPosition = tile.offset;
        std::span<uint8_t> compressed;
        if (needsCompressedBuffer(ifd)) {
            // Fetched once for the tile, and shared by all its pieces.
            compressed = {compressed_.reserve(tile.byteCount), tile.byteCount};
            stream.GET(compressed.data(), tile.byteCount);
        }
        const int64_t rows = rowsPerPiece(ifd, tile.piece);
        for (ImagePiece piece = tile.piece; piece.area.top < tile.piece.area.bottom;
             piece.area.top = piece.area.bottom) {
            // The sum is made in 64 bits and the tile's bottom limits it: 50 rows in pieces of 20
            // become 20, 20 and 10.
            piece.area.bottom = std::min(saturateToInt32(piece.area.top + rows), tile.piece.area.bottom);
            readTile(ifd, stream, image, piece, compressed);
        }
    }
}

bool KorvoDngReadImage::needsCompressedBuffer(const KorvoDngIFD& ifd) {
    constexpr uint32_t kCompressions[] = {kCompressionLzw,        kCompressionJpeg,
                                          kCompressionDeflate,    kCompressionPackBits,
                                          kCompressionOldDeflate, kCompressionLossyJpeg};
    // Uncompressed tiles are not listed, so their samples go from the stream to the sample or row
    // buffer without a copy of the whole tile.
    return std::ranges::count(kCompressions, ifd.mCompression) != 0;
}

void KorvoDngReadImage::readTile(const KorvoDngIFD& ifd, KorvoDngStream& stream, KorvoDngImage& image,
                                 const ImagePiece& piece, std::span<const uint8_t> compressed) {
    if (ifd.mCompression == kCompressionDeflate)
        return inflateTile(ifd, stream.mBigEndian, image, piece, compressed);
    const bool isRead =
        ifd.mCompression == kCompressionNone
            ? readUncompressed(ifd, stream, image, piece)
            : ifd.isBaselineJPEG() && decodeLossyJPEG(image, piece, compressed, tileSize(ifd));
    // Decoders that return false, and compressions that no branch takes, end in the same format
    // error.
    if (!isRead) ThrowBadFormat("KorvoDngReadImage::readTile 4");
}

bool KorvoDngReadImage::readUncompressed(const KorvoDngIFD& ifd, KorvoDngStream& stream, KorvoDngImage& image,
                                         const ImagePiece& piece) {
    const uint32_t bits = ifd.mBitsPerSample[piece.plane];
    // Checked before anything is read, because the unpacking below picks its output type from the
    // image and its depth from the file.
    if (uncompressedPixelType(bits, ifd.mSampleFormat[0] == kSampleFormatFloat) != image.pixelType)
        return false;
    KorvoDngPixelBuffer buffer = pieceBuffer(piece, image.pixelType, ifd.mPlanarConfiguration);

    // The stored samples have the size of those in memory, so the whole piece is read at once and
    // needs a byte swap at most.
    if (bits == 8 * buffer.pixelSize) {
        stream.GET(buffer.data, buffer.dataSize);
        if (stream.mBigEndian) doByteSwapBuffer(buffer);
    } else {
        // Each run of samples starts on a byte: a row, or one plane of a row where the planes take turns.
        const uint32_t run = piece.area.width() * static_cast<uint32_t>(buffer.colStep);
        // Rounded up to whole bytes. A row of 101 pixels with 3 interleaved planes of 12 bits has
        // 303 samples and 3636 bits, which take 455 bytes.
        const auto storedBytes = static_cast<uint32_t>((uint64_t{run} * bits + 7) / 8);
        uint8_t* stored = row_.reserve(storedBytes);
        for (uint8_t* out = buffer.data; out < buffer.data + buffer.dataSize;
             out += size_t{run} * buffer.pixelSize) {
            stream.GET(stored, storedBytes);
            switch (buffer.pixelType) {
                case kTypeFloat:
                    widenFloats(stored, bits / 8, stream.mBigEndian, reinterpret_cast<float*>(out), run);
                    break;
                case kTypeShort: unpackBits(stored, bits, reinterpret_cast<uint16_t*>(out), run); break;
                // This is kTypeLong: kTypeByte goes with 8 bits alone, and those were read
                // directly above.
                default: unpackBits(stored, bits, reinterpret_cast<uint32_t*>(out), run); break;
            }
        }
    }
    image.putBuffer(buffer);
    return true;
}

void KorvoDngReadImage::doByteSwapBuffer(KorvoDngPixelBuffer& buffer) {
    const uint32_t count = buffer.area.height() * static_cast<uint32_t>(buffer.rowStep);
    // Samples of one byte match neither size and stay as they are.
    if (buffer.pixelSize == 2) doSwapBytes16(reinterpret_cast<uint16_t*>(buffer.data), count);
    if (buffer.pixelSize == 4) doSwapBytes32(reinterpret_cast<uint32_t*>(buffer.data), count);
}

KorvoDngPixelBuffer KorvoDngReadImage::pieceBuffer(const ImagePiece& piece, uint32_t pixelType,
                                                   uint32_t planarConfiguration) {
    // Padded rows are a layout of memory only, which a file must not be able to ask for.
    if (planarConfiguration == kPlanarRowInterleavedPadded)
        ThrowBadFormat("KorvoDngReadImage::readUncompressed");
    // The size is checked for overflow before memory is reserved. The constructor then derives the
    // steps from the same piece.
    const uint32_t size = ComputeBufferSize(pixelType, piece.area.size(), piece.planes, PaddingType::None);
    return {piece.area, piece.plane, piece.planes, pixelType, planarConfiguration, samples_.reserve(size),
            size};
}

uint8_t* KorvoDngReadImage::Scratch::reserve(uint32_t size) {
    // The memory grows but never shrinks. Growing drops the old contents and makes earlier
    // pointers invalid, and new memory is not initialised, so the caller has to fill it before
    // reading.
    if (size > size_) {
        memory_ = std::make_unique_for_overwrite<uint8_t[]>(size);
        size_ = size;
    }
    return memory_.get();
}

// Takes the target's shape, so that the decoders can fill it as they would the target. It keeps a
// reference, so the target must outlive it.
KorvoDngRowInterleavedImage::KorvoDngRowInterleavedImage(KorvoDngImage& target, uint32_t factor)
    : KorvoDngImage(target.bounds, target.planes, target.pixelType), target_(target), factor_(factor) {}

void KorvoDngRowInterleavedImage::copyToTarget() const {
    const size_t rowBytes = size_t{bounds.width()} * planes * getPixelSize();
    const uint8_t* stored = view.data;
    // The stored rows are read straight through while the target row jumps by the factor. With 5
    // rows and a factor of 2, they go to rows 0, 2, 4, 1 and 3. Both images must have packed rows
    // of rowBytes.
    for (uint32_t field = 0; field < factor_; ++field) {
        for (uint32_t row = field; row < bounds.height(); row += factor_, stored += rowBytes) {
            std::memcpy(target_.view.data + row * rowBytes, stored, rowBytes);
        }
    }
}

}  // namespace korvo::dng
