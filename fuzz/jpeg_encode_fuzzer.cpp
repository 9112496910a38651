// Encodes any size, format, quality and flags, with the input's bytes as pixels and as EXIF texts.
#include <korvo/jpeg_encode.h>

#include <string>
#include <vector>

#include "foundation/jpeg_markers.h"
#include "foundation/owning.h"
#include "foundation/pixel_format.h"
#include "fuzz_input.h"

using namespace korvo;

namespace {

constexpr int kMaxPixels = 1 << 15;

std::vector<uint8_t> encode(decltype(ZIRUDEROR_EncodeJpegToBuffer) entry, RawInfo raw, int quality,
                            int size) {
    auto* block = static_cast<uint8_t*>(std::malloc(size));
    const bool encoded = entry(&raw, &block, &size, quality);
    const MallocPtr<uint8_t> owner(block);
    return {block, block + (encoded ? size : 0)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzz::FuzzInput input(data, size);
    const int height = input.between(1, 1100);
    const int width = input.between(1, std::min(kMaxPixels / height, 600));
    const Owned<RawInfo, ZIRUDEROR_DestroyRawInfo> raw(
        ZIRUDEROR_CreateRawInfo(width, height, input.between(0, 20)));
    const auto pixelBytes = pictureSize(raw->format, width, height);
    for (size_t i = 0; i < pixelBytes.value_or(0); ++i) raw->pixels[i] = data[i % size];
    raw->progressive = input.flag();
    raw->optimise = input.flag();

    std::string text(data, data + input.between(0, std::min<int>(size, 300)));
    ExifGpsInfo gps = {.latitudeRef = {'N', 'N', 'N', static_cast<char>(input.byte())},
                       .processingMethod = text.data()};
    ExifInfo exif = {
        .make = text.data(),
        .orientation = input.byte(),
        .thumbnail = {.present = input.flag(), .length = static_cast<uint32_t>(size), .data = data},
        .gps = input.flag() ? &gps : nullptr};
    if (input.flag()) raw->exif = &exif;

    const int quality = input.between(0, 110);
    const int capacity = input.between(1, 8000);
    const auto jpeg = encode(ZIRUDEROR_EncodeJpegToBuffer, *raw, quality, capacity);
    const bool encodable = pixelBytes && raw->format != KORVO_PIXEL_ARGB8888;
    fuzz::require(encodable ? !jpeg.empty() && jpeg.back() == marker::kEoi : jpeg.empty());

    const bool tablesMayDiffer =
        raw->optimise && (raw->format == KORVO_PIXEL_NV21 || raw->format == KORVO_PIXEL_NV12);
    fuzz::require(encode(ZIRUDEROR_PEncodeJpegToBuffer, *raw, quality, capacity) == jpeg || tablesMayDiffer);
    return 0;
}
