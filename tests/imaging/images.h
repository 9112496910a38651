// Images as lists of planes, for writing down what an operation should do sample by sample.
#pragma once

#include <korvo/imaging.h>

#include <ostream>

#include "foundation/pixel_format.h"
#include "support/failure_injection.h"
#include "support/guarded_buffer.h"
#include "support/picture.h"

namespace korvo::test {

inline constexpr int kRgba = KORVO_PIXEL_RGBA8888;
inline constexpr int kI420 = KORVO_PIXEL_I420;
inline constexpr int kNv12 = KORVO_PIXEL_NV12;
inline constexpr int kNv21 = KORVO_PIXEL_NV21;

struct Size {
    int width, height;
};

struct Scale {
    Size from, to;
};

inline std::ostream& operator<<(std::ostream& out, Size size) {
    return out << size.width << 'x' << size.height;
}
inline std::ostream& operator<<(std::ostream& out, Scale scale) {
    return out << scale.from << " to " << scale.to;
}

// `values` lands unbracketed after `<<`, so a caller can chain parts, as in TRACE(scale << " at "
// << x). The trace lasts until the enclosing scope ends.
#define TRACE(values) SCOPED_TRACE(testing::Message() << values)

// Rounds up, so an odd side still has chroma for its last pixel: 641 gives 321.
inline int half(int length) { return (length + 1) / 2; }
// The result is dereferenced directly, so the format and size must be ones for which pictureSize
// has an answer.
inline size_t bytesOf(int format, Size size) { return *pictureSize(format, size.width, size.height); }

inline Picture filled(int width, int height, int channels, uint8_t value = 0) {
    return {width, height, channels, Bytes(size_t(width) * height * channels, value)};
}

inline Picture noise(Size size, int channels, uint32_t seed = 1) {
    return {size.width, size.height, channels,
            randomBytes(size_t(size.width) * size.height * channels, seed)};
}

// One plane of pixels, or Y and the chroma planes.
using Planes = std::vector<Picture>;

inline Planes black(int format, Size size) {
    // A packed format has one plane and comes out as zeros, alpha included. Otherwise luma is 0
    // and chroma is 128, the neutral value.
    if (const int bytes = bytesPerPixel(format)) return {filled(size.width, size.height, bytes)};
    const Picture luma = filled(size.width, size.height, 1);
    const Picture chroma = filled(half(size.width), half(size.height), format == kI420 ? 1 : 2, 128);
    return format == kI420 ? Planes{luma, chroma, chroma} : Planes{luma, chroma};
}

inline Planes noisePlanes(int format, Size size) {
    Planes planes = black(format, size);
    uint32_t seed = 0;
    // Each plane has its own seed, so that planes taken for one another show up in a comparison.
    for (Picture& plane : planes) plane.pixels = randomBytes(plane.pixels.size(), ++seed);
    return planes;
}

inline Bytes pack(const Planes& planes) {
    Bytes bytes;
    for (const Picture& plane : planes) bytes.insert(bytes.end(), plane.pixels.begin(), plane.pixels.end());
    return bytes;
}

// Whatever overhangs the canvas is dropped.
inline void paste(const Picture& picture, Picture& canvas, int left, int top) {
    // Only the right and bottom edges are checked: `left` and `top` must not be negative, and both
    // pictures need the same channel count.
    for (int y = 0; y < picture.height && top + y < canvas.height; ++y) {
        for (int x = 0; x < picture.width && left + x < canvas.width; ++x) {
            std::copy_n(picture.at(x, y), picture.channels, canvas.at(left + x, top + y));
        }
    }
}

// The planes of an image in buffers of their own, with unused pixels after each row.
class PaddedSource {
public:
    // The index planes.size() > 1 is 1 if there is a second plane and 0 otherwise, so a packed
    // image is held three times. With paired chroma, `u_` and `v_` both hold the pairs.
    PaddedSource(const Planes& planes, int format)
        : y_(padded(planes[0], kPadding)),
          u_(padded(planes[planes.size() > 1], kPadding / 2)),
          v_(padded(planes.back(), kPadding / 2)),
          size_{planes[0].width, planes[0].height},
          format_(format) {}

    // The record points into this object's buffers, so the object must outlive it. The stride
    // counts pixels, not bytes, which matters for RGBA.
    KvTransformDesc describe(uint8_t* dst, Size scaled, Size canvas, int x, int y) const {
        return {
            .src = y_.data(),
            .src_uv = u_.data(),
            .src_u = u_.data(),
            .src_v = v_.data(),
            .src_width = size_.width,
            .src_height = size_.height,
            .src_stride = size_.width + kPadding,
            .src_plane_height = size_.height,
            .src_format = format_,
            .dst = dst,
            .scaled_width = scaled.width,
            .scaled_height = scaled.height,
            .canvas_width = canvas.width,
            .canvas_height = canvas.height,
            .x = x,
            .y = y,
            .dst_format = format_,
        };
    }

private:
    // Must be even, since chroma rows get half of it: at width 9 luma rows take 15 and chroma rows
    // 5 + 3 = 8, which is half(15). One stride can then describe every plane.
    static constexpr int kPadding = 6;

    static Bytes padded(const Picture& plane, int padding) {
        Picture wide = filled(plane.width + padding, plane.height, plane.channels, kUnwritten);
        paste(plane, wide, 0, 0);
        // Drops the padding after the last row, so the buffer ends with the last pixel. An 8 by 8
        // RGBA plane takes 14 * 8 * 4 - 24 = 424 bytes.
        wide.pixels.resize(wide.pixels.size() - padding * plane.channels);
        return wide.pixels;
    }

    GuardedBuffer y_, u_, v_;
    Size size_;
    int format_;
};

// Whether `operation(dst)` turns an exactly sized, unwritten buffer into `expected`.
inline testing::AssertionResult writes(ByteSpan expected, auto operation) {
    const GuardedBuffer output(expected.size());
    operation(output.data());
    return sameBytes(output, expected);
}

// The expected contents for a call that must write nothing; they have to match the fill that
// writes starts from.
inline Bytes untouched(size_t size) { return Bytes(size, kUnwritten); }

}  // namespace korvo::test
