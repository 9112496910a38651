/*
 * Runs a decode from the public entry down to the row drivers. ZIRUDEROR_DecodeJPEG() checks the
 * handle, builds the region index if asked, settles the rotation and opens a pass;
 * DRAVJ_DecodeImage() then obtains a decoder, attaches a second one where needed, and picks the
 * sequential or progressive path. The order matters, since the handle's region flag and options
 * decide whether the kept decoder or a fresh one is used.
 */
#include "jpeg/decoder/drivers/decode.h"

#include <korvo/exif.h>

#include "foundation/dec_info.h"
#include "foundation/error.h"
#include "foundation/log.h"
#include "jpeg/decoder/drivers/child_handles.h"
#include "jpeg/decoder/drivers/open_pass.h"
#include "jpeg/decoder/drivers/parallel_calls.h"
#include "jpeg/decoder/drivers/region_index.h"
#include "jpeg/decoder/drivers/row_drivers.h"
#include "jpeg/decoder/drivers/scan_list.h"

namespace korvo {
namespace {

constexpr ScanListPoints kScanListPoints{"DRAVJ_DecodeImage", 6153, 6328, 6352, 6383, 6399};

// The index serves rectangles alone: a whole picture comes out as it does without one. A part of a split asks
// for what the handle that it splits asks for.
bool usesKeptDecoder(const DecInfo& info) {
    // Climbs from a split part to the handle that was split, because a part has a rectangle even
    // when the whole picture was asked for.
    const DecInfo* asking = &info;
    while (asking->splitPart && asking->parent) asking = asking->parent;
    return info.keptDecoder && (info.options & KORVO_OPTION_KEEP_DECODER) && asksForRegion(*asking);
}

DecoderPtr obtainDecoder(DecInfo& info, StreamContext& stream, OutputInfo& request) {
    if (usesKeptDecoder(info)) return DecoderPtr(DRAVJ_GetJpegRegionInfo(&info, &stream, &request));
    DecoderPtr decoder(DRAVJ_Initialize(&info, &stream, &request));
    if (!decoder) {
        setError(KORVO_ERROR_DECODE_FAILED);
        logFailure("DRAVJ_DecodeImage", 5723);
    }
    return decoder;
}

// Two scans must make up the frame without overlap. With three components, Y in the first scan and
// Cb with Cr in the second pass, as 1 + 2 = 3; a second scan of Cb alone is refused.
bool coverEachComponentOnce(const DecoderInfo& first, const DecoderInfo& second) {
    const auto scanned = std::span(second.scanComponents, second.compsInScan);
    const auto inFirstScan = [&](const ComponentInfo* component) {
        return component->index == first.scanCompIndex;
    };
    return first.compsInScan + second.compsInScan == first.numComponents &&
           std::none_of(scanned.begin(), scanned.end(), inFirstScan);
}

// The tests run from the narrowest case to the general one, so their order decides which driver
// gets a decode that fits several. A region index in play or restart intervals rule out the first
// two.
RowResult decodeSequential(DecInfo& info, OutputInfo& request, DecoderInfo& decoder) {
    const uint32_t rowLimit = decoder.imageHeight;
    const bool plainData = decoder.regionMode == RegionMode::None && decoder.restartInterval == 0;
    // 3/8 passes the scale index test as well, so it is excluded by its numerator and goes on to
    // the choices below.
    if (plainData && decoder.scaleIndex >= kEighthScale && decoder.scaleNumerator != kThreeEighths) {
        return DRAVJ_Decode_Dualcore_8to1_NoWait(&info, &request, &decoder, rowLimit, decoder.scaleIndex);
    }
    if (plainData && info.regionFlag && info.regionY != 0) {
        return DRAVJ_Decode_Dualcore_Nto1(&info, &request, &decoder, rowLimit, decoder.scaleIndex);
    }
    if (decoder.scaleIndex == kFullScale)
        return DRAVJ_Decode_Dualcore_1to1(&info, &request, &decoder, rowLimit, 0);
    return DRAVJ_Decode_Dualcore_Nowait(&info, &request, &decoder, rowLimit, decoder.scaleIndex);
}

RowResult decodeProgressive(DecoderInfo& decoder) {
    // The list has to be complete before a driver is chosen; failing to build it ends the decode.
    if (needsScanList(decoder) && !listAllScans(decoder, kScanListPoints)) return kRowFailed;
    return driveRows(decoder, chooseRowDriver(decoder));
}

}  // namespace

DecodeResult DRAVJ_DecodeImage(DecInfo* info, StreamContext* stream, OutputInfo* request) {
    if (!request->output) return kDecodeFailed;
    const DecoderPtr decoder = obtainDecoder(*info, *stream, *request);
    if (!decoder || !attachSecondDecoder(*decoder, *request)) return kDecodeFailed;
    const RowResult result =
        decoder->isProgressive() ? decodeProgressive(*decoder) : decodeSequential(*info, *request, *decoder);
    // Only kRowFailed fails the decode. Damaged data, reported as kRowDamaged, still counts as a
    // picture.
    return result == kRowFailed ? kDecodeFailed : kDecodeOk;
}

int DRAVJ_DecodeFrame(DecInfo* info, StreamContext* stream, void* output, int32_t width, int32_t height) {
    OutputInfo request{
        .output = static_cast<uint8_t*>(output), .requestedWidth = width, .requestedHeight = height};
    return DRAVJ_DecodeImage(info, stream, &request) == kDecodeOk ? 1 : failAt(__func__, 5343, 0);
}

int DRAVJ_DecodeUncompressThumbnail() { return 1; }

uint32_t rotationForOrientation(uint32_t orientation) {
    switch (orientation) {
        case KORVO_ORIENTATION_ROTATE_180: return KORVO_OPTION_ROTATE_180;
        case KORVO_ORIENTATION_ROTATE_90: return KORVO_OPTION_ROTATE_90;
        case KORVO_ORIENTATION_ROTATE_270: return KORVO_OPTION_ROTATE_270;
        default: return 0;
    }
}

uint32_t turnedFurther(uint32_t options, uint32_t rotation) {
    // Quarter turns add, a full turn being none.
    const uint32_t sum = (options + rotation) & KORVO_OPTION_ROTATE_MASK;
    // The mask drops the carry, so it cannot reach the other options: 270 degrees plus 180 leaves
    // 90.
    return (options & ~uint32_t{KORVO_OPTION_ROTATE_MASK}) | sum;
}

void applyExifOrientation(DecInfo& info) {
    if (!(info.options & KORVO_OPTION_EXIF_ORIENTATION)) return;
    // Settled once for the handle: the rotation bits then hold both turns, and a later decode, or a handle
    // made from this one, turns no further.
    info.options &= ~KORVO_OPTION_EXIF_ORIENTATION;
    // Without readable EXIF data the flag stays cleared and the requested rotation stands.
    const Owned<ExifInfo, DRAVJ_DestroyExifInfo> exif(DRAVJ_CreatExifInfo(&info));
    if (exif) info.options = turnedFurther(info.options, rotationForOrientation(exif->orientation));
}

bool asksForRegion(const DecInfo& info) {
    if (!info.regionFlag) return false;
    // Without an index cell, or on a child, the flag can only mean a real rectangle. A handle that
    // has its own cell needs the comparison below.
    if (!info.regionMapCell || info.parent) return true;
    // The index knows the image's size, which a decode that failed may have left unknown in the handle.
    const DecoderInfo* index = info.keptDecoder;
    const Size image = index ? Size{index->imageWidth, index->imageHeight}
                             : Size{static_cast<int>(info.imageWidth), static_cast<int>(info.imageHeight)};
    // For a 4000 x 3000 image, a stored region of 0, 0, 4000, 3000 is the whole picture, while 0,
    // 0, 2000, 3000 is a request.
    return storedRegion(info) != Rect::at(0, 0, image);
}

bool attachSecondDecoder(DecoderInfo& decoder, const OutputInfo& request) {
    if (!needsSecondDecoder(decoder)) return true;
    DecInfo& owner = *decoder.owner;
    // The second decoder reads the source from the image's start again, which callbacks without a
    // rewind cannot offer.
    if (owner.source->type == KORVO_SOURCE_CALLBACKS && !owner.source->rewind) return false;

    // The rectangle is left empty here; the window and first row are copied from the first decoder
    // below.
    DecInfoPtr child = makeChild(owner, {}, owner.sampleSize);
    if (!child) return false;
    child->secondDecoder = 1;
    child->decodeMode = decoder.decodeMode;
    std::unique_ptr<Pass> pass = openPass(*child, "DRAVJ_DecodeImage", __LINE__, __LINE__);
    if (!pass) return false;
    OutputInfo sameRequest = request;
    DecoderPtr second(DRAVJ_Initialize(child.get(), &pass->stream(), &sameRequest));
    // On an early return the locals are destroyed in reverse order, so the second decoder goes
    // before the pass and the child it was set up on.
    if (!second || !second->hasShapeOf(decoder) || !coverEachComponentOnce(decoder, *second)) return false;

    second->sourceWindow = decoder.sourceWindow;
    second->firstIMcuRow = decoder.firstIMcuRow;
    // From here the second decoder owns its pass, and the first decoder owns both the child handle
    // and the second decoder.
    second->ownedPass = std::move(pass);
    decoder.secondDecInfo = std::move(child);
    decoder.secondDecoder = std::move(second);
    return true;
}

}  // namespace korvo

