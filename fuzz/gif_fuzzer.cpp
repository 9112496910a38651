// The GIF decoder: a still image or frames, directly or through the adapter's steps.
#include <korvo/gif.h>

#include "still_request.h"

using namespace korvo;

namespace {

constexpr int kMaxFrames = 16;

void resize(fuzz::FuzzInput& input, DecInfo* info, const fuzz::StillRequest& request) {
    if (input.flag()) {
        ZIRUDERORI_SetGIF_SKIA(info, request.width, request.height);
    } else {
        DRAVI_InitializeGIF_SKIA(static_cast<GIFDecoderInfo*>(info->formatState), request.width,
                                 request.height);
    }
}

void prepareAsAdapter(fuzz::FuzzInput& input, DecInfo* info, const fuzz::StillRequest& request) {
    const int sampleSize = input.between(0, 8);
    ZIRUDERORI_ParseGIFHeader_SKIA(info->source, info, sampleSize, input.flag());
    const bool fits = uint64_t{info->outputWidth} * info->outputHeight <=
                      static_cast<uint64_t>(request.width * request.height);
    if (!fits || input.flag()) resize(input, info, request);

    int colorCount = 0;
    int transparentIndex = 0;
    if (ZIRUDERORI_GetColorInfo(info, &colorCount, &transparentIndex, nullptr)) {
        fuzz::require(colorCount <= KORVO_GIF_COLOR_COUNT && transparentIndex < KORVO_GIF_COLOR_COUNT);
    }
    ZIRUDERORI_GetColorMap(info);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    const fuzz::StillRequest request(input);
    const DecInfoPtr info = input.open(request.format, request.options);
    if (!info) return 0;
    if (input.flag()) prepareAsAdapter(input, info.get(), request);

    std::vector<uint8_t> out = request.buffer();
    for (int frames = input.between(0, kMaxFrames); frames > 0; --frames) {
        ZIRUDERORI_DecodeAGIF(info.get(), out.data(), request.width, request.height);
        if (input.flag()) resize(input, info.get(), request);
    }
    // A still takes the state with it, but for one refused once frames have begun, which leaves the
    // animation's state to the handle's release.
    const int still = ZIRUDERORI_DecodeGIF(info.get(), out.data(), request.width, request.height);
    fuzz::require(still == 0 || !info->formatState);
    return 0;
}
