// Opens a source, derives the negative from its directories, and answers the size queries.

#include "dng/decoder.h"

#include <algorithm>
#include <cstring>

#include "dng/base/error.h"
#include "dng/base/rounding.h"
#include "dng/color/camera_profile.h"
#include "dng/container/tag_parsers.h"
#include "dng/crop.h"
#include "dng/metadata/flat_records.h"
#include "dng/pipeline/linearization_info.h"
#include "dng/pipeline/mosaic_info.h"
#include "dng/pipeline/read_image.h"

namespace korvo::dng {
namespace {

constexpr uint32_t kLastTiffOrientation = 8;
constexpr uint32_t kMakerNoteIsSafe = 1;

// The repeats index arrays of a fixed size. A colour pattern may be absent; a black pattern may not.
void checkPatternSizes(const KorvoDngIFD& ifd) {
    // Absent means that both sides are 0. A pattern with a single side of 0 still goes through the
    // size check.
    const bool hasCfa = CheckCFA(ifd.mPhotometricInterpretation) &&
                        (ifd.mCFARepeatPatternRows != 0 || ifd.mCFARepeatPatternCols != 0);
    if (!isPatternSize(ifd.mBlackLevelRepeatRows, ifd.mBlackLevelRepeatCols) ||
        (hasCfa && !isPatternSize(ifd.mCFARepeatPatternRows, ifd.mCFARepeatPatternCols))) {
        ThrowBadFormat("KorvoDngDecoder::parse_negative");
    }
}

}  // namespace

KorvoDngDecoder::KorvoDngDecoder(const char* path) { setInputStream(path); }

KorvoDngDecoder::KorvoDngDecoder(const char* buffer, uint32_t length) {
    mStream = std::make_unique<KorvoDngStream>(buffer, length);
}

KorvoDngDecoder::KorvoDngDecoder(std::unique_ptr<KorvoDngStream> stream) { mStream = std::move(stream); }

// Defined here because the header only forward-declares some of the types held by unique_ptr, and
// deleting them needs the complete types.
KorvoDngDecoder::~KorvoDngDecoder() = default;

void KorvoDngDecoder::setInputStream(const char* path) {
    // A null path becomes an empty name, as std::string must not be built from null.
    mFileName = path ? path : "";
    setInputStream();
}

void KorvoDngDecoder::setInputStream() { mStream = std::make_unique<KorvoDngStream>(mFileName); }

// mKeptRawImage is left out of the lists below on purpose: borrowRawImage shares it with the
// decodes that follow.
void KorvoDngDecoder::finalizeRegionHandle() {
    // A file stays open, for each decode to read the file that the handle was made of.
    if (!mStream->file()) mStream.reset();
    mLinearizationInfo.reset();
    mMosaicInfo.reset();
    mCameraProfile.reset();
    // Assigning a new vector gives up the storage, where clear() would keep the capacity.
    for (auto* block : {&mOriginalRawFileData, &mPrivateData}) *block = std::vector<uint8_t>();
    for (auto* image : {&mStage1Image, &mStage2Image, &mStage3Image, &mFinalImage}) image->reset();
    for (auto* list : {&mOpcodeList1, &mOpcodeList2, &mOpcodeList3}) list->clear();
}

bool KorvoDngDecoder::parseValidDng() {
    if (!parse()) return false;
    postParse();
    return isValidDng();
}

void KorvoDngDecoder::parseNegative() {
    parse_negative();
    postParse_negative();
}

void KorvoDngDecoder::parse_negative() {
    KorvoDngStream stream = *mStream;
    const KorvoDngIFD& ifd = mainIfd();
    // Must come before the linearization and mosaic parsers below, which are handed these repeats.
    checkPatternSizes(ifd);

    // The orientation is taken from the first directory, which need not be the main one. A value
    // outside 1 to 8 leaves the base orientation as it was.
    if (const uint32_t value = mIfdList.front().mOrientation; value >= 1 && value <= kLastTiffOrientation) {
        KorvoDngOrientation orientation;
        orientation.setTIFF(value);
        mMetadata.setBaseOrientation(orientation);
    }
    takeTags(mShared, ifd);
    // With a single colour plane no profile is made, so mCameraProfile can be null after this.
    if (CheckColorImage(mColorChannels)) {
        mCameraProfile = std::make_unique<KorvoDngCameraProfile>();
        mCameraProfile->parse(stream, mShared.mCameraProfileInfo);
    }
    mOriginalRawFileData =
        stream.getBlock(mShared.mOriginalRawFileDataOffset, mShared.mOriginalRawFileDataCount);
    mPrivateData = stream.getBlock(mShared.mDNGPrivateDataOffset, mShared.mDNGPrivateDataCount);
    needLinearizationInfo().parse(stream, ifd);
    // mMosaicInfo likewise stays null for a linear raw image.
    if (CheckCFA(ifd.mPhotometricInterpretation)) {
        mMosaicInfo = std::make_unique<KorvoDngMosaicInfo>();
        mMosaicInfo->parse(ifd, mColorChannels);
    }
}

void KorvoDngDecoder::postParse_negative() {
    setDefaultOriginalSizes();
    // Any other value of the tag leaves the maker note out of the metadata.
    if (mShared.mMakerNoteSafety == kMakerNoteIsSafe) {
        mMetadata.MakerNote = mStream->getBlock(mShared.mMakerNoteOffset, mShared.mMakerNoteCount);
    }
    if (mShared.mIPTCLength != 0) {
        mMetadata.IPTCData = mStream->getBlock(mShared.mIPTCOffset, mShared.mIPTCLength);
        mMetadata.IPTCOffset = mShared.mIPTCOffset;
    }
    takeWhiteBalance(mShared);
}

// A file that does not describe an original is its own.
void KorvoDngDecoder::setDefaultOriginalSizes() {
    // Computed only if both sides are 0; one side that is set keeps the pair as the file gave it.
    // A crop 4000 wide with a scale of 0.5 gives 2000.
    if (KorvoDngPoint& size = mShared.mOriginalDefaultFinalSize; size.v == 0 && size.h == 0) {
        size.v = roundToInt32(mDefaultCropSizeV.getReal64() * mDefaultScaleV.getReal64());
        size.h = roundToInt32(mDefaultCropSizeH.getReal64() * mDefaultScaleH.getReal64());
    }
    // Here one unset side is enough to replace both, so the stored pair never mixes two sources.
    if (auto& size = mShared.mOriginalDefaultCropSize; !size.h.isSet() || !size.v.isSet()) {
        size = {mDefaultCropSizeH, mDefaultCropSizeV};
    }
}

// What the pixel work relies on, over and above what a metadata query does.
void KorvoDngDecoder::checkRawLayout() {
    const KorvoDngIFD& ifd = mainIfd();
    // Repeated from parse_negative because a decode calls this function before it parses the
    // negative.
    checkPatternSizes(ifd);
    if (ifd.mSamplesPerPixel < 1 || ifd.mSamplesPerPixel > kMaxSamplesPerPixel) {
        ThrowBadFormat("KorvoDngDecoder::checkRawLayout 1");
    }
    // The intersection equals the active area only if the area lies wholly inside the image. An
    // area that ends at column 4001 of an image 4000 wide is cut to 4000, differs, and is refused.
    if (ifd.mActiveArea.isEmpty() || (ifd.mActiveArea & ifd.bounds()) != ifd.mActiveArea) {
        ThrowBadFormat("KorvoDngDecoder::checkRawLayout 2");
    }
}

// For a source that is not a DNG, `info` is left untouched. The fields are filled only after
// locateTiles has accepted the raw image, so an exception from there leaves them untouched too.
bool KorvoDngDecoder::parseSize(decInfo* info) {
    if (!parseValidDng()) return false;
    parseNegative();
    const KorvoDngIFD& ifd = mainIfd();
    // Callers size their pictures by the answer, so it names none that reading the raw image would refuse:
    // beyond the pixel cap, or more than its bytes could hold.
    locateTiles(ifd, *mStream, ifd.mSamplesPerPixel);
    info->width = ifd.mImageWidth;
    info->height = ifd.mImageLength;
    DefaultCrop::of(ifd).clippedTo(info->width, info->height).storeIn(*info);
    info->samplesPerPixel = ifd.mSamplesPerPixel;
    info->fileBlackRepeatRows = ifd.mBlackLevelRepeatRows;
    info->fileBlackRepeatCols = ifd.mBlackLevelRepeatCols;
    // The copy below moves raw bytes, so both arrays must have the same size and layout. The
    // assertion covers only the size.
    static_assert(sizeof info->fileBlackLevel == sizeof ifd.mBlackLevel);
    std::memcpy(info->fileBlackLevel, &ifd.mBlackLevel, sizeof info->fileBlackLevel);
    // The length comes from the source, so the array in decInfo must have room for every white
    // level of the directory.
    std::ranges::copy(ifd.mWhiteLevel, info->fileWhiteLevel);
    return true;
}

bool KorvoDngDecoder::parseSize(uint32_t size[2]) {
    // Starts zeroed, so that a source that is not a DNG reports 0 x 0.
    decInfo info{};
    const bool isDng = parseSize(&info);
    size[0] = info.width;
    size[1] = info.height;
    return isDng;
}

bool KorvoDngDecoder::parseSize_for_RD(decInfo* info) {
    if (!parseSize(info)) return false;
    copyText(info->make, mExif.Make);
    // Has to pass before the samples are read, because parseSize does not check the active area.
    // If it throws, `info` has already been filled in.
    checkRawLayout();
    mKeptRawImage = readStoredImage(mainIfd(), *mStream);
    return true;
}

// Needs a parsed source, since it looks up the main directory. The lists are searched in stage
// order and the first warp found ends the search.
bool KorvoDngDecoder::haveWarpOpcode() {
    const auto holdsWarp = [&](KorvoDngOpcodeList& list, uint32_t byteCount, uint64_t offset) {
        // An empty list is skipped without touching the stream, so its offset does not matter.
        return byteCount != 0 && list.haveWarpOpcode(*mStream, byteCount, offset);
    };
    const KorvoDngIFD& ifd = mainIfd();
    if (holdsWarp(mOpcodeList1, ifd.mOpcodeList1Count, ifd.mOpcodeList1Offset) ||
        holdsWarp(mOpcodeList2, ifd.mOpcodeList2Count, ifd.mOpcodeList2Offset) ||
        holdsWarp(mOpcodeList3, ifd.mOpcodeList3Count, ifd.mOpcodeList3Offset)) {
        ThrowRDhasWarpOpcode();
    }
    return false;
}

}  // namespace korvo::dng
