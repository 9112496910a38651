// The WBMP decoder and its integer helpers.
#include <korvo/bmp.h>

#include "still_request.h"

using namespace korvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    const fuzz::StillRequest request(input);
    const DecInfoPtr info = input.open(request.format, request.options);
    if (!info) return 0;
    ZIRUDERORI_DecodeWBMP(info.get(), request.buffer().data(), request.width, request.height);

    // No more bytes can be packed than are read, so the input's size is enough.
    std::vector<uint8_t> packed(size);
    int index = 0;
    int count = 0;
    DRAVI_WBMPdecodeMultibyte(data, static_cast<int>(size), &index, &count, packed.data());
    // Each byte read carries 7 bits, so shifting by the count drops the padding: 0x81 0x00 packs
    // to 0x0200, and 512 >> 2 is 128.
    DRAVI_WBMPgetMultibyte2Int(packed.data(), count, count);
    return 0;
}
