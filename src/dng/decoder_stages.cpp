// The phases of a decode, from the caller's request to the rendered image.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "dng/base/error.h"
#include "dng/base/rounding.h"
#include "dng/color/render.h"
#include "dng/crop.h"
#include "dng/decoder.h"
#include "dng/pipeline/linearization_info.h"
#include "dng/pipeline/mosaic_info.h"
#include "dng/pipeline/read_image.h"

namespace korvo::dng {
namespace {

// Carries a decode through images that each replace the one before: stored samples in stage 1,
// linear samples in stage 2, demosaiced colour in stage 3, then the rendered picture. Each of the
// three stages has its opcode list, run once that stage stands. The members hold the state, so the
// phases depend on their order: setRDArea must precede getRegionStage1Image, which cuts out the
// rectangle chosen there. The stage builders and the renderer return false on cancellation.
constexpr uint32_t kMinimumSize = 0;
constexpr double kCropFactor = 1;

// The distance after which both the colour pattern and the black pattern start again.
KorvoDngPoint patternPeriod(const KorvoDngIFD& ifd) {
    // Clamping turns a colour pattern size of 0 into 1, since the least common multiple with 0 is
    // 0 and no period. Two rows of colours over three of black levels give 6.
    const auto common = [](uint32_t cfa, uint32_t black) {
        return static_cast<int32_t>(std::lcm(std::clamp(cfa, 1U, kMaxCfaPattern), black));
    };
    return {common(ifd.mCFARepeatPatternRows, ifd.mBlackLevelRepeatRows),
            common(ifd.mCFARepeatPatternCols, ifd.mBlackLevelRepeatCols)};
}

// A staggered mosaic gives stage 3 twice the pixels in one direction, and the crop must follow.
void rescaleCrop(double& stageScale, KorvoDngUrational& size, KorvoDngUrational& origin,
                 KorvoDngUrational& scale) {
    if (stageScale <= 1) return;
    const uint32_t factor = roundToUint32(stageScale);
    // Size times scale stays the same: at a stage scale of 2, a size of 3000/1 with scale 1/1
    // becomes 6000/1 with 1/2. Dividing stageScale as well makes a second call change nothing.
    size.numerator *= factor;
    origin.numerator *= factor;
    scale.denominator *= factor;
    stageScale /= factor;
}

}  // namespace

CancelFlags KorvoDngDecoder::cancelFlags() { return {&mCancel, mDecInfo ? &mDecInfo->cancel : nullptr}; }

StageContext KorvoDngDecoder::stageContext() {
    return {cancelFlags(), mRegionArea, mActiveArea, mActiveBounds};
}

void KorvoDngDecoder::useUserBlackWhiteLevel(const decInfo* request) {
    if (request->useInfo != 1 || !isPatternSize(request->userBlackRepeatRows, request->userBlackRepeatCols))
        return;
    KorvoDngIFD& ifd = mainIfd();
    // The repeat counts stored here feed patternPeriod, so the caller's levels must be in place
    // before setRDArea picks the region.
    ifd.mBlackLevelRepeatRows = request->userBlackRepeatRows;
    ifd.mBlackLevelRepeatCols = request->userBlackRepeatCols;
    static_assert(sizeof ifd.mBlackLevel == sizeof request->userBlackLevel);
    std::memcpy(&ifd.mBlackLevel, request->userBlackLevel, sizeof ifd.mBlackLevel);
    std::ranges::copy(request->userWhiteLevel, ifd.mWhiteLevel.begin());
}

void KorvoDngDecoder::setRDArea(decInfo* request) {
    KorvoDngIFD& ifd = mainIfd();
    // Kept in image coordinates before the IFD's own copy is overwritten below;
    // getRegionStage1Image needs the corner to find its way back to the full raw image.
    mActiveArea = ifd.mActiveArea;
    mActiveBounds = boundsOfSize(mActiveArea.height(), mActiveArea.width());
    if (regionOf(*request).isEmpty()) return;

    const DefaultCrop crop = DefaultCrop::of(ifd);
    crop.storeIn(*request);
    // The caller counts from the crop's corner, the decoder from the active area's: a region at
    // column 10 with a crop.x of 8 moves to 18. The request is rewritten, so a second call would
    // move it again.
    const KorvoDngRect region = regionOf(*request).movedBy({crop.y, crop.x});
    setRegion(*request, region);
    mRegionArea = regionWithMargins(region, crop, mActiveBounds, patternPeriod(ifd));
    // Stage 1 will hold only that rectangle, and all of it is to be linearised.
    ifd.mActiveArea = boundsOfSize(mRegionArea.height(), mRegionArea.width());
}

void KorvoDngDecoder::readStage1Image() {
    const KorvoDngIFD& ifd = mainIfd();
    if (ifd.mCompression == kCompressionJpeg && !ifd.isBaselineJPEG()) {
        // Lossless JPEG is not read. Callers expect such a decode to end like a cancelled one.
        cancel();
        if (mDecInfo) raiseFlag(mDecInfo->cancel);
        // No image has been read at this point, and buildStage2Image dereferences mStage1Image
        // before it tests the flags, so the caller has to check for cancellation first.
        return;
    }
    mStage1Image = readStoredImage(ifd, *mStream);
    parseOpcodeLists();
}

void KorvoDngDecoder::parseOpcodeLists() {
    const auto parseList = [&](KorvoDngOpcodeList& list, uint32_t byteCount, uint64_t offset) {
        // An absent list is left as it stands, which works because applyOpcodeList empties a list
        // after use.
        if (byteCount != 0) list.parse(*mStream, byteCount, offset);
    };
    const KorvoDngIFD& ifd = mainIfd();
    parseList(mOpcodeList1, ifd.mOpcodeList1Count, ifd.mOpcodeList1Offset);
    parseList(mOpcodeList2, ifd.mOpcodeList2Count, ifd.mOpcodeList2Offset);
    parseList(mOpcodeList3, ifd.mOpcodeList3Count, ifd.mOpcodeList3Offset);
}

void KorvoDngDecoder::getRegionStage1Image(const decInfo* request) {
    if (regionOf(*request).isEmpty()) return;
    if (mStage1Image) mKeptRawImage = std::move(mStage1Image);
    // A region decode is given its source anew, which need not be the one that the raw image was read from.
    const KorvoDngIFD& ifd = mainIfd();
    if (!mKeptRawImage || mKeptRawImage->bounds != ifd.bounds() ||
        mKeptRawImage->planes != ifd.mSamplesPerPixel || mKeptRawImage->pixelType != ifd.getPixelType()) {
        ThrowBadFormat("KorvoDngDecoder::getRegionStage1Image");
    }
    // mRegionArea counts from the active area: a left edge of 100 in an area that starts at column
    // 16 is column 116 of the raw image. Copying leaves the kept image whole for the next region.
    mStage1Image = mKeptRawImage->copyOf(mRegionArea.movedBy(mActiveArea.corner()));
}

void KorvoDngDecoder::readTransparencyMask() {
    if (mMaskIndex != kNoIndex) mMaskImage = readStoredImage(ifdAt(mMaskIndex), *mStream);
}

void KorvoDngDecoder::applyOpcodeList(KorvoDngOpcodeList& list, KorvoDngImage& image) {
    list.doApply(stageContext(), image);
    list.clear();
}

KorvoDngLinearizationInfo& KorvoDngDecoder::needLinearizationInfo() {
    if (!mLinearizationInfo) mLinearizationInfo = std::make_unique<KorvoDngLinearizationInfo>();
    return *mLinearizationInfo;
}

bool KorvoDngDecoder::buildStage2Image() {
    applyOpcodeList(mOpcodeList1, *mStage1Image);
    needLinearizationInfo().postParse(*mStage1Image);
    if (isCancelled()) return false;
    doBuildStage2();
    if (isCancelled()) return false;
    mStage1Image.reset();
    mLinearizationInfo.reset();
    applyOpcodeList(mOpcodeList2, *mStage2Image);
    return true;
}

void KorvoDngDecoder::doBuildStage2() {
    // Floating-point and 32-bit samples go to float because 16 bits cannot hold them; other types
    // become 16-bit. The new image starts at 0, 0 whatever the active area's corner.
    const bool needsFloats = mStage1Image->pixelType == kTypeFloat || mStage1Image->pixelType == kTypeLong;
    const KorvoDngRect& area = mLinearizationInfo->mActiveArea;
    mStage2Image = makeDngImage(boundsOfSize(area.height(), area.width()), mStage1Image->planes,
                                needsFloats ? kTypeFloat : kTypeShort);
    mLinearizationInfo->doLinearize(stageContext(), *mStage1Image, *mStage2Image);
}

bool KorvoDngDecoder::buildStage3Image(int plane) {
    if (mMosaicInfo) mMosaicInfo->postParse(*this, *mStage2Image);
    if (isCancelled()) return false;
    doBuildStage3(plane, nullptr);
    if (isCancelled()) return false;
    mStage2Image.reset();
    mMosaicInfo.reset();

    // The gain maps and vignettes of list 3 must cover the smaller image.
    if (mStage3ScaleH < 1 || mStage3ScaleV < 1) mActiveBounds = mStage3Image->bounds;
    // These calls follow the test above because they can push a scale below 1: 1.5 rounds to a
    // factor of 2 and leaves 0.75.
    rescaleCrop(mStage3ScaleH, mDefaultCropSizeH, mDefaultCropOriginH, mDefaultScaleH);
    rescaleCrop(mStage3ScaleV, mDefaultCropSizeV, mDefaultCropOriginV, mDefaultScaleV);
    applyOpcodeList(mOpcodeList3, *mStage3Image);
    return true;
}

void KorvoDngDecoder::doBuildStage3(int plane, KorvoDngMatrix* scaleTransforms) {
    if (!mMosaicInfo || !mMosaicInfo->hasPattern()) {
        // The move empties mStage2Image, so this path must return before the scales below are
        // computed from it.
        mStage3Image = std::move(mStage2Image);
        return;
    }
    if (plane < 0 && mStage2Image->planes > 1) {
        doMergeStage3(scaleTransforms);
    } else {
        doInterpolateStage3(plane, scaleTransforms);
    }
    mStage3ScaleH = static_cast<double>(mStage3Image->bounds.width()) / mStage2Image->bounds.width();
    mStage3ScaleV = static_cast<double>(mStage3Image->bounds.height()) / mStage2Image->bounds.height();
}

void KorvoDngDecoder::doMergeStage3(KorvoDngMatrix* scaleTransforms) {
    doInterpolateStage3(0, scaleTransforms);
    // Baseline exposure counts in stops, so +1 gives a gain of 2 and -1 a gain of 0.5.
    mStage3Gain = std::exp2(mBaselineExposure.getReal64());
}

// Scaling while demosaicing averages blocks of at least 2 x 2 samples, so it at least halves the size.
KorvoDngPoint KorvoDngDecoder::chooseDownScale() const {
    const auto isReachable = [](uint32_t wanted, uint32_t full) { return wanted >= 1 && wanted <= full / 2; };
    if (!mDecInfo || !isReachable(mDecInfo->previewWidth, mStage2Image->bounds.width()) ||
        !isReachable(mDecInfo->previewHeight, mStage2Image->bounds.height())) {
        return kFullSize;
    }
    return mMosaicInfo->getDownScale(kMinimumSize, mPreferredSize, kCropFactor);
}

void KorvoDngDecoder::doInterpolateStage3(int plane, KorvoDngMatrix* scaleTransforms) {
    const KorvoDngPoint downScale = chooseDownScale();
    const KorvoDngPoint fullSize = mMosaicInfo->getDstSize(kFullSize);
    const KorvoDngRect bounds = downScale == kFullSize
                                    ? KorvoDngRect{0, 0, fullSize.v, fullSize.h}
                                    : boundsOfSize(mDecInfo->previewHeight, mDecInfo->previewWidth);
    mStage3Image = makeDngImage(bounds, mMosaicInfo->mColorPlanes, mStage2Image->pixelType);
    // A negative plane wraps to a huge number, -1 to 4294967295, fails the comparison below and so
    // selects plane 0.
    const auto wanted = static_cast<uint32_t>(plane);
    mMosaicInfo->interpolate(stageContext(), *mStage2Image, *mStage3Image, downScale,
                             wanted < mStage2Image->planes ? wanted : 0, scaleTransforms);
}

bool KorvoDngDecoder::rendering() {
    if (isCancelled()) return false;
    // Held in a local until the flags are tested, so a cancelled render leaves mFinalImage as it
    // was.
    std::unique_ptr<KorvoDngImage> image =
        KorvoDngRender(*this, mCameraProfile.get()).doRender(*mStage3Image, cancelFlags());
    if (isCancelled()) return false;
    mFinalImage = std::move(image);
    mStage3Image.reset();
    return true;
}

void KorvoDngDecoder::finalizeImageByRD(const decInfo* request) {
    if (regionOf(*request).isEmpty()) return;
    // An opcode may have trimmed the image, so it need not cover mRegionArea any more.
    const KorvoDngRect wanted = shownPartOfRegion(*request).movedBy({-mRegionArea.top, -mRegionArea.left});
    // Both rectangles now count from mRegionArea's corner: a left edge of 120 with
    // mRegionArea.left at 100 has become 20. Copying only the overlap cuts off the margins.
    const KorvoDngRect kept = wanted & mFinalImage->bounds;
    // A region with nothing of the crop inside shows nothing: its picture stays black.
    if (kept.isEmpty()) {
        mFinalImage.reset();
        return;
    }
    mFinalImage = mFinalImage->copyOf(kept);
}

}  // namespace korvo::dng
