// The decoder's operations that fill the flat metadata records.

#include <algorithm>

#include "dng/crop.h"
#include "dng/decoder.h"
#include "dng/metadata/flat_records.h"
#include "foundation/header_probes.h"

namespace korvo::dng {
namespace {

// Callers size their pictures by the image or by its default crop, which is not clipped to the image here:
// both must be within the pixel cap.
bool isWithinCap(const KorvoDngIFD& ifd) {
    const DefaultCrop crop = DefaultCrop::of(ifd);
    return isWithinPixelCap(ifd.mImageWidth, ifd.mImageLength) &&
           isWithinPixelCap(std::max(crop.width, 0), std::max(crop.height, 0));
}

void storeGeometry(const KorvoDngIFD& ifd, CPKorvoDngMetadata& metadata) {
    const DefaultCrop crop = DefaultCrop::of(ifd);
    metadata.ImageWidth = ifd.mImageWidth;
    metadata.ImageHeight = ifd.mImageLength;
    metadata.CropOriginX = crop.x;
    metadata.CropOriginY = crop.y;
    metadata.CropWidth = crop.width;
    metadata.CropHeight = crop.height;
}

}  // namespace

bool KorvoDngDecoder::parseMetadata(CPKorvoDngMetadata* metadata, CPKorvoDngExif* exif,
                                    CPKorvoDngExif* exif2) {
    if (!parseValidDng() || !isWithinCap(mainIfd())) return false;
    parseNegative();
    storeGeometry(mainIfd(), *metadata);
    convertMetadataClass2Struct(metadata, &mMetadata);
    convertExifClass2Struct(exif, mMetadata.Exif.get());
    convertExifClass2Struct(exif2, mMetadata.Exif2 ? mMetadata.Exif2.get() : &mExif);
    return true;
}

bool KorvoDngDecoder::parseMetadata_FAST(CPKorvoDngMetadata* metadata, CPKorvoDngExif* /*exif*/,
                                         CPKorvoDngExif* exif2) {
    if (!parse()) return false;
    mMainIndex = findIndex(kSubFileMainImage);
    if (!isValidDng()) return false;
    mainIfd().postParse();  // supplies the default crop where the file has none
    if (!isWithinCap(mainIfd())) return false;
    storeGeometry(mainIfd(), *metadata);
    copyText(exif2->Make, mExif.Make);
    return true;
}

bool KorvoDngDecoder::parseExifInfo(CPKorvoDngExif* exif) {
    if (!parse()) return false;
    postParse();
    if (mMainIndex != kNoIndex) parseNegative();
    convertExifClass2Struct(exif, &mExif);
    return true;
}

bool KorvoDngDecoder::parseXMPInfo(long long* xmpOffset, int* xmpSize, CPKorvoDngExif* exif) {
    if (!parse()) return false;
    postParse();
    // The caller will read the packet from its own copy of the file.
    mStream->mPosition = mShared.mXMPOffset;
    mStream->requireAvailable(mShared.mXMPCount);
    *xmpOffset = static_cast<long long>(mShared.mXMPOffset);
    *xmpSize = static_cast<int>(mShared.mXMPCount);
    if (mShared.mXMPCount == 0) return false;
    convertExifClass2Struct(exif, &mExif);
    return true;
}

}  // namespace korvo::dng
