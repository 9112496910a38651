// The object behind every DNG operation: one source, and everything derived from it.
#pragma once

#include <korvo/dng.h>
#include <korvo/dng_metadata.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dng/base/cancel.h"
#include "dng/base/geometry.h"
#include "dng/container/container.h"
#include "dng/container/negative.h"
#include "dng/metadata/metadata.h"
#include "dng/opcodes/opcode_list.h"
#include "dng/pipeline/image.h"
#include "dng/pipeline/stage_context.h"

namespace korvo::dng {

class KorvoDngLinearizationInfo;
struct KorvoDngMosaicInfo;

// A decoder serves one operation, because each of them parses the source and a decode uses up what was
// parsed. Operations give false for a source that is not a DNG and for a cancelled decode; everything else
// that can go wrong is a KorvoDngException.
//
// A decode turns the raw samples (stage 1) into linear samples (stage 2), into an image with all colours at
// every pixel (stage 3), and into 8-bit sRGB. An opcode list runs on each of the three stages.
class KorvoDngDecoder : public KorvoDngContainer, public KorvoDngNegative {
public:
    explicit KorvoDngDecoder(const char* path);
    // The buffer stays the caller's, and must be valid whenever an operation runs.
    KorvoDngDecoder(const char* buffer, uint32_t length);
    explicit KorvoDngDecoder(std::unique_ptr<KorvoDngStream> stream);
    ~KorvoDngDecoder();

    KorvoDngDecoder(const KorvoDngDecoder&) = delete;
    KorvoDngDecoder& operator=(const KorvoDngDecoder&) = delete;

    // Each makes a file the source, in place of the one before.
    void setFileName(const char* path) { setInputStream(path); }
    void setInputStream(const char* path);
    void setInputStream();

    // ---- The negative and the size queries (decoder.cpp) ----

    // These two need a main IFD.
    void parse_negative();
    void postParse_negative();
    void setDefaultOriginalSizes();

    // The raw image's width and height, or 0 x 0.
    bool parseSize(uint32_t size[2]);
    // Fills in the raw image's size, its levels, and the default crop clipped to it. Raises the bad-format
    // error for a raw image that could not be read.
    bool parseSize(decInfo* info);
    // Also fills in the make, and reads the raw image for region decodes to come.
    bool parseSize_for_RD(decInfo* info);
    // Raises the warp error if the file has such an opcode, which needs the whole image; else gives false.
    bool haveWarpOpcode();
    // Releases everything that a region decoder does not need to keep.
    void finalizeRegionHandle();

    // ---- Metadata (decoder_metadata.cpp) ----

    // The file's EXIF goes to `exif2`; `exif` gets that of the negative, which has only defaults.
    bool parseMetadata(CPKorvoDngMetadata* metadata, CPKorvoDngExif* exif, CPKorvoDngExif* exif2);
    // Fills only the size, the crop and the make in `exif2`.
    bool parseMetadata_FAST(CPKorvoDngMetadata* metadata, CPKorvoDngExif* exif, CPKorvoDngExif* exif2);
    // These two take any TIFF file. The second gives false for one without an XMP packet.
    bool parseExifInfo(CPKorvoDngExif* exif);
    bool parseXMPInfo(long long* xmpOffset, int* xmpSize, CPKorvoDngExif* exif);

    // ---- Decodes (decoder_decode.cpp) ----

    // Develops the whole image or the request's region into mFinalImage.
    bool decode(decInfo* request);
    // The same for a region of the raw image that `borrowRawImage` has supplied.
    bool decode_for_RD(decInfo* request);
    // Draws the developed image on `out`, which is cleared RGBA8888 of the request's or the region's size.
    bool writePicture(uint8_t* out, decInfo* request);
    // Each clears `out`, develops and draws.
    bool decode(uint8_t* out, decInfo* request);
    bool decode_for_RD(uint8_t* out, decInfo* request);
    // The whole active area, without a request. The second form draws its top-left corner.
    bool decode();
    bool decode(uint8_t* out, uint32_t width, uint32_t height);

    // Takes over the raw image of an open region decoder, and whether that has been cancelled.
    void borrowRawImage(KorvoDngDecoder& regionDecoder);
    void cancel() { raiseFlag(mCancel); }
    bool isCancelled() { return cancelFlags().isSet(); }

