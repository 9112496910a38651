// decodeRegion2 and decodeRegion. A rectangle is decoded at its sample size by its format's own decoder where
// that can place it on the whole picture's grid (JPEG, PNG), else sampled as that decoder samples a whole
// picture, and converted if RGB565 is wanted.
#include <korvo/imaging.h>

#include <algorithm>
#include <optional>

#include "bindings/native/region_clipping.h"
#include "bindings/native/region_kind.h"
#include "formats/bmp/header.h"
#include "formats/common/fit.h"
#include "foundation/arithmetic.h"
#include "foundation/input_source.h"
#include "foundation/owning.h"
#include "foundation/pixel_format.h"

using namespace korvo;

namespace {

constexpr int32_t kSmallestLargeSampleSize = 8;  // from which on every sample size is taken
constexpr int kAlphaByte = 3;                    // of an RGBA8888 pixel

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

bool acceptArguments(const RegionCall& call, RegionInUse& live, const KvDecodeParam* param) {
    // A cancel through the block reaches this handle from now on, and no other.
    if (param && live) (void)aimBlock(*param, static_cast<ImageTypeCode>(live->type), live->decoder);
    if (param && !live) forgetBlock(*param);
    if (!live || !param) return call.entry.fail(call.argumentPoint, false);
    const int32_t sampleSize = param->sampleSize;
    if (sampleSize == 0 || !live->decoder) return call.entry.fail(call.decoderPoint, false);
    if (!live.takeTurnToDecode()) return call.entry.fail(call.argumentPoint, false);
    if (sampleSize == 1 || sampleSize == 2 || sampleSize == 4 || sampleSize >= kSmallestLargeSampleSize)
        return true;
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

// The size of the whole cells of the grid that lie between the edges, so that the cut lies on it.
std::optional<Size> wholeCells(int left, int right, int top, int bottom, int64_t sampleSize) {
    return narrowSize(roundDown(int64_t{right} - left, sampleSize),
                      roundDown(int64_t{bottom} - top, sampleSize));
}

// The rectangle moved up and left onto the grid of the sample size, so that output pixel (i, j) stands for
// pixel (floor(left / s) + i, floor(top / s) + j) of the scaled image; nothing if that leaves the numbers.
std::optional<Rect> onGrid(Rect rect, int32_t sampleSize) {
    const int64_t x = floorDiv(rect.x, sampleSize) * sampleSize,
                  y = floorDiv(rect.y, sampleSize) * sampleSize;
    if (!std::in_range<int32_t>(x) || !std::in_range<int32_t>(y)) return {};
    return Rect{static_cast<int32_t>(x), static_cast<int32_t>(y), rect.width, rect.height};
}

// How each format's own decoder samples its picture down from the stretch of image that each pixel covers, so
// that a region sampled alike comes out as the crop of the picture that the format gives at the sample size.
enum class Sampling {
    Centre,       // the image pixel under the middle of the stretch (GIF)
    MeanOfFour,   // the truncated mean of four samples at its quarter points (most BMP)
    QuarterSums,  // the same, each sample quartered before they are added (WBMP, DNG, other BMP)
};

Sampling samplingOf(const KvRegionHandle& handle) {
    switch (handle.type) {
        case KORVO_IMAGE_GIF:
        case KORVO_IMAGE_ANIMATED_GIF: return Sampling::Centre;
        case KORVO_IMAGE_WBMP: return Sampling::QuarterSums;
        default: {
            // The header is read through a source of its own, whose position no other thread that samples
            // this handle's picture moves.
            const DecInfo* info = infoOf(handle);
            const InputPtr source = info && info->source ? reopenSource(*info->source) : InputPtr();
            const bool quarters = source && formats::bmp::scalesByQuarters(*source);
            return quarters ? Sampling::QuarterSums : Sampling::MeanOfFour;
        }
    }
}

// The picture that a format's own decoder makes of a whole image at a sample size: each side is the image's
// over the sample size rounded to nearest, as the front ends ask, and each of its pixels is sampled from the
// image as that decoder samples. A region sampled alike is a crop of it at every size.
class WholePicture {
public:
    WholePicture(Size image, int32_t sampleSize, Sampling sampling, bool copiesOwnSize)
        : image_(image),
          scaled_(formats::sampledSize(image, sampleSize, formats::SideRounding::Nearest)),
          sampling_(sampling),
          oneToOne_(copiesOwnSize && scaled_ == image) {}

    // The pixels of the image that the cells inside the picture take their samples from; empty if none.
    Rect sources(Rect cells) const {
        const int64_t left = std::max<int64_t>(cells.x, 0), top = std::max<int64_t>(cells.y, 0);
        const int64_t right = std::min<int64_t>(int64_t{cells.x} + cells.width, scaled_.width);
        const int64_t bottom = std::min<int64_t>(int64_t{cells.y} + cells.height, scaled_.height);
        if (left >= right || top >= bottom) return {};
        const int32_t x = across(left).first, y = down(top).first;
        return {x, y, across(right - 1).second + 1 - x, down(bottom - 1).second + 1 - y};
    }

    // Writes the pixels `cells` of the picture from `held`, the pixels `heldRect` of the image; the cells
    // outside the picture are black. False when memory runs out.
    bool sample(const uint8_t* held, Rect heldRect, Rect cells, uint8_t* out) const {
        // The columns of each output pixel in `held`, or -1 outside the picture.
        auto columns = Buffer<int32_t>::uninitialized(cells.width, 2);
        if (!columns) return false;
        for (int32_t i = 0; i < cells.width; ++i) {
            const int64_t x = int64_t{cells.x} + i;
            const auto [left, right] = x >= 0 && x < scaled_.width ? across(x) : std::pair(-1, -1);
            columns.data()[2 * i] = left < 0 ? -1 : left - heldRect.x;
            columns.data()[2 * i + 1] = right - heldRect.x;
        }
        const size_t rowBytes = size_t(heldRect.width) * kRgbaBytes,
                     outRowBytes = size_t(cells.width) * kRgbaBytes;
        const bool sums = !oneToOne_ && sampling_ != Sampling::Centre;
        for (int32_t j = 0; j < cells.height; ++j) {
            uint8_t* row = out + size_t(j) * outRowBytes;
            const int64_t y = int64_t{cells.y} + j;
            if (y < 0 || y >= scaled_.height) {
                std::fill_n(row, outRowBytes, 0);
                continue;
            }
            const auto [top, bottom] = down(y);
            const uint8_t* upper = held + size_t(top - heldRect.y) * rowBytes;
            const uint8_t* lower = held + size_t(bottom - heldRect.y) * rowBytes;
            for (int32_t i = 0; i < cells.width; ++i) {
                uint8_t* pixel = row + size_t(i) * kRgbaBytes;
                const int32_t left = columns.data()[2 * i], right = columns.data()[2 * i + 1];
                if (left < 0) {
                    std::fill_n(pixel, kRgbaBytes, 0);
                    continue;
                }
                const size_t first = size_t(left) * kRgbaBytes, second = size_t(right) * kRgbaBytes;
                if (!sums) {
                    std::copy_n(upper + first, kRgbaBytes, pixel);
                    continue;
                }
                const uint8_t* samples[] = {upper + first, upper + second, lower + first, lower + second};
                for (int c = 0; c < kRgbaBytes; ++c) {
                    const bool quartered = sampling_ == Sampling::QuarterSums && c != kAlphaByte;
                    int sum = 0;
                    for (const uint8_t* sample : samples) sum += quartered ? sample[c] >> 2 : sample[c];
                    pixel[c] = static_cast<uint8_t>(quartered ? sum : sum >> 2);
                }
            }
        }
        return true;
    }

private:
    // The two source positions of pixel `at` along an axis of `length` image pixels and `scaled` picture
    // ones.
    std::pair<int32_t, int32_t> along(int64_t at, int32_t length, int32_t scaled) const {
        if (oneToOne_) return {static_cast<int32_t>(at), static_cast<int32_t>(at)};
        const auto sourceAt = [&](int64_t offset) {
            return static_cast<int32_t>((at * length + offset) / scaled);
        };
        if (sampling_ == Sampling::Centre) return {sourceAt(length / 2), sourceAt(length / 2)};
        return {sourceAt(length / 4), sourceAt(int64_t{length} * 3 / 4)};
    }
    std::pair<int32_t, int32_t> across(int64_t x) const { return along(x, image_.width, scaled_.width); }
    std::pair<int32_t, int32_t> down(int64_t y) const { return along(y, image_.height, scaled_.height); }

    Size image_, scaled_;
    Sampling sampling_;
    bool oneToOne_;  // the picture is the image itself
};

// One rectangle on its way from the image to the output. Results are 1, 0 or a DNG result code.
class RegionJob {
public:
    // `rect` is in pixels of the full image, on the grid of the sample size.
    RegionJob(const RegionCall& call, KvRegionHandle& handle, const KvDecodeParam& param, Rect rect,
              Size outSize)
        : call_(call),
          handle_(handle),
          param_(param),
          kind_(regionKindOf(handle.type)),
          rect_(rect),
          outSize_(outSize) {}

    int run(void* out) const {
        if (param_.colorFormat != KORVO_PIXEL_RGB565) return toRgba(static_cast<uint8_t*>(out));
        if (kind_ == RegionKind::Jpeg) return decodeJpeg(out, KORVO_REGION_RGB565);

        const auto rgba = blankPicture(outSize_);
        if (!rgba) return call_.failToAllocate(kind_);
        const int result = toRgba(rgba.data());
        if (result == 1)
            rgba8888_to_rgb565(outSize_.width, outSize_.height, rgba.data(), static_cast<uint16_t*>(out));
        return result;
    }

private:
    // The JPEG and PNG decoders place a region on the grid of any sample size themselves.
    bool decodesAtSampleSize() const {
        return kind_ == RegionKind::Jpeg || kind_ == RegionKind::Png || param_.sampleSize == 1;
    }

    int toRgba(uint8_t* out) const {
        if (decodesAtSampleSize()) return decode(out);
        return kind_ == RegionKind::WholeImage ? sampleWholeImage(out) : sampleDng(out);
    }

    // The cells of the picture at the sample size that the output shows.
    Rect cells() const {
        const int32_t sampleSize = param_.sampleSize;
        return Rect::at(static_cast<int32_t>(floorDiv(rect_.x, sampleSize)),
                        static_cast<int32_t>(floorDiv(rect_.y, sampleSize)), outSize_);
    }

    // A BMP, GIF or WBMP region is sampled from the kept whole image.
    int sampleWholeImage(uint8_t* out) const {
        const auto* image = static_cast<const uint8_t*>(handle_.wholeImage);
        if (!image) return 0;
        const WholePicture whole(imageSize(), param_.sampleSize, samplingOf(handle_), true);
        return whole.sample(image, Rect::at(0, 0, imageSize()), cells(), out) ? 1
                                                                              : call_.failToAllocate(kind_);
    }

    // A DNG region is rendered over the pixels that its cells take their samples from, which the whole
    // picture resizes by four points and then makes opaque.
    int sampleDng(uint8_t* out) const {
        const WholePicture whole(imageSize(), param_.sampleSize, Sampling::QuarterSums, false);
        // A rectangle that misses the picture is still asked of the renderer, which judges it.
        const Rect sources = whole.sources(cells()).empty() ? rect_ : whole.sources(cells());
        const auto rendered = blankPicture(sources.size());
        if (!rendered) return call_.failToAllocate(kind_);
        const int result =
            DngDecodeRegion2Buf(sources.y, sources.y + sources.height, sources.x, sources.x + sources.width,
                                &param_, dngDecoderOf(handle_), handle_.dngInstance, rendered.data());
        if (result != 1) return result;
        return whole.sample(rendered.data(), sources, cells(), out) ? 1 : call_.failToAllocate(kind_);
    }

    int decode(uint8_t* out) const {
        const auto [x, y, width, height] = rect_;
        switch (kind_) {
            case RegionKind::Jpeg: return decodeJpeg(out, KORVO_REGION_RGBA8888);
            case RegionKind::Png:
                return KvDoDecodeRegionPNGEx(indexOf(handle_), out, x, y, width, height,
                                             KORVO_REGION_RGBA8888, param_.sampleSize);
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

    // In the coordinates of the rectangle.
    Size imageSize() const {
        if (kind_ == RegionKind::WholeImage)
            return {static_cast<int32_t>(infoOf(handle_)->imageWidth),
                    static_cast<int32_t>(infoOf(handle_)->imageHeight)};
        // A DNG rectangle lies in its default crop, as the whole picture does.
        const int cropWidth = getCropSizeWidth(&handle_), cropHeight = getCropSizeHeight(&handle_);
        return {cropWidth > 0 ? cropWidth : getWidth(&handle_),
                cropHeight > 0 ? cropHeight : getHeight(&handle_)};
    }

    int decodeJpeg(void* out, int selector) const {
        const int32_t sampleSize = param_.sampleSize;
        return KvDoDecodeRegionEx(infoOf(handle_), out, static_cast<int>(floorDiv(rect_.x, sampleSize)),
                                  static_cast<int>(floorDiv(rect_.y, sampleSize)), outSize_.width,
                                  outSize_.height, selector, sampleSize);
    }

    const RegionCall& call_;
    KvRegionHandle& handle_;
    const KvDecodeParam& param_;
    RegionKind kind_;
    Rect rect_;
    Size outSize_;
};

}  // namespace

int decodeRegion2(KvRegionHandle* handle, void* out, int outWidth, int outHeight, int left, int right,
                  int top, int bottom, KvDecodeParam* param) {
    RegionInUse live(handle);
    if (!acceptArguments(kIntoCallersPixels, live, param)) return 0;
    if (!out) return kIntoCallersPixels.entry.fail(1547);

    // A DNG takes its size from the rectangle, and every other type from the output.
    const int64_t sampleSize = param->sampleSize;
    const bool isDng = handle->type == KORVO_IMAGE_DNG;
    const auto covered = isDng ? wholeCells(left, right, top, bottom, sampleSize)
                               : narrowSize(outWidth * sampleSize, outHeight * sampleSize);
    if (!covered) return 0;
    const Size outSize = over(*covered, param->sampleSize);
    const auto rect = onGrid(Rect::at(left, top, *covered), param->sampleSize);
    if (!rect || outWidth < 0 || outHeight < 0 || outSize.area() > Size{outWidth, outHeight}.area()) return 0;
    return RegionJob(kIntoCallersPixels, *handle, *param, *rect, outSize).run(out);
}

void* decodeRegion(KvRegionHandle* handle, int left, int right, int top, int bottom, KvDecodeParam* param) {
    RegionInUse live(handle);
    if (!acceptArguments(kIntoNewPicture, live, param)) return nullptr;
    const bool wantsRgb565 = param->colorFormat == KORVO_PIXEL_RGB565;
    const auto covered = wholeCells(left, right, top, bottom, param->sampleSize);
    if (!covered || (wantsRgb565 && handle->type != KORVO_IMAGE_JPEG)) return nullptr;
    const Size outSize = over(*covered, param->sampleSize);
    const auto rect = onGrid(Rect::at(left, top, *covered), param->sampleSize);
    if (outSize.empty() || !rect) return nullptr;

    auto picture = blankPicture(outSize, wantsRgb565 ? KORVO_PIXEL_RGB565 : KORVO_PIXEL_RGBA8888);
    const int result = picture
                           ? RegionJob(kIntoNewPicture, *handle, *param, *rect, outSize).run(picture.data())
                           : kIntoNewPicture.failToAllocate(regionKindOf(handle->type));
    return result == 1 ? picture.release() : nullptr;
}
