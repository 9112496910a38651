// Strips without margins, into a buffer for the whole picture or for one strip.
#include "foundation/dec_info.h"
#include "foundation/pixel_format.h"
#include "jpeg/decoder/setup/output_planes.h"
#include "jpeg/decoder/strips/strip_decoder.h"

namespace korvo {
namespace {

// False when the selected rows would not fit a buffer of the size that the caller states.
bool aimAtRows(DecoderInfo& decoder, uint8_t* output, Size stated, bool stripBuffer) {
    const Size prepared = outputBufferSize(decoder);
    if (stated.width < prepared.width) return false;
    if (!stripBuffer) return stated.height >= prepared.height && aimAtBuffer(decoder, output);

    const PixelFormat format = decoder.pixelFormat;
    if (decoder.rotation != 0 || stated.height < decoder.window.height ||
        !pictureSize(format, prepared.width, stated.height))
        return false;
    static_cast<OutputCursors&>(decoder) = cursorsAt(format, output, {prepared.width, stated.height}, 0, 0);
    return true;
}

}  // namespace
}  // namespace korvo

using namespace korvo;

int ZIRUDEROR_DecodeJPEGIter(DecInfo* info, void* output, uint32_t width, uint32_t height, uint32_t flags,
                             uint32_t rows) {
    const DecInfoInUse use(info);
    DecoderInfo* const decoder = use ? iterationDecoder(*info) : nullptr;
    if (!decoder) return KORVO_STRIP_FAILED;
    const StripState& state = *decoder->strips;

    // Whole pairs of rows keep the strips in step with half-height chroma.
    selectRows(*decoder, rows);
    const Size stated{static_cast<int>(width), static_cast<int>(height)};
    if (!output || rows == 0 || rows % 2 != 0 ||
        !aimAtRows(*decoder, static_cast<uint8_t*>(output), stated, flags & KORVO_STRIP_FLAG_STRIP_BUFFER)) {
        return releaseStripDecoder(*decoder, KORVO_STRIP_FAILED);
    }
    decoder->strips->carryTop = kNoCarry;
    if (const int answer = pullRows(*decoder, flags); answer != KORVO_STRIP_MORE)
        return releaseStripDecoder(*decoder, answer);
    return state.nextRow < state.picture.height ? KORVO_STRIP_MORE : finishStrips(*decoder);
}
