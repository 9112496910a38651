// Deflate-compressed tiles and their predictors.
#include <zlib.h>

#include <algorithm>

#include "dng/base/error.h"
#include "dng/pipeline/byte_codes.h"
#include "dng/pipeline/read_image.h"
#include "dng/pipeline/samples.h"

namespace korvo::dng {
namespace {

constexpr uint32_t kPredictorNone = 1;

// The Predictor values that take differences over 1, 2 and 4 pixels.
using PredictorFamily = uint32_t[3];
constexpr PredictorFamily kIntegerPredictors = {2, 34892, 34893};
constexpr PredictorFamily kFloatPredictors = {3, 34894, 34895};

// In pixels; 0 for a predictor of another family.
uint32_t predictorDistance(uint32_t predictor, const PredictorFamily& family) {
    // The position in the family gives the power of two: 34893 is at index 2 of the integer
    // family, so its distance is 4.
    const uint32_t* found = std::ranges::find(family, predictor);
    return found == std::end(family) ? 0 : 1U << (found - family);
}

void inflateExactly(std::span<const uint8_t> compressed, uint8_t* out, uint32_t size) {
    // Goes in as the room in `out` and comes back as the number of bytes written, which is how a
    // tile that ends too early is noticed below.
    uLongf inflated = size;
    const int result = uncompress(out, &inflated, compressed.data(), compressed.size());
    if (result == Z_MEM_ERROR) ThrowMemoryFull();
    // Z_BUF_ERROR means that more data follows the tile's, which does no harm.
    if (result != Z_OK && result != Z_BUF_ERROR) ThrowBadFormat("KorvoDngReadImage::readTile 2");
    if (inflated != size) ThrowBadFormat("KorvoDngReadImage::readTile 3");
}

// A predicted row of floats holds the most significant bytes of all its samples, then all second bytes, and
// so on. Makes little-endian samples of them.
void interleaveBytePlanes(const uint8_t* bytePlanes, uint32_t sampleBytes, uint32_t count, uint8_t* samples) {
    // In the body `byte` runs from sampleBytes - 1 down to 0. For 4-byte samples, the first
    // `count` bytes land at offsets 3, 7, 11 and so on, the most significant places in
    // little-endian order.
    for (uint32_t byte = sampleBytes; byte-- > 0; bytePlanes += count) {
        for (size_t i = 0; i < count; ++i) samples[i * sampleBytes + byte] = bytePlanes[i];
    }
}

}  // namespace

void KorvoDngReadImage::inflateTile(const KorvoDngIFD& ifd, bool bigEndian, KorvoDngImage& image,
                                    const ImagePiece& piece, std::span<const uint8_t> compressed) {
    const uint32_t bits = ifd.mBitsPerSample[0];
    const bool isFloat = image.pixelType == kTypeFloat;
    // A depth of 24 bits is accepted for floats alone, and 8 bits for integers alone.
    if (bits != 16 && bits != 32 && bits != (isFloat ? 24 : 8))
        ThrowBadFormat("KorvoDngReadImage::readTile 1");

    KorvoDngPixelBuffer buffer = pieceBuffer(piece, image.pixelType, kPlanarInterleaved);
    const uint32_t count = buffer.dataSize / buffer.pixelSize;
    const uint32_t storedSize = bits / 8;
    // Narrow floats fill just the front of the buffer: 100 samples of 16 bits take 200 of its 400
    // bytes.
    inflateExactly(compressed, buffer.data, count * storedSize);

    if (const uint32_t distance = predictorDistance(ifd.mPredictor, kFloatPredictors)) {
        const auto rowSamples = static_cast<uint32_t>(buffer.rowStep);
        const uint32_t rowBytes = rowSamples * storedSize;
        uint8_t* bytePlanes = row_.reserve(rowBytes);
        // Rows are still packed at their stored size here, so the loop steps by rowBytes and not
        // by the buffer's own row size. Each row is copied aside because the interleaving writes
        // back over it.
        for (uint8_t* row = buffer.data; row < buffer.data + size_t{count} * storedSize; row += rowBytes) {
            std::copy_n(row, rowBytes, bytePlanes);
            // The differences are between bytes, not samples. Within a byte plane, the same plane
            // of the next pixel is piece.planes bytes further on.
            accumulateDeltas(bytePlanes, rowBytes, size_t{distance} * piece.planes);
            interleaveBytePlanes(bytePlanes, storedSize, rowSamples, row);
        }
        // The interleaving has produced little-endian samples, whatever the order of the file.
        bigEndian = false;
    } else {
        // Swapped before the predictor is undone, because the sums need true sample values. Narrow
        // floats stay as stored, and widenFloats() is told their order.
        if (bigEndian && storedSize == buffer.pixelSize) doByteSwapBuffer(buffer);
        decodePredictor(ifd, buffer);
    }

    if (storedSize != buffer.pixelSize) {
        // Source and result share the buffer: the float made from 16-bit sample 0 covers bytes 0
        // to 3, where sample 1 is stored. widenFloats() must therefore not write over samples it
        // has yet to read.
        widenFloats(buffer.data, storedSize, bigEndian, reinterpret_cast<float*>(buffer.data), count);
    }
    image.putBuffer(buffer);
}

void KorvoDngReadImage::decodePredictor(const KorvoDngIFD& ifd, KorvoDngPixelBuffer& buffer) {
    if (ifd.mPredictor == kPredictorNone) return;
    const uint32_t distance = predictorDistance(ifd.mPredictor, kIntegerPredictors);
    if (distance == 0 || buffer.pixelType == kTypeFloat) ThrowBadFormat("KorvoDngReadImage::decodePredictor");

    withSampleType(buffer.pixelType, [&]<typename Sample>() {
        for (int32_t row = buffer.area.top; row < buffer.area.bottom; ++row) {
            // Every row starts afresh. With 3 planes and a distance of 2, the deltas reach back 6
            // samples.
            accumulateDeltas(buffer.at<Sample>(row, buffer.area.left, buffer.plane),
                             size_t{buffer.area.width()} * buffer.planes, size_t{distance} * buffer.planes);
        }
    });
}

}  // namespace korvo::dng
