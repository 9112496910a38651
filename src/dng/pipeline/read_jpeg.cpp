// JPEG-compressed tiles, which go through the library's own JPEG decoder.
#include <korvo/convenience.h>

#include "dng/pipeline/read_image.h"
#include "foundation/arithmetic.h"

namespace korvo::dng {

bool KorvoDngReadImage::decodeLossyJPEG(KorvoDngImage& image, const ImagePiece& piece,
                                        std::span<const uint8_t> data, KorvoDngPoint tileSize) {
    constexpr uint32_t kColorChannels = 3;
    constexpr uint32_t kRgbaChannels = 4;
    constexpr int64_t kLargestMcu = 32;
    if (piece.plane + piece.planes > kColorChannels || piece.planes < image.planes) return false;

    const int length = static_cast<int>(data.size());
    int width = 0;
    int height = 0;
    if (!KjpgGetImageInfoFromBuffer(data.data(), 0, length, &width, &height)) return false;

    const KorvoDngRect area = KorvoDngRect{0, 0, height, width}.movedBy(piece.area.corner());
    const KorvoDngRect wanted = piece.area & image.bounds;
    if (area.size() != KorvoDngPoint{height, width} || (area & wanted) != wanted) return false;
    // A tile is coded at its own size, perhaps padded to whole blocks: more would cost memory and time that
    // no sample of the image needs.
    if (height > roundUp(int64_t{tileSize.v}, kLargestMcu) ||
        width > roundUp(int64_t{tileSize.h}, kLargestMcu))
        return false;
    if (area.pixelCount() > jpegPixelsLeft_) return false;
    jpegPixelsLeft_ -= area.pixelCount();

    KorvoDngPixelBuffer rgba = pieceBuffer({area, 0, kRgbaChannels}, kTypeByte, kPlanarInterleaved);
    KjpgDecodeOpt options = {0, width, height};
    if (!KjpgDecodeBufferOpt(data.data(), rgba.data, length, KORVO_PIXEL_RGBA8888, 1, &options)) return false;
    rgba.area = wanted;
    image.putBuffer(rgba);
    return true;
}

}  // namespace korvo::dng