    // Previews. One that is not JPEG data is not read: the raw image is developed at width x height instead.
    void parsePreviewSize(uint32_t size[2]);
    std::unique_ptr<KorvoDngImage> readPreviewImage();
    std::unique_ptr<KorvoDngImage> decodePreviewImage(uint32_t width, uint32_t height);
    // Leaves `out` untouched when it gives false.
    bool decodePreviewImage(uint8_t* out, uint32_t width, uint32_t height);
    bool decodePreview(decInfo* request);

    // ---- The phases of a decode, in order (decoder_stages.cpp) ----

    void useUserBlackWhiteLevel(const decInfo* request);
    void setRDArea(decInfo* request);
    void readStage1Image();
    // Digests are kept with the other tags, but a decode does not depend on them.
    static void validateRawImageDigest() {}
    void getRegionStage1Image(const decInfo* request);
    void readTransparencyMask();
    bool buildStage2Image();
    void doBuildStage2();
    // A negative `plane` asks for the planes of a mosaic image to be merged.
    bool buildStage3Image(int plane);
    void doBuildStage3(int plane, KorvoDngMatrix* scaleTransforms);
    void doMergeStage3(KorvoDngMatrix* scaleTransforms);
    void doInterpolateStage3(int plane, KorvoDngMatrix* scaleTransforms);
    bool rendering();
    void finalizeImageByRD(const decInfo* request);

    void applyOpcodeList(KorvoDngOpcodeList& list, KorvoDngImage& image);
    KorvoDngLinearizationInfo& needLinearizationInfo();

private:
    bool parseValidDng();
    void parseNegative();
    void checkRawLayout();
    void parseOpcodeLists();
    bool beginDecode(decInfo* request);
    bool developStage1(const decInfo* request);
    KorvoDngPoint chooseDownScale() const;
    // The default crop as the whole picture shows it, in an image of `bounds` at the origin.
    KorvoDngRect defaultCropWithin(const KorvoDngRect& bounds) const;
    // The part of the request's region that lies in the whole picture, in the active area's coordinates.
    KorvoDngRect shownPartOfRegion(const decInfo& request) const;
    CancelFlags cancelFlags();
    StageContext stageContext();

    std::string mFileName;

    // The decode in progress.
    decInfo* mDecInfo = nullptr;
    std::unique_ptr<decInfo> mOwnRequest;  // for the operations that are not given one
    int32_t mCancel = 0;
    uint32_t mPreferredSize = 0;  // the longer side wanted; 0 for full size

    // What the negative holds besides plain values.
    KorvoDngMetadata mMetadata;
    std::unique_ptr<KorvoDngLinearizationInfo> mLinearizationInfo;
    std::unique_ptr<KorvoDngMosaicInfo> mMosaicInfo;
    std::unique_ptr<KorvoDngCameraProfile> mCameraProfile;
    std::vector<uint8_t> mOriginalRawFileData;
    std::vector<uint8_t> mPrivateData;
    KorvoDngOpcodeList mOpcodeList1{kStageRaw};
    KorvoDngOpcodeList mOpcodeList2{kStageLinear};
    KorvoDngOpcodeList mOpcodeList3{kStageDemosaiced};

    // Each stage is released once the next exists. A region decoder shares its raw image with its decodes.
    std::shared_ptr<const KorvoDngImage> mKeptRawImage;
    std::unique_ptr<KorvoDngImage> mStage1Image;
    std::unique_ptr<KorvoDngImage> mStage2Image;
    std::unique_ptr<KorvoDngImage> mStage3Image;
    std::unique_ptr<KorvoDngImage> mFinalImage;
    std::unique_ptr<KorvoDngImage> mMaskImage;
    double mStage3ScaleH = 1;  // the size of stage 3 over that of stage 2
    double mStage3ScaleV = 1;

    KorvoDngRect mActiveArea{};    // in the raw image
    KorvoDngRect mActiveBounds{};  // the same rectangle at the origin
    KorvoDngRect mRegionArea{};    // the region and its margins within mActiveBounds; empty for all of it
};

}  // namespace korvo::dng
