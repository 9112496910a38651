// The decode sequence, and the steps of it that the other entries share.
#pragma once

#include "jpeg/decoder/setup/setup.h"

namespace korvo {

// Sets a decoder up on a stream that stands at the image, and produces the request.
KORVO_API DecodeResult DRAVJ_DecodeImage(DecInfo* info, StreamContext* stream, OutputInfo* request);
// The same, answering 1 or 0.
KORVO_API int DRAVJ_DecodeFrame(DecInfo* info, StreamContext* stream, void* output, int32_t width,
                                int32_t height);
// Does nothing, and answers 1.
KORVO_API int DRAVJ_DecodeUncompressThumbnail();

// The rotation that stands a picture of that EXIF orientation upright; 0 for the others, mirrored ones too.
uint32_t rotationForOrientation(uint32_t orientation);
// The option word with its rotation turned further by `rotation`.
uint32_t turnedFurther(uint32_t options, uint32_t rotation);

// With KORVO_OPTION_EXIF_ORIENTATION, adds the image's turn to the requested one and clears the flag, so
// that the handle is turned once however often it decodes. Moves the source.
void applyExifOrientation(DecInfo& info);

// Whether the handle asks for a rectangle of the picture: its regionFlag is set, and not only by building an
// index, which leaves the whole image as the region of the handle that owns it.
bool asksForRegion(const DecInfo& info);

// Sets the region of a handle aside for as long as it lives, when `whole` says that it asks for the whole
// picture. A handle whose region stays is not written, since the parts of a split read it meanwhile.
class WholePicture {
public:
    WholePicture(DecInfo& info, bool whole)
        : info_(whole && info.regionFlag ? &info : nullptr), regionFlag_(info.regionFlag) {
        if (info_) info_->regionFlag = 0;
    }
    WholePicture(const WholePicture&) = delete;
    WholePicture& operator=(const WholePicture&) = delete;
    ~WholePicture() {
        if (info_) info_->regionFlag = regionFlag_;
    }

private:
    DecInfo* info_;
    uint32_t regionFlag_;
};

// Gives the decoder its second decoder, if it needs one. False when that cannot be set up.
bool attachSecondDecoder(DecoderInfo& decoder, const OutputInfo& request);

}  // namespace korvo