using namespace korvo;

int ZIRUDEROR_DecodeJPEG(DecInfo* info, void* output, int32_t width, int32_t height) {
    setError(KORVO_ERROR_NONE);
    const DecInfoInUse use(info);
    if (!use || !output || width < 1 || height < 1 || !info->source) return 0;
    info->decodeStarted = KORVO_AUTOSAVE_ON;
    // An image that cannot be indexed, such as one sampled by 4, still decodes: the option only keeps a
    // decoder for the regions that may follow.
    if ((info->options & KORVO_OPTION_KEEP_DECODER) && !info->regionMapCell &&
        !DRAVJ_CreateRegionMap(info, output)) {
        // Cancelling ends the call. After any other failure the error is cleared, so that a decode
        // that then succeeds does not report it.
        if (isCancelled(*info)) return 0;
        setError(KORVO_ERROR_NONE);
    }

    applyExifOrientation(*info);
    // The question is put while the flag is still set. For a whole picture the flag then reads 0,
    // which also makes usesKeptDecoder() false below, and it comes back on every return.
    const WholePicture whole(*info, !asksForRegion(*info));
    const std::unique_ptr<Pass> pass = openPass(*info, __func__, 3995, 4002);
    if (!pass) return 0;
    if (!usesKeptDecoder(*info)) {
        if (!pass->cursor().seek(info->jpegOffset)) return failAt(__func__, 4206, 0);
        info->decodeMode = 0;
        // Zero stands for a size not yet known. A decode that fails early leaves it so, which is
        // why asksForRegion() prefers the index's size.
        info->imageWidth = info->imageHeight = 0;
    }
    return DRAVJ_DecodeFrame(info, &pass->stream(), output, width, height);
}
