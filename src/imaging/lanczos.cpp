// The entry points of the Lanczos resampler.
#include "imaging/lanczos_rows.h"
#include "imaging/lanczos_weights.h"
#include "imaging/planes.h"
#include "imaging/strips.h"

namespace korvo::imaging {
namespace {

// Threads::Yes is for packed images only, as a strip's record has no pitches.
void resample(ConstPlane from, Size source, Plane to, Size output, int pixelBytes, Threads threads) {
    // The strips hold bare pointers to this table and to both weight buffers, so all three must
    // outlive the last strip. If one of them cannot be allocated, the output stays as it was.
    const Buffer<float> table = makeLanczosTable();
    if (!table) return;
    const Buffer<LanczosWeights> columnWeights = makeColumnWeights(table.data(), source.width, output.width);
    const Buffer<LanczosWeights> rowWeights = makeRowWeights(table.data(), source.height, output.height);
    if (!columnWeights || !rowWeights) return;

    // The target pointer starts at the strip's own first row, but the source pointer stays at the
    // top of the image: the kernel reaches three rows to either side, and resampleRows picks
    // source rows and row weights by the row's number in the whole output.
    const auto makeStrip = [&](int firstRow, int rows) {
        return LanczosStrip{source.width, source.height,    output.width,         output.height,
                            from.data,    to.row(firstRow), pixelBytes,           firstRow,
                            rows,         table.data(),     columnWeights.data(), rowWeights.data()};
    };
    const auto layout = StripLayout::nearest(output.height, scalerStripHeight(source.height, output.height));
    // The fallback makes the whole image as one strip. Output bytes are overwritten, not added to,
    // so it gives the same result whatever the target held before.
    if (threads == Threads::No || layout.count < 2 ||
        !runStripsAndDrain(layout, _resize_lanczos_tp, makeStrip)) {
        resampleRows(makeStrip(0, output.height), from.pitch, to.pitch);
    }
}

void resamplePacked(const uint8_t* src, Size source, uint8_t* dst, Size output, int pixelBytes,
                    Threads threads) {
    // A packed row fits its own pitch, so rowsFitPitch matters here for a negative pixel size and
    // for a plane whose byte count overflows.
    if (src == nullptr || dst == nullptr || source.empty() || output.empty() ||
        !rowsFitPitch(int64_t{source.width} * pixelBytes, source, pixelBytes) ||
        !rowsFitPitch(int64_t{output.width} * pixelBytes, output, pixelBytes)) {
        return;
    }
    resample(packedPlane(src, source.width, pixelBytes), source, packedPlane(dst, output.width, pixelBytes),
             output, pixelBytes, threads);
}

}  // namespace
}  // namespace korvo::imaging

using namespace korvo::imaging;

void korvo_resize_lanczos(const uint8_t* src, uint8_t* dst, int srcW, int srcH, int dstW, int dstH,
                          int bytesPerPixel) {
    resamplePacked(src, {srcW, srcH}, dst, {dstW, dstH}, bytesPerPixel, Threads::Yes);
}

void resizeLanczos(const uint8_t* src, int srcW, int srcH, uint8_t* dst, int dstW, int dstH,
                   int bytesPerPixel) {
    resamplePacked(src, {srcW, srcH}, dst, {dstW, dstH}, bytesPerPixel, Threads::No);
}

void KvTransformLanczos(const KvImage* src, KvImage* dst) {
    if (!checkKvImage(src) || !checkKvImage(dst) || src->bytes_per_pixel != dst->bytes_per_pixel) return;
    resample({src->data, src->stride}, {src->width, src->height}, {dst->data, dst->stride},
             {dst->width, dst->height}, src->bytes_per_pixel, Threads::No);
}

int checkKvImage(const KvImage* image) {
    // The minimum of 1 also refuses a stride of 0, which rowsFitPitch alone would accept.
    return image != nullptr && image->data != nullptr &&
           std::min({image->width, image->height, image->stride, image->bytes_per_pixel}) >= 1 &&
           rowsFitPitch(image->stride, {image->width, image->height}, image->bytes_per_pixel);
}

void _resize_lanczos_tp(LanczosStrip* strip) {
    // Widened first, so that the two pitches below are not multiplied as int. The strip's images
    // must be packed, since the pitches come from the widths alone.
    const ptrdiff_t pixelBytes = strip->bytes_per_pixel;
    resampleRows(*strip, strip->src_width * pixelBytes, strip->dst_width * pixelBytes);
}
