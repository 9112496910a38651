// Every DNG query that reads no pixels, on any bytes.
#include <korvo/dng.h>
#include <korvo/dng_metadata.h>

#include "dng/base/error.h"
#include "dng/decoder.h"
#include "fuzz_input.h"

using namespace korvo;

namespace {

// Runs one query on a decoder of its own, and answers whether it succeeded.
template <class Query>
bool succeeds(ByteSpan file, Query query) {
    const int result = dng::resultOrErrorCode([&] {
        KorvoDngDecoder decoder(reinterpret_cast<const char*>(file.data()),
                                static_cast<uint32_t>(file.size()));
        return static_cast<int>(query(decoder));
    });
    return result == KORVO_DNG_OK;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ByteSpan file(data, size);
    static CPKorvoDngExif defaults, exif;
    CPKorvoDngMetadata metadata{};
    const bool isDng =
        succeeds(file, [&](auto& decoder) { return decoder.parseMetadata(&metadata, &defaults, &exif); });
    freeCPKorvoDngMetadata(&metadata);
    succeeds(file, [&](auto& decoder) { return decoder.parseExifInfo(&exif); });
    succeeds(file, [&](auto& decoder) { return decoder.parse_for_metadata(*decoder.mStream); });

    long long xmpOffset = 0;
    int xmpSize = 0;
    if (succeeds(file, [&](auto& decoder) { return decoder.parseXMPInfo(&xmpOffset, &xmpSize, &exif); })) {
        fuzz::require(xmpSize > 0 && static_cast<size_t>(xmpOffset + xmpSize) <= size);
    }

    // The quick summary and the full one describe the same image.
    DngMetaDataSummary summary{};
    if (KDngParseMetaDataBA(reinterpret_cast<const char*>(data), static_cast<int>(size), &summary) == 1 &&
        isDng) {
        fuzz::require(summary.cropOriginX == metadata.CropOriginX &&
                      summary.cropOriginY == metadata.CropOriginY);
        fuzz::require(summary.cropWidth >= 0 && summary.cropWidth <= summary.width);
    }
    return 0;
}
