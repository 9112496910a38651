// Whole DNG pictures and previews, from any bytes.
#include <korvo/dng.h>

#include <algorithm>
#include <cmath>

#include "foundation/owning.h"
#include "fuzz_input.h"

using namespace korvo;

namespace {

// Larger pictures only take longer.
constexpr int64_t kMostPixels = 1 << 18;

// The caller's buffer is sized from the summary, as a gallery's bitmap is.
void decodeIntoBuffer(const char* file, int size, const DngMetaDataSummary& summary, bool rgba,
                      KvDecodeParam& params) {
    // Each side to nearest, and never below 1, as the header sizes a picture.
    const auto scaled = [&](int side) {
        // With a sample size of 2, a side of 5 gives 2.5 and rounds to 3; with 16, a side of 3
        // gives 0.19, rounds to 0 and is raised to 1.
        return std::max(std::lround(static_cast<float>(side) / static_cast<float>(params.sampleSize)), 1L);
    };
    const auto out =
        Buffer<uint8_t>::uninitialized(scaled(summary.cropWidth), scaled(summary.cropHeight), rgba ? 4 : 2);
    // After a success, params holds the size of the crop before scaling, not that of the output.
    if (KDngDecodeBuffer2Buf(file, size, out.data(), 0, rgba, &params) == KORVO_DNG_OK) {
        fuzz::require(params.width == summary.cropWidth && params.height == summary.cropHeight);
    }
}

void decodePreview(const char* file, int size, fuzz::FuzzInput& input) {
    int width = 0;
    int height = 0;
    if (parseDNGPreviewImageBuffer2(file, size, &width, &height) != KORVO_DNG_OK) return;
    // The product is taken in 64 bits, since 65536 x 65536 would overflow an int. An oversized
    // preview always gets a new size of at most 100 x 100, and the buffer below is allocated from
    // whichever size is then requested.
    if (input.flag() || int64_t{width} * height > kMostPixels) {
        width = input.between(1, 100);
        height = input.between(1, 100);
    }
    decodeDNGPreviewImageBuffer2(file, size, Buffer<uint8_t>::uninitialized(width, height, 4).data(), width,
                                 height);
}

}  // namespace

// The same bytes serve as the file and as the source of the choices. The parser's result is not
// tested; summary.valid decides whether the sizes may be used.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t length) {
    fuzz::FuzzInput input(data, length);
    const auto* file = reinterpret_cast<const char*>(data);
    const auto size = static_cast<int>(length);
    DngMetaDataSummary summary{};
    KDngParseMetaDataBA(file, size, &summary);

    KvDecodeParam params{};
    params.sampleSize = input.oneOf({1, 2, 3, 16});
    // Zero is listed three times to make noise reduction the rarer choice.
    params.noiseReductionRounds = input.oneOf({0, 0, 0, 1});
    const bool rgba = !input.flag();
    if (input.flag() && summary.valid && int64_t{summary.cropWidth} * summary.cropHeight <= kMostPixels) {
        decodeIntoBuffer(file, size, summary, rgba, params);
    } else {
        const MallocPtr<uint8_t> picture(KDngDecodeBuffer(file, size, rgba, &params));
        // The picture and the result code must agree: a pointer exactly when the code is OK.
        fuzz::require((picture != nullptr) == (params.dngResult == KORVO_DNG_OK));
    }
    // A decode in one call must leave no open decoder behind in params.
    fuzz::require(params.activeHandle == nullptr);
    decodePreview(file, size, input);
    return 0;
}
