// Whole JPEG decodes of any file, through any entry, at any size, sizing, rotation and pixel format.
#include "jpeg_request.h"

using namespace korvo;

namespace {

// Just enough for the threads and the faster modes to come into play.
constexpr uint32_t kMostPixels = 1100 * 1100;
constexpr int kLargestCanvasSide = 300;

void decodeInTwoPhases(fuzz::FuzzInput& input, DecInfo& info) {
    const int sampleSize = input.between(1, 20);
    // The mode is set before initialization, so that the set-up already sees it.
    ZIRUDEROR_SetDecMode(&info, input.between(0, KORVO_MAX_DECODE_MODE));
    if (!ZIRUDEROR_SkiaInitializeJPEG(&info, sampleSize)) return;
    // The output size is read only after initialization has succeeded, because the buffer must
    // match what that step settled on.
    const auto output = fuzz::newPicture(info.outputFormat, info.outputWidth, info.outputHeight);
    ZIRUDEROR_SkiaDecodeJPEG(&info, output.data(), sampleSize);
}

// The canvas is either unrelated to the image or its size divided by a step from 1 to 16. Division
// rounds down: a side of 1000 at step 16 gives 62, and a side of 5 gives 0.
void decodeInOneCall(fuzz::FuzzInput& input, DecInfo& info) {
    const int step = 1 << input.between(0, 4);
    const bool anySize = input.flag();
    const int width =
        anySize ? input.between(1, kLargestCanvasSide) : static_cast<int>(info.imageWidth) / step;
    const int height =
        anySize ? input.between(1, kLargestCanvasSide) : static_cast<int>(info.imageHeight) / step;
    // Drawn separately from the canvas, so the sample size can disagree with the size asked for.
    info.sampleSize = input.flag() ? step : 0;
    const auto output = fuzz::newPicture(info.outputFormat, width, height);
    input.flag() ? ZIRUDEROR_PDecodeJPEG(&info, output.data(), width, height, step)
                 : ZIRUDEROR_DecodeJPEG(&info, output.data(), width, height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    constexpr uint32_t kOptions = KORVO_OPTION_ROTATE_MASK | KORVO_OPTION_SIZING_MASK |
                                  KORVO_OPTION_EXIF_ORIENTATION | KORVO_OPTION_LIMIT_CHROMA |
                                  KORVO_OPTION_SKIP_TABLES | KORVO_OPTION_ALTERNATIVE_IDCT;
    const PixelFormat format = fuzz::chooseJpegFormat(input);
    // The range takes three bytes, and the mask then drops any bit that is not one of the options
    // above.
    const DecInfoPtr info = input.open(format, input.between(0, 0xFFFFFF) & kOptions);
    // Checked before any output buffer is allocated.
    if (!info || !fuzz::isSmallJpeg(*info, kMostPixels)) return 0;
    input.flag() ? decodeInTwoPhases(input, *info) : decodeInOneCall(input, *info);
    return 0;
}
