// Setting a strip decode up, asking where it stands, and ending it.
#include "jpeg/decoder/strips/preparation.h"

#include "foundation/dec_info.h"
#include "foundation/error.h"
#include "foundation/input_source.h"
#include "foundation/log.h"
#include "jpeg/decoder/drivers/decode.h"
#include "jpeg/decoder/header/file_header.h"
#include "jpeg/decoder/parallel/midpoint.h"
#include "jpeg/decoder/setup/output_planes.h"
#include "jpeg/decoder/strips/strip_decoder.h"

namespace korvo {
namespace {

constexpr int kMaxStripSampling = 3;

constexpr char kNoMemory[] = "ZIRUDEROR_DecodeJPEG : malloc Fail";
constexpr char kSeekFailed[] = "ZIRUDEROR_DecodeJPEG : seek Fail";

int fail(const char* message) {
    KORVO_LOG_INFO(kTagJpeg, "%s", message);
    return 0;
}

// A decoder with the state that strips need, from a stream that stands at the image.
DecoderPtr newStripDecoder(DecInfo& info, StreamContext& stream, OutputInfo& request) {
    // The decoder may become the region index, whose readers skip coefficients at any scale.
    const uint32_t options = std::exchange(info.options, info.options | KORVO_OPTION_SKIP_TABLES);
    DecoderPtr decoder(DRAVJ_Initialize(&info, &stream, &request));
    info.options = options;
    if (!decoder) return nullptr;
    // A second decoder opens the main image, whose blocks need not even fit the rows of a thumbnail.
    if (decoder->decodeMode == kModeThumbnail && needsSecondDecoder(*decoder)) return nullptr;
    if (!attachSecondDecoder(*decoder, request)) return nullptr;
    decoder->strips = decoder->memory.makeCopy(StripState{.picture = decoder->window, .carryTop = kNoCarry});
    return decoder->strips ? std::move(decoder) : nullptr;
}

bool startAt(DecInfo& info, StreamContext& stream, const OutputInfo& request) {
    return DRAVJ_JPEGDecIterInit(&info, &stream, request.output, request.requestedWidth,
                                 request.requestedHeight);
}

bool isUsable(const ThumbnailInfo& thumbnail, const DecInfo& info) {
    const bool jpeg = thumbnail.kind == kThumbnailJpeg || thumbnail.kind == kThumbnailResourceJpeg;
    return thumbnail.present && jpeg && thumbnail.dataOffset != 0 &&
           int64_t{thumbnail.dataOffset} + thumbnail.dataLength < info.source->size;
}

enum class Thumbnail { Started, Unusable, Failed };

Thumbnail startAtThumbnail(DecInfo& info, StreamContext& stream, const OutputInfo& request) {
    FileHeaderInfo header{};
    if (DRAVJ_ParseFileHeader(&stream, kModeHeader, &header) != kDecodeOk) return Thumbnail::Failed;
    const ThumbnailInfo& thumbnail = header.thumb;
    if (!isUsable(thumbnail, info) || info.regionFlag) return Thumbnail::Unusable;
    if (!Cursor(stream).seek(static_cast<int32_t>(thumbnail.dataOffset))) return Thumbnail::Failed;

    // With a sample size, the thumbnail stands in for the reduced image, and is enlarged to its size.
    const bool sampled = info.sampleSize != 0;
    info.imageWidth = sampled ? info.imageWidth / info.sampleSize : thumbnail.thumbWidth;
    info.imageHeight = sampled ? info.imageHeight / info.sampleSize : thumbnail.thumbHeight;
    info.sampleSize = sampled ? 1 : 0;
    info.decodeMode = kModeThumbnail;
    return startAt(info, stream, request) ? Thumbnail::Started : Thumbnail::Unusable;
}

int start(DecInfo& info, StreamContext& stream, const OutputInfo& request) {
    applyExifOrientation(info);
    if ((info.options & KORVO_OPTION_STRIP_MASK) == KORVO_OPTION_STRIP_THUMBNAIL) {
        if (!Cursor(stream).seek(info.jpegOffset)) return fail(kSeekFailed);
        const Thumbnail outcome = startAtThumbnail(info, stream, request);
        if (outcome != Thumbnail::Unusable) return outcome == Thumbnail::Started;
    }
    if (!Cursor(stream).seek(info.jpegOffset)) return fail(kSeekFailed);
    info.decodeMode = kModeExact;
    info.imageWidth = info.imageHeight = 0;
    return startAt(info, stream, request) ? 1 : fail("ZIRUDEROR_DecodeJPEG : decode Fail");
}

// The first row of the picture that needs nothing from above the decoder's present position.
int firstWholeRow(const DecoderInfo& decoder) {
    const int64_t sourceRow = std::max(decoder.curOutputRow - decoder.cropY, 0);
    const int64_t placedRow = ceilDiv<int64_t>(sourceRow * decoder.placedHeight, decoder.sourceHeight);
    return static_cast<int>(std::clamp<int64_t>(placedRow - decoder.window.y, 0, decoder.window.height));
}

DecoderPtr newMidpointDecoder(DecInfo& info, OutputInfo request, const MidPoint& record) {
    InputPtr source = reopenSource(*info.source);
    std::unique_ptr<Pass> pass = source ? tryMake<Pass>(*source) : nullptr;
    if (!pass || !*pass || !pass->cursor().seek(info.jpegOffset)) return nullptr;
    DecoderPtr decoder = newStripDecoder(info, pass->stream(), request);
    if (!decoder || !resumeAtMidpoint(*decoder, record)) return nullptr;
    decoder->strips->nextRow = firstWholeRow(*decoder);
    decoder->strips->firstImageRow = decoder->iMcuRowCounter * decoder->mcuHeight;
    decoder->ownedSource = std::move(source);
    decoder->ownedPass = std::move(pass);
    return decoder;
}

// A decode that saves fewer midpoints than were asked for leaves the others blank.
bool isBlank(const MidPoint* record) {
    return !record || std::ranges::all_of(record->bytes, [](uint8_t byte) { return byte == 0; });
}

bool attachMidpointDecoders(DecInfo& info, const OutputInfo& request) {
    const DecoderInfo& first = *iterationDecoder(info);
    // An empty first slot tells the strip calls, and the front ends, that there are no midpoints.
    if (first.isProgressive() && info.midpointCount > 0) std::free(std::exchange(info.midpoints[0], nullptr));
    // One record cannot resume several scans, and each decoder needs a place of its own in the source.
    if (first.isProgressive() || first.secondDecoder || !canReadConcurrently(*info.source)) return true;
    for (int i = 0; i < std::min<int>(info.midpointCount, KORVO_MAX_MIDPOINT_DECODERS); ++i) {
        if (isBlank(info.midpoints[i])) continue;
        info.midpointDecoders[i] = newMidpointDecoder(info, request, *info.midpoints[i]).release();
        if (!info.midpointDecoders[i]) return fail("DRAVJ_StartDecompression : DRAVJ_InitUpsampler fail");
    }
    return true;
}

int releaseAll(DecInfo& info, int answer) {
    for (DecoderInfo* decoder : info.midpointDecoders) {
        if (decoder) releaseStripDecoder(*decoder, answer);
    }
    DecoderInfo* const first = iterationDecoder(info);
    return first ? releaseStripDecoder(*first, answer) : answer;
}

// A decoder that has finished with a complete index lives on as the kept one.
const DecoderInfo* currentDecoder(const DecInfo& info) {
    const DecoderInfo* const first = iterationDecoder(info);
    return first ? first : info.keptDecoder;
}

OutputInfo requestFor(void* output, uint32_t width, uint32_t height) {
    return {.output = static_cast<uint8_t*>(output),
            .requestedWidth = static_cast<int32_t>(width),
            .requestedHeight = static_cast<int32_t>(height)};
}

}  // namespace

DecodeResult DRAVJ_DecodeImageIterInit(DecInfo* info, StreamContext* stream, OutputInfo* request) {
    releaseAll(*info, 0);
    info->decodeStarted = KORVO_AUTOSAVE_OFF;
    DecoderPtr decoder = newStripDecoder(*info, *stream, *request);
    if (!decoder) return kDecodeFailed;
    info->imageType = KORVO_IMAGE_JPEG;
    if (!decoder->window.empty()) info->formatState = decoder.release();
    return kDecodeOk;
}

int DRAVJ_JPEGDecIterInit(DecInfo* info, StreamContext* stream, void* output, uint32_t width,
                          uint32_t height) {
    OutputInfo request = requestFor(output, width, height);
    if (DRAVJ_DecodeImageIterInit(info, stream, &request) == kDecodeOk) return 1;
    return fail("DRAVJ_DecodeFrame : DRAVJ_DecodeImage fail");
}

int abortJpegIter(DecInfo& info) {
    const DecoderInfo* const decoder = currentDecoder(info);
    if (!decoder) return releaseAll(info, KORVO_STRIP_NOTHING);
    const bool indexed = decoder->regionMode == RegionMode::Indexed;

    // Without its index, that region would be taken for the size of the caller's next buffer.
    if (isRegionLeftByIndex(info, *decoder)) info.regionFlag = info.regionWidth = info.regionHeight = 0;
    std::free(std::exchange(info.regionMapCell, nullptr));
    DRAVJ_DestroyJpegInfo(&info);
    return releaseAll(info, indexed ? KORVO_STRIP_FINISHED : KORVO_STRIP_MORE);
}

}  // namespace korvo

