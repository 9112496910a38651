// The image operations on any sizes, formats and placements, in exactly sized buffers. Whatever has a
// single-thread form must give the same bytes there.
#include <korvo/imaging.h>

#include <array>
#include <vector>

#include "foundation/pixel_format.h"
#include "fuzz_input.h"

using namespace korvo;
using fuzz::FuzzInput;

namespace {

using Bytes = std::vector<uint8_t>;
using Converter = void (*)(int, int, const uint8_t*, uint8_t*);

constexpr int kRgba = KORVO_PIXEL_RGBA8888, kI420 = KORVO_PIXEL_I420, kNv21 = KORVO_PIXEL_NV21;
constexpr size_t kMaxImageBytes = 1 << 16;

// Sides are signed, because negative ones are requested on purpose.
struct Size {
    int width, height;
};

// Empty and negative sizes too, and now and then a height past every threshold for threads.
Size anySize(FuzzInput& input) {
    // Fifteen byte values in sixteen lead here. Braces evaluate left to right, so the width is
    // drawn before the height.
    if (input.byte() % 16 != 15) return {input.between(-1, 40), input.between(-1, 70)};
    // The width stays at 6 or less to keep tall images cheap. The largest RGBA one, 6 by 1300,
    // takes 31200 bytes.
    const int leastHeight = input.oneOf({1024, 70});
    return {input.between(1, 6), input.between(leastHeight, 1300)};
}

// Half the draws may give a number that is no usable format. The other half keep to the three
// formats that have paired operations below.
int anyFormat(FuzzInput& input) {
    return input.flag() ? input.between(-1, 20) : input.oneOf({kRgba, kI420, kNv21});
}

// Never null, so that the sanitizer sees any access to an empty image.
Bytes pattern(size_t size) {
    // Built once and then copied, so two calls with the same size give equal bytes. The
    // comparisons below rely on that. A size above kMaxImageBytes would read past the end of this
    // source, so raise that limit along with any larger side, stride or channel count.
    static const Bytes source = [] {
        Bytes bytes(kMaxImageBytes);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * i / 7);
        return bytes;
    }();
    Bytes bytes;
    // One byte is reserved even for size 0, which gives the empty vector storage to point at.
    bytes.reserve(std::max<size_t>(size, 1));
    bytes.assign(source.begin(), source.begin() + size);
    return bytes;
}

// A format and size for which pictureSize has no value give an empty image, so a call that touches
// it anyway is caught.
Bytes image(int format, Size size) {
    return pattern(pictureSize(format, size.width, size.height).value_or(0));
}

// Both buffers start from the same pattern, so bytes that neither form writes compare equal, and a
// byte written by only one of them normally shows up. The output is taken by value and leaves the
// caller's buffer as it was.
void requireSame(Bytes output, auto single, auto threaded, auto call) {
    Bytes other = pattern(output.size());
    call(single, output.data());
    call(threaded, other.data());
    fuzz::require(output == other);
}

void resize(FuzzInput& input) {
    const Size from = anySize(input), to = anySize(input);
    const int format = input.oneOf({kRgba, kI420, kNv21});
    const Bytes src = image(format, from);
    // Works in two stages: call(more...) fixes the trailing arguments, and the result takes a
    // function and a destination. So call(format, nullptr) ends in scale(src, dst, four sides,
    // format, nullptr). The inner lambda copies the extra arguments because they are gone once the
    // outer one returns.
    const auto call = [&](auto... more) {
        return [&, more...](auto scale, uint8_t* dst) {
            scale(src.data(), dst, from.width, from.height, to.width, to.height, more...);
        };
    };
    requireSame(image(format, to), kv_bilinear_sg, kv_bilinear, call(format, nullptr));
    // There is no second form to compare with here, so only memory errors and crashes can show.
    // The temporary image lives until the end of the statement.
    call(format)(kv_bilinear_ex, image(format, to).data());
    if (format == kI420)
        requireSame(image(format, to), korvo_resize_yuv420_sg, korvo_resize_yuv420_tps, call());
    if (format == kNv21) requireSame(image(format, to), korvo_resize_nv21_sg, korvo_resize_nv21_tps, call());
    if (format != kRgba) return;
    requireSame(image(format, to), korvo_resize_rgba8888_sg, korvo_resize_rgba8888_tps, call());
    call()(korvo_resize_nearest_rgba8888, image(format, to).data());
    call()(korvo_resize_rgb888, image(KORVO_PIXEL_RGB888, to).data());
}

