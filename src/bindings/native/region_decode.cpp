// decodeRegion2 and decodeRegion. A rectangle is decoded at its sample size by its format's own decoder where
// that can place it on the whole picture's grid (JPEG, PNG), else sampled as that decoder samples a whole
// picture, and made RGB565 as the whole picture is if that is wanted. Only the cells inside the whole picture
// are written.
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
#include "jpeg/decoder/types.h"

using namespace korvo;

namespace {

constexpr uint16_t kConvertedWhite = 0xFFFF, kWbmpWhite = 0xFFDF;  // in RGB565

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
    // A region comes in these two layouts alone: any other is refused, never answered in one of them.
    const int32_t format = param->colorFormat;
    if (format != KORVO_PIXEL_RGBA8888 && format != KORVO_PIXEL_RGB565)
        return call.entry.fail(call.argumentPoint, false);
    const int32_t sampleSize = param->sampleSize;
    if (sampleSize == 0 || !live->decoder) return call.entry.fail(call.decoderPoint, false);
    if (!live.takeTurnToDecode()) return call.entry.fail(call.argumentPoint, false);
    if (sampleSize <= 0 || !isRegionSampleSize(static_cast<uint32_t>(sampleSize))) {
        KORVO_LOG_INFO(kTagRegion, "[%s:%d] - invalid sampleSize : %d\n", call.entry.name,
                       call.sampleSizePoint, sampleSize);
        return false;
    }
    return true;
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

// The image rows [first, end) that hold the picture; a scaled row with a sample from any other is opaque
// black.
struct RowSpan {
    int32_t first, end;
};

// How the kept whole image of a BMP, GIF or WBMP handle is sampled.
struct WholeImageSampling {
    Sampling sampling;
    RowSpan held;
};

WholeImageSampling samplingOf(const KvRegionHandle& handle, int32_t height) {
    const RowSpan every = {0, height};
    switch (handle.type) {
        case KORVO_IMAGE_GIF:
        case KORVO_IMAGE_ANIMATED_GIF: return {Sampling::Centre, every};
        case KORVO_IMAGE_WBMP: return {Sampling::QuarterSums, every};
        default: {
            // The header is read through a source of its own, whose position no other thread that samples
            // this handle's picture moves.
            const DecInfo* info = infoOf(handle);
            const InputPtr source = info && info->source ? reopenSource(*info->source) : InputPtr();
            const auto stored = source ? formats::bmp::storedPicture(*source) : std::nullopt;
            if (!stored) return {Sampling::MeanOfFour, every};
            return {stored->quartered ? Sampling::QuarterSums : Sampling::MeanOfFour,
                    {stored->firstHeld, stored->endHeld}};
        }
    }
}

// The picture that a format's own decoder makes of a whole image at a sample size: each side is the image's
// over the sample size rounded to nearest, as the front ends ask, and each of its pixels is sampled from the
// image as that decoder samples. A region sampled alike is a crop of it at every size.
class WholePicture {
public:
    WholePicture(Size image, int32_t sampleSize, Sampling sampling, bool copiesOwnSize,
                 RowSpan held = {0, INT32_MAX})
        : image_(image),
          scaled_(formats::sampledSize(image, sampleSize, formats::SideRounding::Nearest)),
          sampling_(sampling),
          oneToOne_(copiesOwnSize && scaled_ == image),
          held_(held) {}

    // Whether each pixel is one of the image's, so that it can be taken in any pixel format.
    bool copies() const { return oneToOne_ || sampling_ == Sampling::Centre; }

    // The pixels of the image that the cells inside the picture take their samples from; empty if none.
    Rect sources(Rect cells) const {
        const Rect shown = clip(cells, Rect::at(0, 0, scaled_));
        if (shown.empty()) return {};
        const int32_t x = across(shown.x).first, y = down(shown.y).first;
        return {x, y, across(shown.right() - 1).second + 1 - x, down(shown.bottom() - 1).second + 1 - y};
    }

