// Encoding the strips of a baseline image on several threads, and joining their bytes.
#pragma once

#include <korvo/jpeg_encode_advanced.h>

namespace korvo::encoder {

// One strip's task. It owns its output.
struct EncStripInfo {
    EncStripInfo() = default;
    EncStripInfo(const EncStripInfo&) = delete;
    EncStripInfo& operator=(const EncStripInfo&) = delete;
    ~EncStripInfo();

    RawInfo raw{};
    uint8_t* output = nullptr;
    EncTableInfo* tables = nullptr;  // shared by all strips, which only read it
    int32_t outputSize = 0;          // the capacity, and afterwards the length
    int32_t quality = 0;
    int32_t result = 0;
    int32_t done = 0;
};

// For images of at least kMinRowsForThreads rows, whose arguments have been checked.
bool encodeStripsToFile(RawInfo& image, const char* path, int quality);
bool encodeStripsToMemory(RawInfo& image, uint8_t*& buffer, int& size, int quality);

}  // namespace korvo::encoder

// Encodes one strip into its own buffer, whatever the final destination is. Returns 0.
KORVO_API int _rav_tencode_jpeg_to_file(korvo::encoder::EncStripInfo* strip);
