/*
 * Times our colour conversions, rotation and scaling against libyuv on one 4000 x 3000 picture.
 * Small adapters give each function, ours and libyuv's, the one signature Operation, and `contest`
 * turns a pair of them into a set-up function. Both sides read the same source and write to the
 * same destination, which starts as a copy of the source, because the rotations work in place and
 * ignore the source.
 */
#include <korvo/imaging.h>
#include <libyuv.h>

#include <cstring>

#include "comparison.h"
#include "inputs.h"

namespace korvo::bench {
namespace {

constexpr int kPitch = kWidth * 4;
constexpr size_t kLumaBytes = size_t{kWidth} * kHeight;
constexpr size_t kRgbaBytes = 4 * kLumaBytes;
// 1440 x 1080 is 0.36 of the full size both ways, so the shape is kept.
constexpr int kSmallWidth = 1440;
constexpr int kSmallHeight = 1080;

// Reads an image of the full size from `src`, and writes at most kRgbaBytes.
using Operation = void (*)(const uint8_t* src, uint8_t* dst);

// The YUV inputs are the photo's leading bytes too: no operation's time depends on what they mean.
std::function<Contest()> contest(Operation ours, Operation peer) {
    // Returns a function, so the picture is not loaded until the set-up is run.
    return [=] {
        const SharedBytes src = share(test::toRgba(picture(Scene::Photo)).pixels), dst = share(*src);
        const auto work = [&](Operation operation) -> Work {
            // Copies the two shared pointers and the operation, so they outlive the set-up. An
            // operation returns nothing, hence the constant true.
            return [=] {
                operation(src->data(), dst->data());
                return true;
            };
        };
        return Contest{work(ours), work(peer)};
    };
}

template <libyuv::FilterMode Filter>
void peerScale(const uint8_t* src, uint8_t* dst) {
    // libyuv's ARGB scaler does for RGBA because it treats the four channels alike.
    libyuv::ARGBScale(src, kPitch, kWidth, kHeight, dst, kSmallWidth * 4, kSmallWidth, kSmallHeight, Filter);
}

void peerScaleI420(const uint8_t* src, uint8_t* dst) {
    // The planes follow each other: Y, then U after the luma bytes, then V a quarter further on.
    // At the small size that is 0, 1,555,200 and 1,944,000, as each chroma plane is 720 x 540.
    constexpr size_t kSmallBytes = size_t{kSmallWidth} * kSmallHeight;
    libyuv::I420Scale(src, kWidth, src + kLumaBytes, kWidth / 2, src + kLumaBytes * 5 / 4, kWidth / 2, kWidth,
                      kHeight, dst, kSmallWidth, dst + kSmallBytes, kSmallWidth / 2,
                      dst + kSmallBytes * 5 / 4, kSmallWidth / 2, kSmallWidth, kSmallHeight,
                      libyuv::kFilterBilinear);
}

// In place like ours, so into a fresh image and back.
void peerRotate(const uint8_t*, uint8_t* image) {
    // Plain new leaves the bytes unset; filling them first would add to the peer's time. The
    // turned rows are 3000 pixels wide, so they take 12,000 bytes, and the total is unchanged.
    const std::unique_ptr<uint8_t[]> rotated(new uint8_t[kRgbaBytes]);
    libyuv::ARGBRotate(image, kPitch, rotated.get(), kHeight * 4, kWidth, kHeight, libyuv::kRotate90);
    std::memcpy(image, rotated.get(), kRgbaBytes);
}

void peerFromNv21(const uint8_t* src, uint8_t* dst) {
    // libyuv names channels from the highest byte of a little-endian word, so its ABGR is R, G, B,
    // A in memory, as ours is.
    libyuv::NV21ToABGR(src, kWidth, src + kLumaBytes, kWidth, dst, kPitch, kWidth, kHeight);
}

void peerToNv21(const uint8_t* src, uint8_t* dst) {
    libyuv::ABGRToNV21(src, kPitch, dst, kWidth, dst + kLumaBytes, kWidth, kWidth, kHeight);
}

// The function is a template argument, so each use is a plain function that converts to Operation
// without any captured state.
template <auto Convert>
void convert(const uint8_t* src, uint8_t* dst) {
    Convert(kWidth, kHeight, src, dst);
}

// `More` holds what some resizers take after the sizes: resize<korvo_resize_lanczos, 4> calls it
// with 4 as the last argument.
template <auto Resize, auto... More>
void resize(const uint8_t* src, uint8_t* dst) {
    Resize(src, dst, kWidth, kHeight, kSmallWidth, kSmallHeight, More...);
}

void rotate(const uint8_t*, uint8_t* image) {
    korvo_rotate(image, kWidth, kHeight, KORVO_PIXEL_RGBA8888, 90);
}

constexpr Operation kPeerBilinear = peerScale<libyuv::kFilterBilinear>;

// `contest` is called here at registration, but it only wraps the pair.
const bool registered =
    add({"imaging/nv21 to rgba", "libyuv", 2.0, contest(convert<nv21_to_rgba8888>, peerFromNv21)}) &&
    add({"imaging/nv21 to rgba, one thread", "libyuv", kNoGoal,
         contest(convert<_nv21_to_rgba8888_sg>, peerFromNv21)}) &&
    add({"imaging/rgba to nv21", "libyuv", kNoGoal, contest(convert<rgba8888_to_nv21>, peerToNv21)}) &&
    add({"imaging/rotate rgba by 90", "libyuv", 1.0, contest(rotate, peerRotate)}) &&
    add({"imaging/four-point rgba", "libyuv, bilinear", 1.5,
         contest(resize<korvo_resize_rgba8888>, kPeerBilinear)}) &&
    add({"imaging/four-point rgba, one thread", "libyuv, bilinear", kNoGoal,
         contest(resize<korvo_resize_rgba8888_sg>, kPeerBilinear)}) &&
    add({"imaging/four-point i420", "libyuv, bilinear", kNoGoal,
         contest(resize<korvo_resize_yuv420>, peerScaleI420)}) &&
    add({"imaging/bilinear rgba", "libyuv", kNoGoal,
         contest(resize<kv_bilinear, KORVO_PIXEL_RGBA8888, nullptr>, kPeerBilinear)}) &&
    add({"imaging/bilinear i420", "libyuv", kNoGoal,
         contest(resize<kv_bilinear, KORVO_PIXEL_I420, nullptr>, peerScaleI420)}) &&
    add({"imaging/lanczos rgba", "libyuv, bilinear", kNoGoal,
         contest(resize<korvo_resize_lanczos, 4>, kPeerBilinear)});

}  // namespace
}  // namespace korvo::bench
