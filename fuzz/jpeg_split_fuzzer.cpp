// Decodes on several threads. Those are kept for large images in large files, so the input is stretched into
// one: its frame gets another size, and the data of its scan is repeated.
#include <vector>

#include "foundation/jpeg_markers.h"
#include "jpeg_request.h"

using namespace korvo;

namespace {

using Bytes = std::vector<uint8_t>;

// A picture is split from 512 pixels a side, when the output has at least 140 and, at 1/2, more than 256.
// Just above these every strategy still comes into play, with pictures and job counts that a decode under the
// sanitizers gets through many times a second.
struct Sides {
    int least, most;
};
Sides sidesFor(int step) {
    switch (step) {
        case 1: return {512, 560};
        case 2: return {528, 576};
        case 4: return {560, 608};
        default: return {1120, 1152};
    }
}
constexpr int kLargestSide = 1152;
constexpr size_t kSmallFile = 40'000;
constexpr size_t kLargeInput = 6000;      // makes a large file
constexpr size_t kLargeFile = 1'600'000;  // is cut into segments, at any reduction
constexpr size_t kMarkerSize = 2;

// The offset of the first such marker, or the size of the file.
size_t find(ByteSpan file, uint8_t code) {
    const uint8_t bytes[kMarkerSize] = {marker::kPrefix, code};
    return std::search(file.begin(), file.end(), std::begin(bytes), std::end(bytes)) - file.begin();
}

// Empty when the file has no sequential frame or no scan.
Bytes stretch(ByteSpan original, int width, int height, size_t size) {
    const size_t frame = find(original, marker::kSof0) + kMarkerSize;
    const size_t scan = find(original, marker::kSos) + kMarkerSize;
    const size_t end = find(original, marker::kEoi);
    if (frame + FrameHeader::kSize >= scan || scan + kLengthFieldSize >= end) return {};
    const size_t data = scan + loadBe16(&original[scan]);
    if (data >= end) return {};

    Bytes file;
    file.reserve(size + end);
    file.assign(original.begin(), original.begin() + ptrdiff_t(end));
    const Bytes sides = {uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8), uint8_t(width)};
    std::ranges::copy(sides, &file[frame + kLengthFieldSize + 1]);
    while (file.size() < size) file.insert(file.end(), original.data() + data, original.data() + end);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    const PixelFormat format = fuzz::chooseJpegFormat(input);
    const bool large = size >= kLargeInput;
    const int step = large ? input.oneOf({8, 4, 2}) : input.oneOf({1, 2, 4, 8});
    const int grain = input.oneOf({16, 1});
    const Sides sides = sidesFor(step);
    const int imageWidth = roundDown(input.between(sides.least, sides.most), grain);
    const int imageHeight = roundDown(input.between(sides.least, sides.most), grain);
    const Bytes file = stretch(input.file(), imageWidth, imageHeight, large ? kLargeFile : kSmallFile);

    const DecInfoPtr info(
        ZIRUDEROR_CreateDecInfo(KORVO_SOURCE_MEMORY, file.data(), int32_t(file.size()), format, 0));
    if (!info || !fuzz::isSmallJpeg(*info, kLargestSide * kLargestSide)) return 0;
    // These the library decodes on one thread, as the whole-image targets already do.
    if (info->progressive || format == KORVO_PIXEL_RGB565 ||
        (step == 8 && !large && info->restartInterval == 0))
        return 0;
    info->imageType = KORVO_IMAGE_JPEG;
    const int width = imageWidth / step, height = imageHeight / step;
    const auto split = fuzz::newPicture(format, width, height);
    if (!ZIRUDEROR_PDecodeJPEG(info.get(), split.data(), width, height, step)) return 0;

    // Damage shows differently where restart intervals are passed unread, or DC values go unchecked.
    if (info->restartInterval != 0 || step == 8) return 0;
    const auto whole = fuzz::newPicture(format, width, height);
    fuzz::require(ZIRUDEROR_DecodeJPEG(info.get(), whole.data(), width, height));
    fuzz::require(std::memcmp(split.data(), whole.data(), whole.size()) == 0);
    return 0;
}
