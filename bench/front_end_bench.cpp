// What a front end adds to the decoder beneath it.
#include <korvo/korvo.h>

#include "comparison.h"
#include "inputs.h"

namespace korvo::bench {
namespace {

// A front end may take at most 5% longer: 105 ms where the direct call takes 100.
constexpr double kGoal = 1.05;

using FrontEnd = int (*)(const Bytes& file, uint8_t* out);

// Both sides decode the same bytes into the same buffer, so the ratio holds only what the front
// end does around the decode.
Contest overParallelDecode(FrontEnd frontEnd) {
    const SharedBytes file = jpeg(Scene::Photo);
    const SharedBytes out = share(Bytes(size_t{kWidth} * kHeight * 4));
    const auto direct = [file, out] {
        // The direct call needs a handle, and making and destroying it counts in the peer's time.
        DecInfo* info = ZIRUDEROR_CreateDecInfo(KORVO_SOURCE_MEMORY, file->data(), int32_t(file->size()),
                                                KORVO_PIXEL_RGBA8888, 0);
        const int result = ZIRUDEROR_PDecodeJPEG(info, out->data(), kWidth, kHeight, 1);
        ZIRUDEROR_DestroyDecInfo(info);
        return result == 1;
    };
    return {[=] { return frontEnd(*file, out->data()) == 1; }, direct};
}

int throughKv(const Bytes& file, uint8_t* out) {
    // Made anew for each run, since the callee gets a pointer through which it can write. Fields
    // not named here are zero.
    KvDecodeParam param = {.sampleSize = 1};
    return KvDecodeImage(file.data(), out, int(file.size()), KORVO_PIXEL_RGBA8888, &param);
}

int throughKorvo(const Bytes& file, uint8_t* out) {
    return KorvoDecodeBuffer(file.data(), out, int(file.size()), KORVO_PIXEL_RGBA8888, 1);
}

// The lambdas bind the front end, because setUp takes no arguments.
const bool registered = add({"front end/KvDecodeImage", "ZIRUDEROR_PDecodeJPEG", kGoal,
                             [] { return overParallelDecode(throughKv); }}) &&
                        add({"front end/KorvoDecodeBuffer", "ZIRUDEROR_PDecodeJPEG", kGoal,
                             [] { return overParallelDecode(throughKorvo); }});

}  // namespace
}  // namespace korvo::bench