void resample(FuzzInput& input) {
    const Size from = anySize(input), to = anySize(input);
    // Counts outside the usual 1 to 4 are drawn too. Where checkedProduct gives no value, the
    // buffers are empty.
    const int channels = input.between(-1, 5);
    const auto pixels = [&](Size size) {
        return pattern(checkedProduct(size.width, size.height, channels).value_or(0));
    };
    korvo_resize_lanczos(pixels(from).data(), pixels(to).data(), from.width, from.height, to.width, to.height,
                         channels);
}

void place(FuzzInput& input) {
    const Size source = anySize(input), scaled = anySize(input), canvas = anySize(input);
    // The stride is at least 1 even for an empty or negative width, and up to 3 pixels longer than
    // the row: width 0 with a draw of 2 gives 3.
    const int format = anyFormat(input), stride = std::max(source.width, 1) + input.between(0, 3);
    // Chroma sides are halved and rounded up, so stride 5 and height 7 give 3 by 4.
    const Size chroma{(stride + 1) / 2, (source.height + 1) / 2};
    // A packed format gets its own pixel size. Anything else gets a plane of one byte per pixel,
    // to which the chroma buffers below belong.
    const Bytes y = image(bytesPerPixel(format) ? format : KORVO_PIXEL_GRAY8, {stride, source.height});
    // One plane serves as both U and V. The interleaved pairs borrow the RGB565 size, as both take
    // two bytes per element.
    const Bytes u = image(KORVO_PIXEL_GRAY8, chroma), pairs = image(KORVO_PIXEL_RGB565, chroma);
    // The destination stays null here and is filled in for each call by the lambda below.
    // Rotations go in steps of 45 degrees, so a draw of 3 gives 135, which is not a quarter turn.
    const KvTransformDesc desc{
        .src = y.data(),
        .src_uv = pairs.data(),
        .src_u = u.data(),
        .src_v = u.data(),
        .src_width = source.width,
        .src_height = source.height,
        .src_stride = stride,
        .src_format = format,
        .scaled_width = scaled.width,
        .scaled_height = scaled.height,
        .canvas_width = canvas.width,
        .canvas_height = canvas.height,
        .x = input.between(-1, 40),
        .y = input.between(-1, 40),
        .dst_format = anyFormat(input),
        .rotation = 45 * input.between(0, 8),
        .bt709 = input.flag(),
    };
    // Each call gets a fresh copy, so nothing that an operation changes in its description reaches
    // the next one.
    const auto onto = [&](uint8_t* dst) {
        KvTransformDesc copy = desc;
        copy.dst = dst;
        return copy;
    };

    Bytes output = image(desc.dst_format, canvas);
    KvTransformDesc d = onto(output.data());
    // A result of 0 must mean that nothing was written: the canvas still has to equal a newly made
    // pattern.
    if (korvo_image_transform(&d) == 0) fuzz::require(output == image(desc.dst_format, canvas));

    // Binds the chroma planes first, then takes the function and destination: none for RGBA, two
    // for I420, one for NV21. The description d is rebuilt on each call, so both forms of a pair
    // start from equal ones.
    const auto call = [&](auto... planes) {
        return [&, planes...](auto resizeOnto, uint8_t* dst) {
            d = onto(dst);
            // The two argument lists differ, and only the branch that fits the number of planes is
            // instantiated.
            if constexpr (sizeof...(planes) == 0) {
                resizeOnto(y.data(), source.width, source.height, &d);
            } else {
                resizeOnto(y.data(), planes..., nullptr, source.width, source.height, 0, 0, &d);
            }
        };
    };
    // From here the canvas is in the source format, as these resizers do not convert, so the
    // buffer is made anew.
    output = image(format, canvas);
    if (format == kRgba)
        requireSame(output, korvo_resize_rgba_keep_ratio_sg, korvo_resize_rgba_keep_ratio_tps, call());
    if (format == kI420)
        requireSame(output, korvo_resize_y_u_v_sg, korvo_resize_y_u_v_tps, call(u.data(), u.data()));
    if (format == kNv21) requireSame(output, korvo_resize_y_nv_sg, korvo_resize_y_nv_tps, call(pairs.data()));

    // This one converts while it resizes, and so needs an RGBA canvas of four bytes per pixel.
    Bytes pixels = image(kRgba, canvas);
    d = onto(pixels.data());
    if (format == kNv21) {
        korvo_resize_y_nv21_to_rgba_keep_ratio(y.data(), pairs.data(), source.width, source.height, &d);
    }
}

