/*
 * Finds out what kind of image a source holds and how large it is, and records that in the
 * caller's DecInfo as well as in a ParseInfo. An entry point pins the handle, lets begin clear the
 * last error and the result, rewinds the source and only then calls a parser. Parsers that work on
 * a StreamContext get one from a Pass that lives for the call, while probeJpegWith seeks the
 * InputIO and hands that over. The source's position is shared between calls, hence the return to
 * offset 0.
 */
#include <korvo/probe.h>

#include "foundation/dec_info.h"
#include "foundation/error.h"
#include "foundation/header_probes.h"
#include "foundation/log.h"

using namespace korvo;

namespace {

// What every probe does first, with the handle pinned for as long as it runs.
bool begin(const DecInfoInUse& info, ParseInfo* result = nullptr) {
    if (!info) return failWith(KORVO_ERROR_NULL_ARGUMENT, false);
    setError(KORVO_ERROR_NONE);
    if (result) *result = {};
    return true;
}

bool rewind(Pass& pass) { return pass ? pass.cursor().seek(0) : failWith(KORVO_ERROR_OUT_OF_MEMORY, false); }

// The signature is buffered but not consumed, so the parser that follows still reads from offset
// 0.
bool rewindToSignature(Pass& pass) {
    return rewind(pass) &&
           (pass.cursor().need(kSignatureSize) || failWith(KORVO_ERROR_NOT_RECOGNIZED, false));
}

// The sides come from the handle, because the PNG, BMP and WBMP readers store them there and not
// in the result.
void reportSize(const DecInfo& info, ParseInfo& result) {
    result.width = info.imageWidth;
    result.height = info.imageHeight;
    result.sourceSize = info.source->size;
}

// begin has zeroed the result, so a format that fills none of these fields clears what an earlier
// JPEG left in the handle.
void keepJpegSummary(DecInfo& info, const ParseInfo& result) {
    info.progressive = result.progressive;
    info.restartInterval = result.restartInterval;
    info.maxVSampling = result.maxVSampling;
    info.maxHSampling = result.maxHSampling;
    info.components = result.components;
}

bool probeJpegWith(int (*readHeader)(InputIO*, ParseInfo*), DecInfo* info, ParseInfo* result) {
    const DecInfoInUse use(info);
    if (!begin(use, result) || !result || ZIRUDEROR_Seek_IO(info->source, 0, SEEK_SET) < 0) return false;
    if (!readHeader(info->source, result)) return failWith(KORVO_ERROR_NOT_RECOGNIZED, false);
    info->imageWidth = result->width;
    info->imageHeight = result->height;
    result->frames = 1;
    result->sourceSize = info->source->size;
    keepJpegSummary(*info, *result);
    return true;
}

}  // namespace

ImageTypeCode ZIRUDEROR_Parser(DecInfo* info, ParseInfo* result) {
    const DecInfoInUse use(info);
    if (!begin(use, result) || !result) return KORVO_IMAGE_UNKNOWN;
    Pass pass(*info->source);
    if (!rewind(pass)) return KORVO_IMAGE_UNKNOWN;
    info->imageType = DRAV_Parse(info, &pass.stream(), result);
    reportSize(*info, *result);
    keepJpegSummary(*info, *result);
    if (!isWithinLimits(result->width, result->height)) {
        if (info->imageType != KORVO_IMAGE_UNKNOWN) {
            KORVO_LOG_INFO(kTagJpeg, "ZIRUDEROR_Parser : %u x %u is beyond the limits", result->width,
                           result->height);
        }
        // The handle keeps the type and sides just found, though the caller is told that the type
        // is unknown.
        return KORVO_IMAGE_UNKNOWN;
    }
    return info->imageType;
}

int ZIRUDEROR_JpgParser(DecInfo* info, ParseInfo* result) {
    if (!probeJpegWith(DRAVJ_GetHInfo, info, result)) return 0;
    info->imageType = KORVO_IMAGE_JPEG;
    return 1;
}

// Leaves imageType as it was, but on success the handle's sides and JPEG summary become those of
// the thumbnail.
int ZIRUDEROR_ThumbnailParser(DecInfo* info, ParseInfo* result) {
    return probeJpegWith(DRAVJ_GetThumbInfo, info, result);
}

ImageTypeCode ZIRUDEROR_SimpleParserGIF(DecInfo* info, ParseInfo* result, int32_t minimumDelay) {
    const DecInfoInUse use(info);
    // A null result is allowed here; the type then reaches the caller through the return value and
    // the handle.
    if (!begin(use, result)) return KORVO_IMAGE_UNKNOWN;
    Pass pass(*info->source);
    if (!rewindToSignature(pass)) return KORVO_IMAGE_UNKNOWN;
    info->imageType = __DRAV_ParserGIF(info, &pass.stream(), result, minimumDelay);
    if (result) reportSize(*info, *result);
    return info->imageType;
}

ImageTypeCode ZIRUDEROR_GetImageType(DecInfo* info) {
    const DecInfoInUse use(info);
    if (!begin(use)) return KORVO_IMAGE_UNKNOWN;
    Pass pass(*info->source);
    if (!rewind(pass)) return KORVO_IMAGE_UNKNOWN;
    return info->imageType = DRAV_GetImageType(&pass.stream());
}

int ZIRUDEROR_GetJpegOffset(DecInfo* info, int32_t* offset, int32_t* length) {
    const DecInfoInUse use(info);
    if (!begin(use)) return 0;
    if (offset) *offset = 0;
    if (length) *length = 0;
    Pass pass(*info->source);
    rewindToSignature(pass);  // for the error that it leaves
    return 0;
}
