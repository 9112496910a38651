// Every probe, on any bytes.
#include "foundation/header_probes.h"
#include "fuzz_input.h"

using namespace korvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    const DecInfoPtr info = input.open(KORVO_PIXEL_RGBA8888, 0);
    if (!info) return 0;

    // The probes share this result and the handle, so later ones start from what earlier ones
    // left.
    ParseInfo result;
    if (ZIRUDEROR_Parser(info.get(), &result) != KORVO_IMAGE_UNKNOWN) {
        fuzz::require(isWithinLimits(result.width, result.height) && result.frames >= 1);
    }
    ZIRUDEROR_JpgParser(info.get(), &result);
    ZIRUDEROR_SimpleParserGIF(info.get(), &result, input.between(INT32_MIN, INT32_MAX));
    ZIRUDEROR_GetImageType(info.get());
    // A negative offset turns into a huge number in the cast and fails too; an offset equal to the
    // size passes.
    fuzz::require(static_cast<size_t>(DRAVJ_GetEOIOffset(info->source, &result)) <= size);
    return 0;
}