    // Writes the pixels `cells` of the picture from `held`, the pixels `heldRect` of the image, in pixels of
    // `pixelBytes`: RGBA8888 unless the picture copies(). The cells outside the picture are black. False when
    // memory runs out.
    bool sample(const uint8_t* held, Rect heldRect, Rect cells, uint8_t* out,
                int pixelBytes = kRgbaBytes) const {
        const size_t rowBytes = size_t(heldRect.width) * pixelBytes,
                     outRowBytes = size_t(cells.width) * pixelBytes;
        const bool inside = cells.x >= 0 && cells.y >= 0 && int64_t{cells.x} + cells.width <= scaled_.width &&
                            int64_t{cells.y} + cells.height <= scaled_.height;
        if (oneToOne_ && inside) {
            for (int32_t j = 0; j < cells.height; ++j) {
                const uint8_t* from = held + size_t(cells.y + j - heldRect.y) * rowBytes +
                                      size_t(cells.x - heldRect.x) * pixelBytes;
                std::copy_n(from, outRowBytes, out + size_t(j) * outRowBytes);
            }
            return true;
        }
        // The columns of each output pixel in `held`, or -1 outside the picture.
        auto columns = Buffer<int32_t>::uninitialized(cells.width, 2);
        if (!columns) return false;
        for (int32_t i = 0; i < cells.width; ++i) {
            const int64_t x = int64_t{cells.x} + i;
            const auto [left, right] = x >= 0 && x < scaled_.width ? across(x) : std::pair(-1, -1);
            columns.data()[2 * i] = left < 0 ? -1 : left - heldRect.x;
            columns.data()[2 * i + 1] = right - heldRect.x;
        }
        const bool sums = !copies();
        for (int32_t j = 0; j < cells.height; ++j) {
            uint8_t* row = out + size_t(j) * outRowBytes;
            const int64_t y = int64_t{cells.y} + j;
            if (y < 0 || y >= scaled_.height) {
                std::fill_n(row, outRowBytes, 0);
                continue;
            }
            const auto [top, bottom] = down(y);
            if (sums && (top < held_.first || bottom >= held_.end)) {
                for (int32_t i = 0; i < cells.width; ++i) {
                    const int32_t left = columns.data()[2 * i];
                    uint8_t* pixel = row + size_t(i) * kRgbaBytes;
                    std::fill_n(pixel, kRgbaBytes, 0);
                    if (left >= 0) pixel[kAlphaByte] = UINT8_MAX;
                }
                continue;
            }
            const uint8_t* upper = held + size_t(top - heldRect.y) * rowBytes;
            const uint8_t* lower = held + size_t(bottom - heldRect.y) * rowBytes;
            for (int32_t i = 0; i < cells.width; ++i) {
                uint8_t* pixel = row + size_t(i) * pixelBytes;
                const int32_t left = columns.data()[2 * i], right = columns.data()[2 * i + 1];
                if (left < 0) {
                    std::fill_n(pixel, pixelBytes, 0);
                    continue;
                }
                const size_t first = size_t(left) * pixelBytes, second = size_t(right) * pixelBytes;
                if (!sums) {
                    std::copy_n(upper + first, pixelBytes, pixel);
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
    RowSpan held_;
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
        const bool rgb565 = param_.colorFormat == KORVO_PIXEL_RGB565;
        if (kind_ == RegionKind::Jpeg)
            return decodeJpeg(out, rgb565 ? KORVO_REGION_RGB565 : KORVO_REGION_RGBA8888);

        // The cells outside the whole picture keep what the output held, as a JPEG region leaves them.
        const Rect asked = cells();
        const Size picture =
            formats::sampledSize(imageSize(), param_.sampleSize, formats::SideRounding::Nearest);
        const Rect shown = clip(asked, Rect::at(0, 0, picture));
        const PixelFormat format = rgb565 ? KORVO_PIXEL_RGB565 : KORVO_PIXEL_RGBA8888;
        if (shown.empty()) return kind_ == RegionKind::Dng ? blankIfGood(asked, format, out) : 0;
        if (shown == asked) return decodeCells(shown, out);
        const auto part = blankPicture(shown.size(), format);
        if (!part) return call_.failToAllocate(kind_);
        const int result = decodeCells(shown, part.data());
        if (result != 1) return result;
        const size_t pixelBytes = bytesPerPixel(format), partRow = size_t(shown.width) * pixelBytes;
        for (int32_t row = 0; row < shown.height; ++row) {
            const size_t at =
                (size_t(shown.y - asked.y + row) * asked.width + size_t(shown.x - asked.x)) * pixelBytes;
            std::copy_n(part.data() + row * partRow, partRow, static_cast<uint8_t*>(out) + at);
        }
        return 1;
    }

private:
    // The cells of the picture at the sample size that the output shows.
    Rect cells() const {
        const int32_t sampleSize = param_.sampleSize;
        return Rect::at(static_cast<int32_t>(floorDiv(rect_.x, sampleSize)),
                        static_cast<int32_t>(floorDiv(rect_.y, sampleSize)), outSize_);
    }

    // Cells that lie inside the picture, packed in the output's pixel format.
    int decodeCells(Rect cells, void* out) const {
        auto* pixels = static_cast<uint8_t*>(out);
        if (param_.colorFormat != KORVO_PIXEL_RGB565) return toRgba(cells, pixels);
        const OwnRgb565 own =
            kind_ == RegionKind::WholeImage ? ownRgb565Of(handle_.type, *infoOf(handle_)) : OwnRgb565::None;
        // Where each pixel is one of the image's, it is the decoder's own.
        const bool ownPixels = own != OwnRgb565::None && wholeImagePicture().copies();
        if (ownPixels && own == OwnRgb565::Decoded) {
            const uint16_t* decoded = decodedRgb565Of(handle_);
            if (!decoded) return call_.failToAllocate(kind_);
            return sampleWholeImage(wholeImagePicture(), reinterpret_cast<const uint8_t*>(decoded), cells,
                                    pixels, kRgb565Bytes);
        }
        const auto rgba = blankPicture(cells.size());
        if (!rgba) return call_.failToAllocate(kind_);
        const int result = toRgba(cells, rgba.data());
        if (result != 1) return result;
        auto* rgb565 = reinterpret_cast<uint16_t*>(out);
        rgba8888_to_rgb565(cells.width, cells.height, rgba.data(), rgb565);
        if (ownPixels) std::replace(rgb565, rgb565 + cells.size().area(), kConvertedWhite, kWbmpWhite);
        return 1;
    }

    int toRgba(Rect cells, uint8_t* out) const {
        const int32_t s = param_.sampleSize;
        switch (kind_) {
            case RegionKind::Png:
                return KvDoDecodeRegionPNGEx(indexOf(handle_), out, cells.x * s, cells.y * s, cells.width * s,
                                             cells.height * s, KORVO_REGION_RGBA8888, s);
            case RegionKind::WholeImage:
                return sampleWholeImage(wholeImagePicture(), static_cast<const uint8_t*>(handle_.wholeImage),
                                        cells, out, kRgbaBytes);
            case RegionKind::Dng:
                return s == 1 ? DngDecodeRegion2Buf(cells.y, cells.bottom(), cells.x, cells.right(), &param_,
                                                    dngDecoderOf(handle_), handle_.dngInstance, out)
                              : sampleDng(cells, out);
            case RegionKind::Jpeg:
            case RegionKind::None: break;
        }
        return 0;
    }

    WholePicture wholeImagePicture() const {
        const WholeImageSampling sampling = samplingOf(handle_, imageSize().height);
        return WholePicture(imageSize(), param_.sampleSize, sampling.sampling, true, sampling.held);
    }

    // A BMP, GIF or WBMP region is sampled from the kept whole image.
    int sampleWholeImage(const WholePicture& whole, const uint8_t* image, Rect cells, uint8_t* out,
                         int pixelBytes) const {
        if (!handle_.wholeImage) return 0;
        return whole.sample(image, Rect::at(0, 0, imageSize()), cells, out, pixelBytes)
                   ? 1
                   : call_.failToAllocate(kind_);
    }

    // A DNG region is rendered over the pixels that its cells take their samples from, which the whole
    // picture resizes by four points and then makes opaque.
    int sampleDng(Rect cells, uint8_t* out) const {
        const WholePicture whole(imageSize(), param_.sampleSize, Sampling::QuarterSums, false);
        const Rect sources = whole.sources(cells);
        const auto rendered = blankPicture(sources.size());
        if (!rendered) return call_.failToAllocate(kind_);
        const int result =
            DngDecodeRegion2Buf(sources.y, sources.y + sources.height, sources.x, sources.x + sources.width,
                                &param_, dngDecoderOf(handle_), handle_.dngInstance, rendered.data());
        if (result != 1) return result;
        return whole.sample(rendered.data(), sources, cells, out) ? 1 : call_.failToAllocate(kind_);
    }

    // A DNG rectangle that misses the picture is still asked of the renderer, which judges the file; when
    // that is good, the output is black, as the renderer's own answer for it is.
    int blankIfGood(Rect cells, PixelFormat format, void* out) const {
        const auto rendered = blankPicture(rect_.size());
        if (!rendered) return call_.failToAllocate(kind_);
        const int result = DngDecodeRegion2Buf(rect_.y, rect_.bottom(), rect_.x, rect_.right(), &param_,
                                               dngDecoderOf(handle_), handle_.dngInstance, rendered.data());
        if (result == 1)
            std::fill_n(static_cast<uint8_t*>(out), cells.size().area() * bytesPerPixel(format), 0);
        return result;
    }

    // In the coordinates of the rectangle.
    Size imageSize() const {
        if (kind_ == RegionKind::WholeImage)
            return {static_cast<int32_t>(infoOf(handle_)->imageWidth),
                    static_cast<int32_t>(infoOf(handle_)->imageHeight)};
        if (kind_ == RegionKind::Png)
            return {static_cast<int32_t>(std::min<uint32_t>(indexOf(handle_)->width, INT32_MAX)),
                    static_cast<int32_t>(std::min<uint32_t>(indexOf(handle_)->height, INT32_MAX))};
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
