// decodeRegion2 and decodeRegion. A rectangle is decoded at the reduction that its format offers, resized if
// the sample size asks for more, and converted if RGB565 is wanted.
#include <korvo/imaging.h>

#include <algorithm>
#include <optional>

#include "bindings/native/region_clipping.h"
#include "bindings/native/region_kind.h"
#include "foundation/owning.h"
#include "foundation/pixel_format.h"

using namespace korvo;

namespace {

constexpr int32_t kMaxReduction = 8;  // of the JPEG and PNG decoders

struct RegionCall {
    EntryPoint entry;
    int argumentPoint, decoderPoint, sampleSizePoint;
    int jpegMemoryPoint, pngMemoryPoint, wholeImageMemoryPoint, dngMemoryPoint;

    int failToAllocate(RegionKind kind) const {
        return entry.fail(kind == RegionKind::Jpeg         ? jpegMemoryPoint
                          : kind == RegionKind::Png        ? pngMemoryPoint
                          : kind == RegionKind::WholeImage ? wholeImageMemoryPoint
                                                           : dngMemoryPoint);
    }
};

constexpr RegionCall kIntoCallersPixels = {
    {kTagRegion, "decodeRegion2"}, 1517, 1527, 1535, 1582, 1671, 1757, 1840};
constexpr RegionCall kIntoNewPicture = {{kTagRegion, "decodeRegion"}, 1221, 1231, 1239, 1274, 1339, 1401,
                                        EntryPoint::kSilent};

bool acceptArguments(const RegionCall& call, const KvRegionHandle* handle, const KvDecodeParam* param) {
    if (!handle || !param) return call.entry.fail(call.argumentPoint, false);
    const int32_t sampleSize = param->sampleSize;
    if (sampleSize == 0 || !handle->decoder) return call.entry.fail(call.decoderPoint, false);
    if (sampleSize == 1 || sampleSize == 2 || sampleSize == 4 || sampleSize >= kMaxReduction) return true;
    KORVO_LOG_INFO(kTagRegion, "[%s:%d] - invalid sampleSize : %d\n", call.entry.name, call.sampleSizePoint,
                   sampleSize);
    return false;
}

// Nothing when a side does not fit.
std::optional<Size> narrowSize(int64_t width, int64_t height) {
    if (!std::in_range<int32_t>(width) || !std::in_range<int32_t>(height)) return {};
    return Size{static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

Size over(Size size, int32_t divisor) { return {size.width / divisor, size.height / divisor}; }

Buffer<uint8_t> blankPicture(Size size, PixelFormat format = KORVO_PIXEL_RGBA8888) {
    return Buffer<uint8_t>::zeroed(size.width, size.height, bytesPerPixel(format));
}

// One rectangle on its way from the image to the output. Results are 1, 0 or a DNG result code.
class RegionJob {
public:
    // `rect` is in pixels of the full image.
    RegionJob(const RegionCall& call, const KvRegionHandle& handle, const KvDecodeParam& param, Rect rect,
              Size outSize)
        : call_(call),
          handle_(handle),
          param_(param),
          kind_(regionKindOf(handle.type)),
          rect_(rect),
          outSize_(outSize),
          reduction_(kind_ == RegionKind::Jpeg || kind_ == RegionKind::Png
                         ? std::min(param.sampleSize, kMaxReduction)
                         : 1) {}

    int run(void* out) const {
        if (param_.colorFormat != KORVO_PIXEL_RGB565) return toRgba(static_cast<uint8_t*>(out));
        if (kind_ == RegionKind::Jpeg && !resizes()) return decodeJpeg(out, KORVO_REGION_RGB565);

        const auto rgba = blankPicture(outSize_);
        if (!rgba) return call_.failToAllocate(kind_);
        const int result = toRgba(rgba.data());
        if (result == 1)
            rgba8888_to_rgb565(outSize_.width, outSize_.height, rgba.data(), static_cast<uint16_t*>(out));
        return result;
    }

private:
    bool resizes() const { return reduction_ != param_.sampleSize; }
    Size decodedSize() const { return over(rect_.size(), reduction_); }

    int toRgba(uint8_t* out) const {
        if (!resizes()) return decode(out);
        const Size size = decodedSize();
        const auto decoded = blankPicture(size);
        if (!decoded) return call_.failToAllocate(kind_);
        const int result = decode(decoded.data());
        if (result == 1)
            korvo_resize_rgba8888(decoded.data(), out, size.width, size.height, outSize_.width,
                                  outSize_.height);
        return result;
    }

    int decode(uint8_t* out) const {
        const auto [x, y, width, height] = rect_;
        switch (kind_) {
            case RegionKind::Jpeg: return decodeJpeg(out, KORVO_REGION_RGBA8888);
            case RegionKind::Png:
                return KvDoDecodeRegionPNGEx(indexOf(handle_), out, x, y, width, height,
                                             KORVO_REGION_RGBA8888, reduction_);
            case RegionKind::WholeImage:
                return KvDoDecodeRegionStdEx(handle_.wholeImage, out,
                                             static_cast<int>(infoOf(handle_)->imageWidth),
                                             static_cast<int>(infoOf(handle_)->imageHeight), x, y, width,
                                             height, KORVO_REGION_RGBA8888, 1);
            case RegionKind::Dng:
                return DngDecodeRegion2Buf(y, y + height, x, x + width, &param_, dngDecoderOf(handle_),
                                           handle_.dngInstance, out);
            case RegionKind::None: break;
        }
        return 0;
    }

    int decodeJpeg(void* out, int selector) const {
        return KvDoDecodeRegionEx(infoOf(handle_), out, rect_.x / reduction_, rect_.y / reduction_,
                                  decodedSize().width, decodedSize().height, selector, reduction_);
    }

    const RegionCall& call_;
    const KvRegionHandle& handle_;
    const KvDecodeParam& param_;
    RegionKind kind_;
    Rect rect_;
    Size outSize_;
    int32_t reduction_;  // the part of the sample size that the decoder takes care of
};

}  // namespace

int decodeRegion2(KvRegionHandle* handle, void* out, int outWidth, int outHeight, int left, int right,
                  int top, int bottom, KvDecodeParam* param) {
    if (!acceptArguments(kIntoCallersPixels, handle, param)) return 0;
    if (!out) return kIntoCallersPixels.entry.fail(1547);

    // A DNG takes its size from the rectangle, and every other type from the output.
    const int64_t sampleSize = param->sampleSize;
    const bool isDng = handle->type == KORVO_IMAGE_DNG;
    const auto covered = isDng ? narrowSize(int64_t{right} - left, int64_t{bottom} - top)
                               : narrowSize(outWidth * sampleSize, outHeight * sampleSize);
    if (!covered) return 0;
    const Size outSize = over(*covered, param->sampleSize);
    if (outWidth < 0 || outHeight < 0 || outSize.area() > Size{outWidth, outHeight}.area()) return 0;
    return RegionJob(kIntoCallersPixels, *handle, *param, Rect::at(left, top, *covered), outSize).run(out);
}

void* decodeRegion(KvRegionHandle* handle, int left, int right, int top, int bottom, KvDecodeParam* param) {
    if (!acceptArguments(kIntoNewPicture, handle, param)) return nullptr;
    const bool wantsRgb565 = param->colorFormat == KORVO_PIXEL_RGB565;
    const auto covered = narrowSize(int64_t{right} - left, int64_t{bottom} - top);
    if (!covered || (wantsRgb565 && handle->type != KORVO_IMAGE_JPEG)) return nullptr;
    const Size outSize = over(*covered, param->sampleSize);
    if (outSize.empty()) return nullptr;

    auto picture = blankPicture(outSize, wantsRgb565 ? KORVO_PIXEL_RGB565 : KORVO_PIXEL_RGBA8888);
    const int result =
        picture ? RegionJob(kIntoNewPicture, *handle, *param, Rect::at(left, top, *covered), outSize)
                      .run(picture.data())
                : kIntoNewPicture.failToAllocate(regionKindOf(handle->type));
    return result == 1 ? picture.release() : nullptr;
}
