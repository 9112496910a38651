// Decoding in two calls, between which the handle keeps the decoder with its header parsed.
#include "foundation/dec_info.h"
#include "foundation/error.h"
#include "foundation/log.h"
#include "jpeg/decoder/drivers/decode.h"
#include "jpeg/decoder/drivers/open_pass.h"
#include "jpeg/decoder/drivers/row_drivers.h"
#include "jpeg/decoder/drivers/scan_list.h"
#include "jpeg/decoder/setup/output_geometry.h"

namespace korvo {
namespace {

constexpr int kSmallestSideForFastModes = 1024;
constexpr char kSecondPhase[] = "ZIRUDEROR_SkiaDecodeJPEG";
constexpr ScanListPoints kScanListPoints{kSecondPhase, 1129, 1252, 1252};

// The output's size as the caller allocates it: the reduced image, turned as the options ask.
Size publishedSize(const DecInfo& info, const DecoderInfo& decoder, int sampleSize) {
    const Size reduced{std::max(1, divideToNearest(decoder.imageWidth, sampleSize)),
                       std::max(1, divideToNearest(decoder.imageHeight, sampleSize))};
    return turned(reduced, rotationFor(decoder.pixelFormat, info.options));
}

// Half a picture is worth showing; the rows that the data no longer reaches come out flat.
bool decodeSingleScan(DecoderInfo& decoder) {
    decoder.settlesForHalf = true;
    if (decoder.secondDecoder) decoder.secondDecoder->settlesForHalf = true;
    return driveRows(decoder, chooseRowDriver(decoder)) != kRowFailed;
}

bool decodeAllScans(DecoderInfo& decoder) {
    if (!listAllScans(decoder, kScanListPoints)) return false;
    if (driveRows(decoder, chooseRowDriver(decoder)) != kRowFailed) return true;
    setError(KORVO_ERROR_DECODE_FAILED);
    return failAt(kSecondPhase, decoder.scaleIndex == kFullScale ? 1293 : 1271, false);
}

bool finishDecode(DecInfo& info, DecoderInfo& decoder, uint8_t* output, int sampleSize) {
    // The caller allocated what the first phase published, in the format that the handle had then; another
    // sample size, turn or format would write past that memory.
    const Size published{static_cast<int>(decoder.outputWidth), static_cast<int>(decoder.outputHeight)};
    if (publishedSize(info, decoder, sampleSize) != published || info.outputFormat != decoder.pixelFormat)
        return failAt(kSecondPhase, __LINE__, false);
    if (std::min(decoder.imageWidth, decoder.imageHeight) < kSmallestSideForFastModes) {
        info.decodeMode = decoder.decodeMode = kModeExact;
    }
    OutputInfo request{
        .output = output, .requestedWidth = published.width, .requestedHeight = published.height};
    if (!DRAVJ_PostInitialize(&info, &request, &decoder) || !attachSecondDecoder(decoder, request))
        return false;
    return needsScanList(decoder) ? decodeAllScans(decoder) : decodeSingleScan(decoder);
}

}  // namespace
}  // namespace korvo

using namespace korvo;

int ZIRUDEROR_SkiaInitializeJPEG(DecInfo* info, int32_t sampleSize) {
    const DecInfoInUse use(info);
    if (!use || !info->source || sampleSize < 1) return 0;
    setError(KORVO_ERROR_NONE);
    std::unique_ptr<Pass> pass = openPass(*info, __func__, 840, 850);
    if (!pass) return 0;
    DecoderPtr decoder(DRAVJ_PreInitialize(info, &pass->stream()));
    if (!decoder) return failWith(KORVO_ERROR_DECODE_FAILED, failAt(__func__, 850, 0));

    // Until the second phase, the decoder's output size is the one published here.
    const Size size = publishedSize(*info, *decoder, sampleSize);
    info->imageWidth = decoder->imageWidth;
    info->imageHeight = decoder->imageHeight;
    info->outputWidth = decoder->outputWidth = size.width;
    info->outputHeight = decoder->outputHeight = size.height;
    decoder->ownedPass = std::move(pass);
    DRAVJ_DestroyJpegInfo(info);
    info->keptDecoder = decoder.release();
    return 1;
}

int ZIRUDEROR_SkiaDecodeJPEG(DecInfo* info, void* output, int32_t sampleSize) {
    const DecInfoInUse use(info);
    if (!use || !output || sampleSize < 1 || !info->keptDecoder) return 0;
    // The kept decoder may be a parent's, or a region index, which has been through its set-up.
    if (info->keptDecoder->owner != info || info->keptDecoder->rowBuffer) return 0;
    // The second phase decodes the whole picture that the first published, not a region left on the handle,
    // as building an index leaves one.
    const WholePicture whole(*info, true);
    const DecoderPtr decoder(std::exchange(info->keptDecoder, nullptr));
    if (finishDecode(*info, *decoder, static_cast<uint8_t*>(output), sampleSize)) return 1;
    return loadStatus(*info) != 0 ? KORVO_STATUS_CANCELLED : 0;
}