using namespace korvo;

int ZIRUDEROR_InitJPEGIter(DecInfo* info, void* output, uint32_t width, uint32_t height) {
    setError(KORVO_ERROR_NONE);
    const DecInfoInUse use(info);
    if (!use || !info->source) return 0;
    if (width == 0 || height == 0) return fail("ZIRUDEROR_DecodeJPEG : Invalid Size");
    std::unique_ptr<Pass> pass = tryMake<Pass>(*info->source);
    if (!pass || !*pass) return failWith(KORVO_ERROR_OUT_OF_MEMORY, fail(kNoMemory));
    if (!start(*info, pass->stream(), requestFor(output, width, height))) return 0;
    if (DecoderInfo* decoder = iterationDecoder(*info)) decoder->ownedPass = std::move(pass);
    return 1;
}

int ZIRUDEROR_PrepareJPEGIter(DecInfo* info, uint32_t width, uint32_t height) {
    const DecInfoInUse use(info);
    if (!use) return KORVO_STRIP_FAILED;
    if (!iterationDecoder(*info)) {
        info->options |= KORVO_OPTION_STRIPS;
        if (!ZIRUDEROR_InitJPEGIter(info, nullptr, width, height) || !iterationDecoder(*info) ||
            !attachMidpointDecoders(*info, requestFor(nullptr, width, height))) {
            return releaseAll(*info, KORVO_STRIP_FAILED);
        }
    }
    DecoderInfo& decoder = *iterationDecoder(*info);
    if (std::max(decoder.maxHSamp, decoder.maxVSamp) > kMaxStripSampling) {
        setError(KORVO_ERROR_DECODE_FAILED);
        return releaseAll(*info, KORVO_STRIP_FAILED);
    }
    const int answer = DRAVJ_JPEGDecIterInitProg(&decoder);
    return answer == KORVO_STRIP_FAILED ? releaseAll(*info, answer) : answer;
}

