/*
 * Completes one image directory and works out its tile layout and sample storage. postParse should
 * run once all tags are in, because the tile methods rely on its defaults, such as a tile as wide
 * as the image when no width was given. Byte counts saturate, so absurd sizes from a file stay
 * large instead of wrapping to small ones.
 */
#include "dng/container/ifd.h"

#include <algorithm>
#include <cmath>

#include "foundation/arithmetic.h"

namespace korvo::dng {
namespace {

// A tile size of 0 gives no tiles rather than a division by zero. An extent of 100 in tiles of 32
// gives 4.
uint32_t tilesToCover(uint32_t extent, uint32_t tile) { return tile == 0 ? 0 : ceilDiv(extent, tile); }

int32_t coordinate(uint64_t value) { return static_cast<int32_t>(std::min<uint64_t>(value, INT32_MAX)); }

uint64_t saturatingProduct(uint64_t a, uint64_t b) {
    uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

uint64_t bytesForBits(uint64_t bits) { return ceilDiv(bits, 8); }

bool overlap(const KorvoDngRect& a, const KorvoDngRect& b) { return !(a & b).isEmpty(); }

// Each area must be non-empty, inside the image, and clear of the active area and of the areas
// before it.
bool hasSoundMaskedAreas(const KorvoDngIFD& ifd) {
    for (uint32_t i = 0; i < ifd.mMaskedAreaCount; ++i) {
        const KorvoDngRect& area = ifd.mMaskedArea[i];
        if (area.isEmpty() || (area & ifd.bounds()) != area || overlap(area, ifd.mActiveArea)) return false;
        for (uint32_t earlier = 0; earlier < i; ++earlier) {
            if (overlap(area, ifd.mMaskedArea[earlier])) return false;
        }
    }
    return true;
}

}  // namespace

void KorvoDngIFD::postParse() {
    if (mSamplesPerPixel == 1) mPlanarConfiguration = kPlanarInterleaved;
    if (mTileWidth == 0) mTileWidth = mImageWidth;
    if (mTileLength == 0) mTileLength = mImageLength;

    // Comes before the crop size and the masked areas, which both depend on the active area.
    if (mActiveArea == KorvoDngRect{}) mActiveArea = bounds();
    if (!mDefaultCropSize.h.isSet()) mDefaultCropSize.h = {mActiveArea.width(), 1};
    if (!mDefaultCropSize.v.isSet()) mDefaultCropSize.v = {mActiveArea.height(), 1};

    // For 14 bits this is 16383.
    const double largestCode = std::ldexp(1.0, static_cast<int>(mBitsPerSample[0])) - 1;
    for (double& white : mWhiteLevel) {
        if (white < 0) white = mSampleFormat[0] == kSampleFormatFloat ? 1.0 : largestCode;
    }

    if (mAntiAliasStrength.getReal64() > 1) mAntiAliasStrength = {1, 1};
    // One bad area drops them all.
    if (!hasSoundMaskedAreas(*this)) mMaskedAreaCount = 0;
}

KorvoDngRect KorvoDngIFD::bounds() const { return boundsOfSize(mImageLength, mImageWidth); }

uint32_t KorvoDngIFD::getPixelType() const {
    if (mSampleFormat[0] == kSampleFormatFloat) return kTypeFloat;
    if (mBitsPerSample[0] <= 8) return kTypeByte;
    return mBitsPerSample[0] <= 16 ? kTypeShort : kTypeLong;
}

bool KorvoDngIFD::isBaselineJPEG() const {
    if (mBitsPerSample[0] != 8 || mSampleFormat[0] != kSampleFormatUnsigned) return false;
    const bool isColor = mPhotometricInterpretation == kPhotometricYCbCr && mSamplesPerPixel == 3 &&
                         mPlanarConfiguration == kPlanarInterleaved;
    const bool isGray = mPhotometricInterpretation == kPhotometricBlackIsZero && mSamplesPerPixel == 1;
    return mCompression == kCompressionLossyJpeg || (mCompression == kCompressionJpeg && (isColor || isGray));
}

uint32_t KorvoDngIFD::getTilesAcross() const { return tilesToCover(mImageWidth, mTileWidth); }
uint32_t KorvoDngIFD::TilesDown() const { return tilesToCover(mImageLength, mTileLength); }

KorvoDngRect KorvoDngIFD::getTileArea(uint32_t row, uint32_t col) const {
    const uint64_t top = uint64_t{row} * mTileLength;
    const uint64_t left = uint64_t{col} * mTileWidth;
    // With strips of 32 rows in an image of 100 rows, the fourth spans 96 to 100, not 96 to 128.
    const uint64_t bottom = std::min<uint64_t>(top + mTileLength, mUsesStrips ? mImageLength : UINT64_MAX);
    return {coordinate(top), coordinate(left), coordinate(bottom), coordinate(left + mTileWidth)};
}

uint64_t KorvoDngIFD::getTileByteCount(const KorvoDngRect& tile) const {
    if (mCompression != kCompressionNone) return 0;
    // Every row of samples starts on a byte.
    const uint64_t planeBits = uint64_t{tile.width()} * mBitsPerSample[0];
    // Five pixels of 10 bits take 50 bits, so 7 bytes for one plane. With three samples per pixel,
    // interleaving packs 150 bits into 19 bytes, while row interleaving pads each plane's row and
    // takes 21.
    uint64_t rowBytes = bytesForBits(planeBits);
    if (mPlanarConfiguration == kPlanarInterleaved)
        rowBytes = bytesForBits(saturatingProduct(planeBits, mSamplesPerPixel));
    if (mPlanarConfiguration == kPlanarRowInterleaved)
        rowBytes = saturatingProduct(rowBytes, mSamplesPerPixel);
    return saturatingProduct(rowBytes, tile.height());
}

}  // namespace korvo::dng
