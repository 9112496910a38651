// A DNG region decoder over any bytes, asked for rectangles in, across and beside the image.
#include <korvo/dng.h>

#include "foundation/owning.h"
#include "fuzz_input.h"

using namespace korvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    KvDecodeParam params{};
    // Success leaves the open decoder in activeHandle and its companion in dngInstance; both are
    // needed for each region and for the final destroy.
    if (DngNewInstanceBuffer(reinterpret_cast<const char*>(data), static_cast<int>(size), &params) !=
        KORVO_DNG_OK) {
        return 0;
    }
    auto* decoder = static_cast<KorvoDngDecoder*>(params.activeHandle);
    // Two requests go to one decoder, so the second meets whatever state the first left.
    for (int request = 0; request < 2; ++request) {
        const int top = input.between(-8, 120);
        const int left = input.between(-8, 120);
        // Gives 1 to 64. A top of -8 with a height of 1 ends at -7, wholly above the image.
        const int height = 64 - input.between(0, 63);
        const int width = 64 - input.between(0, 63);
        params.noiseReductionRounds = input.oneOf({0, 0, 0, 1});
        const auto out = Buffer<uint8_t>::uninitialized(width, height, 4);
        DngDecodeRegion2Buf(top, top + height, left, left + width, &params, decoder, params.dngInstance,
                            out.data());
    }
    DngRdDestroy(decoder, params.dngInstance);
    return 0;
}