int32_t ZIRUDEROR_GetJPEGMidPoint(DecInfo* info, int32_t divisor, uint32_t index) {
    const uint32_t slot = std::max<uint32_t>(index, 1) - 1;
    const DecInfoInUse use(info);
    if (!use || divisor == 0 || slot >= KORVO_MAX_MIDPOINT_DECODERS || !info->midpointDecoders[slot])
        return 0;
    // A caller that asks is about to decode in pieces. Without memory for a grid, it merely gets no index.
    if (DecoderInfo* first = iterationDecoder(*info)) startIndex(*first);
    return info->midpointDecoders[slot]->strips->firstImageRow / divisor;
}

uint32_t ZIRUDEROR_GetCurOutputRow(DecInfo* info) {
    const DecInfoInUse use(info);
    const DecoderInfo* const decoder = use ? currentDecoder(*info) : nullptr;
    return decoder && decoder->strips ? decoder->strips->nextRow : 0;
}

// As ZIRUDEROR_DestroyJpegInfo, after the region decodes that other threads run with the index.
int ZIRUDEROR_AbortJPEGIter(DecInfo* info) {
    if (usedOnThisThread(info, HandleKind::DecInfo))
        return KORVO_STRIP_FAILED;  // from a callback of a call that uses them
    const Hidden alone(info, HandleKind::DecInfo);
    return alone ? abortJpegIter(*info) : KORVO_STRIP_NOTHING;
}
