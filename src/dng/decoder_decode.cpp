// Which phases run for a whole image, a region and a preview, and how the result reaches the caller.

#include <algorithm>

#include "dng/area_resample.h"
#include "dng/base/error.h"
#include "dng/base/rounding.h"
#include "dng/crop.h"
#include "dng/decoder.h"
#include "dng/noise/noise_reduction.h"
#include "dng/pipeline/read_image.h"
#include "dng/rgba_picture.h"
#include "foundation/header_probes.h"

namespace korvo::dng {
namespace {

std::unique_ptr<KorvoDngImage> resized(std::unique_ptr<KorvoDngImage> rgb, const KorvoDngRect& bounds) {
    if (rgb->bounds == bounds) return rgb;
    std::unique_ptr<KorvoDngImage> result = makeDngImage(bounds, rgb->planes, rgb->pixelType);
    resampleByArea(rgb->view.at<uint8_t>(0, 0), rgb->bounds.right, rgb->bounds.bottom,
                   result->view.at<uint8_t>(0, 0), bounds.right, bounds.bottom, rgb->planes);
    return result;
}

// Only JPEG data is read as the preview; the raw image stands in for any other.
bool isStoredPreview(const KorvoDngIFD& preview) {
    return preview.mCompression == kCompressionJpeg || preview.mCompression == kCompressionLossyJpeg;
}

// The reader refuses data that are too few for the picture they claim before it allocates that picture.
bool canBeRead(const KorvoDngIFD& ifd, KorvoDngStream& stream) try {
    locateTiles(ifd, stream, ifd.mSamplesPerPixel);
    return true;
} catch (const KorvoDngException&) {
    return false;
}

}  // namespace

// Everything before the raw samples. False also for a region that misses the image.
bool KorvoDngDecoder::beginDecode(decInfo* request) {
    mDecInfo = request;
    mPreferredSize = request->preferredSize;
    if (!parseValidDng()) return false;
    useUserBlackWhiteLevel(request);
    checkRawLayout();
    const bool wantsRegion = !regionOf(*request).isEmpty();
    setRDArea(request);
    if (wantsRegion && mRegionArea.isEmpty()) return false;
    parseNegative();
    return true;
}

// Everything after the raw samples.
bool KorvoDngDecoder::developStage1(const decInfo* request) {
    if (isCancelled()) return false;
    getRegionStage1Image(request);
    readTransparencyMask();
    if (isCancelled() || !buildStage2Image() || !buildStage3Image(0) || !rendering()) return false;
    finalizeImageByRD(request);
    return true;
}

bool KorvoDngDecoder::decode(decInfo* request) {
    if (!beginDecode(request)) return false;
    readStage1Image();
    return developStage1(request);
}

bool KorvoDngDecoder::decode_for_RD(decInfo* request) {
    if (!beginDecode(request) || mRegionArea.isEmpty()) return false;
    parseOpcodeLists();
    return developStage1(request);
}

void KorvoDngDecoder::borrowRawImage(KorvoDngDecoder& regionDecoder) {
    mKeptRawImage = regionDecoder.mKeptRawImage;
    if (isRaised(regionDecoder.mCancel)) cancel();
}

// In a direction where the crop is empty or misses the image, the picture shows all that there is.
KorvoDngRect KorvoDngDecoder::defaultCropWithin(const KorvoDngRect& bounds) const {
    DefaultCrop crop = DefaultCrop::rounded({mDefaultCropOriginH, mDefaultCropOriginV},
                                            {mDefaultCropSizeH, mDefaultCropSizeV})
                           .clippedTo(bounds.width(), bounds.height());
    if (crop.width <= 0) crop = {0, crop.y, bounds.right, crop.height};
    if (crop.height <= 0) crop = {crop.x, 0, crop.width, bounds.bottom};
    return {crop.y, crop.x, crop.y + crop.height, crop.x + crop.width};
}

// A region sees the picture through the same crop at every sample size: the margin beyond it stays black.
KorvoDngRect KorvoDngDecoder::shownPartOfRegion(const decInfo& request) const {
    return regionOf(request) & defaultCropWithin(mActiveBounds);
}

bool KorvoDngDecoder::writePicture(uint8_t* out, decInfo* request) {
    const KorvoDngRect region = regionOf(*request);
    if (!region.isEmpty()) {
        request->width = region.width();
        request->height = region.height();
    }
    const RgbaPicture picture = {out, request->width, request->height};
    if (region.isEmpty()) {
        picture.drawCentred(*mFinalImage, defaultCropWithin(mFinalImage->bounds));
    } else {
        // The image starts where the region enters the crop.
        const KorvoDngRect shown = shownPartOfRegion(*request);
        const auto inset = [](int32_t shownStart, int32_t start) {
            return saturateToInt32(int64_t{shownStart} - start);
        };
        if (!shown.isEmpty() && mFinalImage)
            picture.draw(*mFinalImage, mFinalImage->bounds,
                         {inset(shown.top, region.top), inset(shown.left, region.left)});
    }
    if (request->nrCount >= 1 && !picture.bounds().isEmpty()) {
        const KorvoDngPoint size = picture.bounds().size();
        KorvoDngNoiseReduction(request->nrCount)
            .doNoiseReductionBiLateralFilter(cancelFlags(), out, out, size.h, size.v);
    }
    return !isCancelled();
}

bool KorvoDngDecoder::decode(uint8_t* out, decInfo* request) {
    RgbaPicture{out, request->width, request->height}.clear();
    return decode(request) && writePicture(out, request);
}

bool KorvoDngDecoder::decode_for_RD(uint8_t* out, decInfo* request) {
    RgbaPicture{out, request->width, request->height}.clear();
    return !isCancelled() && decode_for_RD(request) && writePicture(out, request);
}

bool KorvoDngDecoder::decode() {
    mOwnRequest = std::make_unique<decInfo>();
    return decode(mOwnRequest.get());
}

bool KorvoDngDecoder::decode(uint8_t* out, uint32_t width, uint32_t height) {
    if (!decode()) return false;
    RgbaPicture{out, width, height}.draw(*mFinalImage, mFinalImage->bounds, {0, 0});
    return true;
}

void KorvoDngDecoder::parsePreviewSize(uint32_t size[2]) {
    size[0] = size[1] = 0;
    if (!parseValidDng()) return;
    parseNegative();
    const int index = findIndex(kSubFilePreview);
    if (index == kNoIndex) return;
    // Callers size their pictures by the answer, so it names none that the decode would refuse.
    const KorvoDngIFD& preview = ifdAt(index);
    if (!isWithinPixelCap(preview.mImageWidth, preview.mImageLength)) return;
    if (!canBeRead(isStoredPreview(preview) ? preview : mainIfd(), *mStream)) return;
    size[0] = preview.mImageWidth;
    size[1] = preview.mImageLength;
}

std::unique_ptr<KorvoDngImage> KorvoDngDecoder::readPreviewImage() {
    const int index = findIndex(kSubFilePreview);
    return index == kNoIndex ? nullptr : readStoredImage(ifdAt(index), *mStream);
}

bool KorvoDngDecoder::decodePreview(decInfo* request) {
    mDecInfo = request;
    mPreferredSize = request->preferredSize;
    checkRawLayout();
    setRDArea(request);
    readStage1Image();
    return developStage1(request);
}

std::unique_ptr<KorvoDngImage> KorvoDngDecoder::decodePreviewImage(uint32_t width, uint32_t height) {
    if (!parseValidDng()) return nullptr;
    parseNegative();
    const int index = findIndex(kSubFilePreview);
    if (index == kNoIndex || width == 0 || height == 0) return nullptr;
    if (isStoredPreview(ifdAt(index))) return readPreviewImage();

    mOwnRequest = std::make_unique<decInfo>();
    mOwnRequest->preferredSize = std::max(width, height);
    mOwnRequest->previewWidth = width;
    mOwnRequest->previewHeight = height;
    // Only a mosaic can be scaled while it is developed, and not to every size.
    return decodePreview(mOwnRequest.get()) ? resized(std::move(mFinalImage), boundsOfSize(height, width))
                                            : nullptr;
}

bool KorvoDngDecoder::decodePreviewImage(uint8_t* out, uint32_t width, uint32_t height) {
    const std::unique_ptr<KorvoDngImage> image = decodePreviewImage(width, height);
    if (!image) return false;
    const RgbaPicture picture = {out, width, height};
    picture.clear();
    picture.draw(*image, image->bounds, {0, 0});
    return true;
}

}  // namespace korvo::dng