void convert(FuzzInput& input) {
    struct Conversion {
        int from, to;
        Converter single, threaded;
    };
    // Each row ties a source and a target format to two forms of one conversion. The buffers are
    // sized from the formats, so a row with the wrong one would report false errors. NV12 sources
    // use the NV21 size, since the two differ only in the order of the chroma bytes.
    const Conversion conversion = input.oneOf<Conversion>({
        {kRgba, kI420, _rgba8888_to_yuv420_sg, rgba8888_to_yuv420},
        {kRgba, kNv21, _rgba8888_to_nv21_sg, _rgba8888_to_nv21_tps},
        {kNv21, kRgba, _nv21_to_rgba8888_sg, _nv21_to_rgba8888_tps},
        {kNv21, KORVO_PIXEL_BGRA8888, _nv12_to_bgra8888_sg, _nv12_to_bgra8888_tps},
        {kNv21, KORVO_PIXEL_RGB888, _nv21_to_rgb888_sg, _nv21_to_rgb888_tps},
        {kI420, kRgba, _yuv420_to_rgba8888_709_sg, _yuv420_to_rgba8888_709_tps},
        {kI420, kNv21, _yuv420_to_nv21_sg, _yuv420_to_nv21_tps},
        {kNv21, kNv21, _yuv_nv_reverse_sg, _yuv_nv_reverse_tps},
    });
    const Size size = anySize(input);
    const Bytes src = image(conversion.from, size);
    requireSame(image(conversion.to, size), conversion.single, conversion.threaded,
                [&](Converter form, uint8_t* dst) { form(size.width, size.height, src.data(), dst); });
}

void rotate(FuzzInput& input) {
    const Size size = anySize(input);
    const int format = anyFormat(input), degrees = 90 * input.between(0, 3);
    Bytes pixels = image(format, size);
    if (korvo_rotate(pixels.data(), size.width, size.height, format, degrees)) {
        // A quarter turn swaps the sides: 3 by 5 turned by 90 becomes 5 by 3, and turning that by
        // 270 restores it. A half turn keeps them.
        const Size turned = degrees == 180 ? size : Size{size.height, size.width};
        fuzz::require(korvo_fast_rotate(pixels.data(), turned.width, turned.height, format, 360 - degrees));
    }
    // Covers both outcomes: a rotation and its inverse must restore the image, and a refused
    // rotation must not have touched it.
    fuzz::require(pixels == image(format, size));
}

void blend(FuzzInput& input) {
    const Size size = anySize(input), canvas = anySize(input);
    const bool over888 = input.flag();
    // The RGBA5658 overlay borrows the RGB888 size, three bytes per pixel.
    const Bytes overlay = image(over888 ? kRgba : KORVO_PIXEL_RGB888, size);
    Bytes pixels = image(over888 ? KORVO_PIXEL_RGB888 : KORVO_PIXEL_RGB565, canvas);
    ZIRUDEROR_CODEC_Blend(overlay.data(), pixels.data(), size.width, size.height, canvas.width, canvas.height,
                          input.between(-1, 40), input.between(-1, 40),
                          over888 ? KORVO_BLEND_RGBA8888_OVER_RGB888 : KORVO_BLEND_RGBA5658_OVER_RGB565);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // There is no file here, only a request, which a seed holds in its first bytes.
    constexpr size_t kRequestBytes = 32;
    // Choices are read from the end of this span, so with 100 bytes of input the first one comes
    // from data[31], and a 10-byte seed starts at data[9]. Once the span is used up, draws give
    // zero.
    FuzzInput input(data, std::min(size, kRequestBytes));
    // The operations share one signature, which lets the list deduce a single function pointer
    // type. A byte of 8 picks index 2, place.
    input.oneOf({resize, resample, place, convert, rotate, blend})(input);
    return 0;
}
