// What the exported DNG calls share: where their bytes come from, and where their pixels go.
#pragma once

#include <korvo/dng.h>
#include <korvo/kv_param.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "dng/base/error.h"
#include "dng/decoder.h"
#include "foundation/geometry.h"
#include "foundation/huge_pages.h"
#include "foundation/owning.h"

namespace korvo::dng {

// A file when `path` is set, and otherwise the caller's bytes.
struct Source {
    const char* path = nullptr;
    const char* buffer = nullptr;
    uint32_t length = 0;

    static Source file(const char* path) { return {.path = path ? path : ""}; }
    static Source memory(const char* buffer, int64_t length) {
        return {.buffer = buffer, .length = buffer && length > 0 ? static_cast<uint32_t>(length) : 0};
    }

    bool isEmpty() const { return !path && length == 0; }

    std::unique_ptr<KorvoDngDecoder> open() const {
        return path ? std::make_unique<KorvoDngDecoder>(path)
                    : std::make_unique<KorvoDngDecoder>(buffer, length);
    }
};

// Pixel memory that is either the caller's, or ours until it is released to a caller who will free() it.
class Pixels {
public:
    Pixels() = default;
    explicit Pixels(uint8_t* borrowed) : borrowed_(borrowed) {}

    // Zeroed. Failure is thrown with the result code for it.
    static Pixels allocate(uint32_t width, uint32_t height, size_t bytesPerPixel) {
        Pixels pixels;
        pixels.owned_ = Buffer<uint8_t>::zeroed(width, height, bytesPerPixel);
        if (!pixels.owned_) throw KorvoDngException(KORVO_DNG_NO_PIXEL_BUFFER);
        preferHugePages(pixels.owned_.data(), pixels.owned_.size());
        return pixels;
    }

    uint8_t* data() const { return owned_ ? owned_.data() : borrowed_; }
    uint8_t* release() { return owned_.release(); }

private:
    Buffer<uint8_t> owned_;
    uint8_t* borrowed_ = nullptr;
};

// The caller's pixels. One that sized them by a probe gives that size, since the file may have changed since.
struct Output {
    void* pixels = nullptr;
    std::optional<Size> size;
};

// Whether the size query that every decode begins with accepts the source, which a caller can ask before
// it makes a picture by the size of the metadata summary.
bool isDecodable(const Source& source);

// KDngDecodeFile2Buf and KDngDecodeBuffer2Buf. A picture of another size than the output's is not decodable.
int decodeInto(const Source& source, const Output& output, int rgbaFlag, KvDecodeParam* params);

// Deletes a region decoder that has been withdrawn from the live handles, and its instance; either may be
// null.
void destroyRegionDecoder(KorvoDngDecoder* decoder, DngInstance* instance);

}  // namespace korvo::dng
