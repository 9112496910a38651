// The pre-scan: a baseline encode that counts its symbols in place of writing them, so that the real one can
// use tables fitted to the image. Its entry points are in korvo/jpeg_encode_advanced.h.
#pragma once

#include "jpeg/encoder/huffman_tables.h"

namespace korvo::encoder {

struct ImageCounts {
    std::array<SymbolCounts, kHuffmanTableCount> dc{};
    std::array<SymbolCounts, kHuffmanTableCount> ac{};
};

// One strip's task.
struct HuffScanThreadInfo {
    RawInfo raw{};
    int32_t quality = 0;
    int32_t result = 0;
    int32_t done = 0;
    ImageCounts counts;
};

}  // namespace korvo::encoder

// Adds the symbols of an image or strip to two DC and two AC tables of counts.
KORVO_API int rav_get_scanning_huffman_with_ptr(RawInfo* raw, int quality, uint32_t* const* dcCounts,
                                                uint32_t* const* acCounts);

// The body of a strip's thread, given its HuffScanThreadInfo. Returns null.
KORVO_API void* _rav_thread_scan_huffman(void* task);
