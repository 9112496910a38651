// The region index of any file, and any rectangles of it, with the index or without and on one thread or two.
#include "jpeg_request.h"

using namespace korvo;

namespace {

constexpr uint32_t kMostPixels = 700 * 700;
constexpr int kLargestRegionSide = 200;
constexpr int kRegions = 3;

void decodeRegion(fuzz::FuzzInput& input, DecInfo& info) {
    const int step = 1 << input.between(0, 6);
    const int width = static_cast<int>(info.imageWidth) / step + input.between(0, 2);
    const int height = static_cast<int>(info.imageHeight) / step + input.between(0, 2);
    const int x = input.between(0, width + 8) - input.between(0, 8);
    const int y = input.between(0, height + 8) - input.between(0, 8);
    const int regionWidth = kLargestRegionSide - input.between(0, kLargestRegionSide);
    const int regionHeight = kLargestRegionSide - input.between(0, kLargestRegionSide);
    // A turned region needs as many bytes as an upright one.
    const auto output = fuzz::newPicture(info.outputFormat, regionWidth, regionHeight);
    const auto decode =
        input.oneOf({ZIRUDEROR_DecodeRegion, ZIRUDEROR_PDecodeRegion, ZIRUDEROR_P2DecodeRegion});
    decode(&info, output.data(), width, height, x, y, regionWidth, regionHeight, step);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    const PixelFormat format = fuzz::chooseJpegFormat(input);
    const uint32_t layout = input.between(0, 0xFFFF) & (KORVO_OPTION_ROTATE_MASK | KORVO_OPTION_SIZING_MASK);
    const DecInfoPtr info = input.open(format, layout | (input.flag() ? 0 : KORVO_OPTION_KEEP_DECODER));
    if (!info || !fuzz::isSmallJpeg(*info, kMostPixels)) return 0;
    ZIRUDEROR_ScanHuffmanInfo(info.get());
    for (int i = 0; i < kRegions; ++i) decodeRegion(input, *info);
    ZIRUDEROR_DestroyJpegInfo(info.get());
    return 0;
}
