// From a decoder that knows the header to one that can produce rows.
#include "foundation/log.h"
#include "jpeg/decoder/entropy/region_map.h"
#include "jpeg/decoder/output/converters.h"
#include "jpeg/decoder/output/row_store.h"
#include "jpeg/decoder/output/upsampler.h"
#include "jpeg/decoder/setup/output_planes.h"
#include "jpeg/decoder/setup/setup.h"

namespace korvo {
namespace {

// Turns the handle and the request into planOutput's terms. When an index is built, the canvas is
// the full image and the defaults stand, which gives exact mode at full scale without rotation.
SizeRequest sizeRequest(const DecInfo& info, const OutputInfo& request, const DecoderInfo& decoder) {
    // An index serves every later request, so the present one has no say in it.
    if (decoder.keepDecoder) return {.canvas = {decoder.imageWidth, decoder.imageHeight}};
    // The thumbnail limit is read from the handle's image size, which postInitialize overwrites
    // with the real one at its end, so this has to run first.
    return {.canvas = {request.requestedWidth, request.requestedHeight},
            .options = info.options,
            .decodeMode = decoder.decodeMode,
            .sampled = info.sampleSize != 0,
            .thumbnailLimit = {static_cast<int>(info.imageWidth), static_cast<int>(info.imageHeight)},
            .regionClone = decoder.regionMode == RegionMode::Clone,
            .entropyOnly = info.largeSource != 0};
}

// Sizes are rounded up twice, to samples and then to blocks. At a width of 101 with 2:1 chroma,
// luma has 13 blocks and chroma 51 samples in 7 blocks. The 7 MCUs span 14 luma blocks, so the
// padding block is not counted.
void measureComponents(DecoderInfo& decoder) {
    decoder.mcuWidth = kBlockSide * decoder.maxHSamp;
    decoder.mcuHeight = kBlockSide * decoder.maxVSamp;
    decoder.iMcuRows = ceilDiv(decoder.imageHeight, decoder.mcuHeight);
    for (ComponentInfo& component : std::span(decoder.components, decoder.numComponents)) {
        component.downsampledWidth = ceilDiv(decoder.imageWidth * component.hSamp, decoder.maxHSamp);
        component.downsampledHeight = ceilDiv(decoder.imageHeight * component.vSamp, decoder.maxVSamp);
        component.widthInBlocks = ceilDiv(component.downsampledWidth, kBlockSide);
        component.heightInBlocks = ceilDiv(component.downsampledHeight, kBlockSide);
    }
}

bool postInitialize(DecInfo& info, OutputInfo& request, DecoderInfo& decoder, const char* operation) {
    const SizeRequest sizes = sizeRequest(info, request, decoder);
    if (decoder.imageWidth == 0 || decoder.imageHeight == 0 || sizes.canvas.width < 1 ||
        sizes.canvas.height < 1) {
        return failAt(operation, __LINE__, false);
    }
    // Assigns the geometry base alone and leaves the header facts in place. It must precede
    // DRAVJ_StartDecompression, whose window is computed from the placed and source sizes.
    static_cast<OutputGeometry&>(decoder) = planOutput(decoder, sizes);
    if (decoder.isProgressive()) info.decodeStarted = KORVO_AUTOSAVE_OFF;

    // A failure here has already cleared the decoder, so nothing may be read from it afterwards.
    if (DRAVJ_StartDecompression(&decoder) != kDecodeOk) return failAt(operation, __LINE__, false);
    // An index has no output, hence neither check. Otherwise the cursors can be aimed only now,
    // since aimAtBuffer needs the window chosen during the start.
    if (!decoder.keepDecoder &&
        !(storesFormat(decoder.colorSpace, decoder.pixelFormat) && aimAtBuffer(decoder, request.output))) {
        return failAt(operation, __LINE__, false);
    }

    // Reached on success only. The output size is that of the whole picture, before a fill crops
    // it to the canvas.
    info.imageWidth = request.imageWidth = decoder.imageWidth;
    info.imageHeight = request.imageHeight = decoder.imageHeight;
    info.outputWidth = decoder.outputWidth;
    info.outputHeight = decoder.outputHeight;
    return true;
}

}  // namespace
}  // namespace korvo

using namespace korvo;

DecoderInfo* DRAVJ_PostInitialize(DecInfo* info, OutputInfo* request, DecoderInfo* decoder) {
    if (!postInitialize(*info, *request, *decoder, __func__)) return nullptr;
    // Progressive scans have intervals of their own, and thirty grids of every block would take gigabytes.
    const int interval = decoder->isProgressive() ? 0 : decoder->restartInterval;
    decoder->snapshotGroup = chooseSnapshotGroup(interval, decoder->mcusPerRow);
    return decoder;
}

DecoderInfo* DRAVJ_RegionPostInitialize(DecInfo* info, OutputInfo* request, DecoderInfo* clone) {
    // Takes ownership before the first check, so that each early return releases the clone; only
    // success hands it back.
    DecoderPtr owned(clone);
    // The index covers only the first scan.
    if (needsSecondDecoder(*clone)) return failAt(__func__, __LINE__, nullptr);
    return postInitialize(*info, *request, *clone, __func__) ? owned.release() : nullptr;
}

DecodeResult DRAVJ_StartDecompression(DecoderInfo* decoder) {
    // The caller passes its own __LINE__, so the report tells which step failed.
    const auto fail = [decoder](int point) {
        DRAVJ_DeleteDecoderInfo(decoder);
        return failAt("DRAVJ_StartDecompression", point, kDecodeFailed);
    };
    measureComponents(*decoder);
    chooseWindow(*decoder);
    decoder->colorConverter = {.convert = chooseConverter(*decoder)};
    if (!decoder->colorConverter.convert) return fail(__LINE__);
    if (DRAVJ_InitUpsampler(decoder) != kDecodeOk) return fail(__LINE__);
    if (DRAVJ_InitDecBeforeScan(decoder) != kDecodeOk) return fail(__LINE__);
    return kDecodeOk;
}
