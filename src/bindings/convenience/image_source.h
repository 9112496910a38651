// An image of any type that the probes know, opened for one call.
#pragma once

#include <korvo/jpeg_decode.h>
#include <korvo/probe.h>

#include <optional>

#include "bindings/convenience/front_end.h"
#include "foundation/byte_reader.h"
#include "foundation/dec_info.h"
#include "foundation/owning.h"
#include "foundation/pixel_format.h"
#include "jpeg/decoder/strips/preparation.h"

namespace korvo {

inline constexpr char kTagKorvo[] = "KORVO_STAT";

// The size of a file; 0, with the reason logged under `tag`, when it is of no use.
int32_t fileSize(const char* path, const char* tag, int priority = ANDROID_LOG_INFO);

// Fills `contents` from the start of a file; false when it cannot be opened or is shorter.
bool readFileInto(const char* path, std::span<uint8_t> contents);

// Releases a handle of regions with its index, through the index's own release; not the bytes of a memory
// source.
inline void releaseIndexedJpeg(DecInfo* info) {
    DRAVJ_DestroyJpegInfo(info);
    releaseDecInfo(info);
}

// The same for a handle that may also be left in a strip decode, whose decoders go with it.
inline void releaseJpegSource(DecInfo* info) {
    abortJpegIter(*info);
    releaseDecInfo(info);
}

// A handle over `size` bytes in memory, or over a path when size is 0.
DecInfoPtr openSource(const void* pathOrBuffer, int32_t size, PixelFormat format, uint32_t options = 0);

// Decodes a probed BMP, GIF, WBMP or JPEG; 0 for any other type.
int decodeByType(DecInfo& info, ImageTypeCode type, void* out, Size size, int sampleSize);

// The EXIF orientation of the handle's JPEG; 0 without one.
uint32_t readOrientation(DecInfo& info);

// Whether decodeUpright can stand a picture of that format and orientation upright: always where the
// orientation needs no turn, and else in the RGB formats, I420, NV12, NV21, GRAY8 and I444.
bool turnsUpright(PixelFormat format, uint32_t orientation);

// Turns a picture of orientation 3, 6 or 8 upright in place, and answers the size that it then has; nothing
// when it had to be left as it was.
std::optional<Size> turnUpright(void* pixels, Size size, PixelFormat format, uint32_t orientation);

// Whether decodeUpright decodes a picture of that format and orientation with chroma for each pixel.
bool turnsThroughWholeSamples(PixelFormat format, uint32_t orientation);

// Writes an upright I444 picture in `format`, I420, NV12 or NV21, as the decoder's writers subsample.
void subsample(const uint8_t* planes, Size size, PixelFormat format, uint8_t* out);

// Decodes a picture of `size` in the handle's format through `decode`, a callable that writes the handle's
// format into the buffer it is given and answers whether it did, and turns a picture of orientation 3, 6 or 8
// upright. Answers the size that the picture then has; nothing when the decode failed or the format cannot
// be turned. Chroma halved both ways is decoded for each pixel and subsampled once upright, so that each
// sample covers pixels of the upright picture, as a decode of an upright image gives it.
template <class Decode>
std::optional<Size> decodeUpright(DecInfo& info, void* out, Size size, uint32_t orientation,
                                  Decode&& decode) {
    const PixelFormat format = info.outputFormat;
    if (!turnsUpright(format, orientation)) return std::nullopt;
    if (!turnsThroughWholeSamples(format, orientation)) {
        if (!decode(out)) return std::nullopt;
        return turnUpright(out, size, format, orientation);
    }
    const std::optional<size_t> bytes = pictureSize(KORVO_PIXEL_I444, size.width, size.height);
    auto planes = bytes ? Buffer<uint8_t>::uninitialized(*bytes) : Buffer<uint8_t>();
    if (!planes) return std::nullopt;
    info.outputFormat = KORVO_PIXEL_I444;
    const bool decoded = decode(static_cast<void*>(planes.data()));
    info.outputFormat = format;
    const std::optional<Size> upright =
        decoded ? turnUpright(planes.data(), size, KORVO_PIXEL_I444, orientation) : std::nullopt;
    if (upright) subsample(planes.data(), *upright, format, static_cast<uint8_t*>(out));
    return upright;
}

class ImageSource {
public:
    // Smaller files are read whole, so that several threads can decode them in place.
    static constexpr int32_t kReadWholeLimit = 20 << 20;

    enum class Failure { None, Allocation, Reading, Handle };

    // The path or the bytes must outlive the source.
    static ImageSource ofFile(const char* path, int32_t fileSize, PixelFormat format, uint32_t options = 0);
    static ImageSource ofBytes(const void* bytes, int32_t size, PixelFormat format, uint32_t options = 0);
    // Leaves the file where it is, whatever its size.
    static ImageSource ofPath(const char* path, PixelFormat format, uint32_t options = 0);
    // Over a copy of its own.
    static ImageSource ofCopy(ByteSpan bytes, PixelFormat format, uint32_t options = 0);

    // The rest is for a source that opened. It has been probed.
    Failure failure() const { return failure_; }

    DecInfo& info() const { return *info_; }
    ImageTypeCode type() const { return type_; }
    Size size() const {
        return {static_cast<int32_t>(info_->imageWidth), static_cast<int32_t>(info_->imageHeight)};
    }

    // By the decoder of its type; nonzero means success.
    int decode(void* out, Size outSize, int sampleSize) const;

    // For a decoder that outlives the source: the bytes that it owns become the caller's to free().
    void releaseContents() { contents_.release(); }

private:
    explicit ImageSource(Failure failure) : failure_(failure) {}
    ImageSource(DecInfoPtr info, Buffer<uint8_t> contents);

    Buffer<uint8_t> contents_;  // of a file that was read whole, or the copy
    Owned<DecInfo, releaseJpegSource> info_;
    Failure failure_;
    ImageTypeCode type_ = KORVO_IMAGE_UNKNOWN;
};

}  // namespace korvo
