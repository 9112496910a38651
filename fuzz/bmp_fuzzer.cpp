// The BMP decoder, at any size, format and rotation.
#include <korvo/bmp.h>

#include "still_request.h"

using namespace korvo;

namespace {

// A few bytes can rightly ask for a run-length image or a row that fills the memory.
bool isAffordable(DecInfo* info) {
    const Owned<BMPDecoderInfo, DRAVI_BMP_DeleteDecInfo> state(DRAVI_BMP_Initialize(info, 1, 1, nullptr));
    ZIRUDERORI_AbortBMPIter(info);
    return !state || int64_t{state->width} * (state->runLength ? state->height : 1) <= 1 << 22;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    const fuzz::StillRequest request(input);
    const DecInfoPtr info = input.open(request.format, KORVO_OPTION_STRETCH);
    if (!info || !isAffordable(info.get())) return 0;

    info->options = request.options;
    ZIRUDERORI_DecodeBMP(info.get(), request.buffer().data(), request.width, request.height);
    fuzz::require(!info->formatState);
    return 0;
}
