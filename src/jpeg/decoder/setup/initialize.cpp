// Creating and releasing decoders.
#include "foundation/dec_info.h"
#include "foundation/error.h"
#include "foundation/live_handles.h"
#include "foundation/log.h"
#include "jpeg/decoder/entropy/scan_info.h"
#include "jpeg/decoder/header/marker_parser.h"
#include "jpeg/decoder/setup/setup.h"

namespace korvo {
namespace {

DecoderPtr newBoundDecoder(DecInfo& info, StreamContext& stream, const char* operation) {
    DecoderPtr decoder = newDecoder();
    if (!decoder) {
        logFailure(operation, __LINE__);
        return failWith(KORVO_ERROR_OUT_OF_MEMORY, nullptr);
    }
    // These settings are copied at creation, so later changes to them in the handle do not reach
    // this decoder.
    decoder->owner = &info;
    decoder->checkFn = info.checkFn;
    decoder->pixelFormat = info.outputFormat;
    decoder->decodeMode = info.decodeMode;
    bindStream(*decoder, stream);
    return decoder;
}

void copyScanHeader(const DecoderInfo& from, DecoderInfo& to) {
    // The assignment copies only the ScanParameters base. The component pointers are then rebuilt
    // by index, so that they point into the array of `to` and not into that of the other decoder.
    static_cast<ScanParameters&>(to) = from;
    for (int i = 0; i < from.compsInScan; ++i)
        to.scanComponents[i] = &to.components[from.scanComponents[i]->index];
}

// Takes over the scans that `kept` found. Their records are copied, because decoding a row writes to them.
bool borrowScans(const DecoderInfo& kept, DecoderInfo& decoder) {
    // The copies come from the new decoder's own memory, while the region maps are taken over as
    // they are. If a copy fails, scanCount is not updated and the caller drops the decoder.
    for (int scan = 0; scan < kept.scanCount; ++scan) {
        decoder.scanInfos[scan] = decoder.memory.makeCopy(*kept.scanInfos[scan]);
        if (!decoder.scanInfos[scan]) return false;
        decoder.progRegionMaps[scan] = kept.progRegionMaps[scan];
    }
    decoder.scanCount = kept.scanCount;
    // A quantisation table may have been defined as late as the first scan that needs it.
    for (int c = 0; c < kept.numComponents; ++c) {
        decoder.components[c].dequantTable = kept.components[c].dequantTable;
    }
    return true;
}

DecoderPtr progressiveRegionDecoder(DecInfo& info, StreamContext& stream, OutputInfo& request) {
    DecoderPtr decoder(DRAVJ_PreInitialize(&info, &stream));
    // The scans and maps of the kept decoder fit only a frame of the same shape, so the freshly
    // parsed header is compared before they are borrowed.
    if (!decoder || !decoder->hasShapeOf(*info.keptDecoder)) return nullptr;
    decoder->regionMode = RegionMode::Indexed;
    if (!DRAVJ_PostInitialize(&info, &request, decoder.get())) return nullptr;
    // The move is explicit because a conditional expression, unlike a plainly returned local, is
    // not moved from by itself.
    return borrowScans(*info.keptDecoder, *decoder) ? std::move(decoder) : nullptr;
}

}  // namespace
}  // namespace korvo

using namespace korvo;

DecoderInfo* DRAVJ_PreInitialize(DecInfo* info, StreamContext* stream) {
    DecoderPtr decoder = newBoundDecoder(*info, *stream, __func__);
    if (!decoder) return nullptr;
    // On failure the DecoderPtr destroys the decoder; on success the caller takes ownership of the
    // raw pointer.
    if (DRAVJ_ParseHeader(decoder.get()) != kDecodeOk) return failAt(__func__, __LINE__, nullptr);
    // A new decode forgets an old cancellation. A child's can only be meant for this decode.
    if (!(info->options & KORVO_OPTION_KEEP_DECODER) && !info->parent) storeStatus(*info, 0);
    return decoder.release();
}

DecoderInfo* DRAVJ_RegionPreInitialize(DecInfo* info, StreamContext* stream, DecoderInfo* kept) {
    DecoderPtr clone = newBoundDecoder(*info, *stream, __func__);
    if (!clone) return nullptr;
    // No header is parsed for a clone: its frame and scan state come from `kept`, which must not
    // be null.
    static_cast<FrameState&>(*clone) = *kept;
    copyScanHeader(*kept, *clone);
    clone->regionMode = RegionMode::Clone;
    clone->snapshotGroup = kept->snapshotGroup;
    clone->regionMap = kept->regionMap;
    // Unlike in DRAVJ_PreInitialize, a pending cancellation stays in force here, and any other
    // nonzero status is cleared.
    if (const uint32_t status = loadStatus(*info); status != 0 && status != KORVO_STATUS_CANCELLED) {
        storeStatus(*info, 0);
    }
    return clone.release();
}

DecoderInfo* DRAVJ_Initialize(DecInfo* info, StreamContext* stream, OutputInfo* request) {
    info->outputWidth = request->requestedWidth;
    DecoderPtr decoder(DRAVJ_PreInitialize(info, stream));
    // Ownership is given up only after both phases pass, so a failure in the second destroys the
    // decoder.
    return decoder && DRAVJ_PostInitialize(info, request, decoder.get()) ? decoder.release() : nullptr;
}

DecoderInfo* DRAVJ_RegionInitialize(DecInfo* info, StreamContext* stream, OutputInfo* request,
                                    DecoderInfo* kept) {
    DecoderInfo* clone = DRAVJ_RegionPreInitialize(info, stream, kept);
    return clone ? DRAVJ_RegionPostInitialize(info, request, clone) : nullptr;
}

// A progressive decoder must have kept the map of its first scan, and leads to a newly parsed
// decoder; a sequential one must have regionMap, and leads to a clone. Null stands both for a
// lacking index and for a failed set-up, so the caller cannot tell them apart.
DecoderInfo* DRAVJ_GetJpegRegionInfo(DecInfo* info, StreamContext* stream, OutputInfo* request) {
    DecoderInfo* kept = info->keptDecoder;
    if (!kept || kept->regionMode == RegionMode::None) return nullptr;
    if (kept->isProgressive()) {
        return kept->progRegionMaps[0] ? progressiveRegionDecoder(*info, *stream, *request).release()
                                       : nullptr;
    }
    return kept->regionMap ? DRAVJ_RegionInitialize(info, stream, request, kept) : nullptr;
}

int DRAVJ_DestroyJpegInfo(DecInfo* info) {
    if (!info) return 0;
    // The handle's pointer is cleared before anything is destroyed, so a second call finds nothing
    // and still returns 1.
    DecoderInfo* kept = std::exchange(info->keptDecoder, nullptr);
    // A child only borrows its parent's.
    if (kept && kept->owner == info) destroyDecoder(kept);
    return 1;
}

// The region decodes that other threads are running with the kept index finish first, and those that they
// begin meanwhile refuse the handle.
int ZIRUDEROR_DestroyJpegInfo(DecInfo* info) {
    const Hidden alone(info, HandleKind::DecInfo);
    // `alone` lives until the return, so it covers the destruction. A result of 0 means that
    // nothing was destroyed.
    return alone ? DRAVJ_DestroyJpegInfo(info) : 0;
}

void DRAVJ_RegionDeleteDecoderInfo(DecoderInfo* clone) { DRAVJ_DeleteDecoderInfo(clone); }

void SetMidPoint() {}
