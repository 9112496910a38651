// Calls that take a row pitch refuse one that their rows do not fit, before they read or write.
#include "imaging/images.h"

namespace korvo::test {
namespace {

// The scaled picture is placed at (1, 1), where it ends at column 31 and row 21 and so lies inside
// the canvas. The pitch is then the one thing in the record that can be wrong.
constexpr Size kSource{100, 20}, kScaled{30, 20}, kCanvas{40, 30};

// A source whose planes are exactly as large as `stride` says: rows `stride` pixels apart, the last one
// cut to the width.
class StridedSource {
public:
    // The sizes of the planes come from member functions that read the format and the stride, so
    // those two fields have to be declared, and thus initialised, before the buffers.
    StridedSource(int format, int stride)
        : format_(format),
          stride_(stride),
          y_(planeBytes(stride * pixelBytes(), kSource.width * pixelBytes(), kSource.height)),
          u_(planeBytes(chromaPitch(), half(kSource.width) * chromaBytes(), half(kSource.height))),
          v_(u_.size()) {}

    // The record borrows the planes, so this object must outlive the call that uses it. The first
    // chroma plane serves both as the U plane and as the interleaved pair, and the canvas format
    // starts out equal to the source format.
    KvTransformDesc describe(uint8_t* dst) const {
        return {.src = y_.data(),
                .src_uv = u_.data(),
                .src_u = u_.data(),
                .src_v = v_.data(),
                .src_width = kSource.width,
                .src_height = kSource.height,
                .src_stride = stride_,
                .src_plane_height = kSource.height,
                .src_format = format_,
                .dst = dst,
                .scaled_width = kScaled.width,
                .scaled_height = kScaled.height,
                .canvas_width = kCanvas.width,
                .canvas_height = kCanvas.height,
                .x = 1,
                .y = 1,
                .dst_format = format_};
    }

private:
    int pixelBytes() const { return format_ == kRgba ? 4 : 1; }
    int chromaBytes() const { return format_ == kI420 ? 1 : 2; }
    // Bytes from one chroma row to the next, with odd strides rounded up: a stride of 99 gives 50
    // for I420 and 100 for the interleaved formats.
    int chromaPitch() const { return format_ == kI420 ? (stride_ + 1) / 2 : (stride_ + 1) / 2 * 2; }

    // At least one byte, so that even a negative pitch describes a buffer to guard.
    static size_t planeBytes(int pitch, int row, int rows) {
        // RGBA at a stride of 10 gives 40 * 19 + 400 = 1160 bytes, since the last row counts in
        // full. At a stride of -100 the sum is -7200, which becomes 1. The product is taken in 64
        // bits, and the clamp comes before the conversion to an unsigned size, where a negative
        // sum would turn huge.
        return size_t(std::max<int64_t>(int64_t{pitch} * (rows - 1) + row, 1));
    }

    int format_;
    int stride_;
    GuardedBuffer y_, u_, v_;
};

using Placed = void (*)(KvTransformDesc);

struct Entry {
    const char* name;
    int format;
    // This sizes the canvas that is checked and does not reach the call. An entry whose function
    // reads the target format from the record has to set it there itself.
    int canvasFormat;
    Placed call;
    bool threaded;  // a pitch below 1 then stands for the width
};

// The placed YUV resizers, called with the planes of the record.
template <auto resize>
void planar(KvTransformDesc d) {
    // The record is passed by value, so its address is that of a copy which lives until the call
    // returns. As the resizer is a template argument, each instance is a plain function that fits
    // the pointer type of the table.
    resize(d.src, d.src_u, d.src_v, d.src_width, d.src_height, &d);
}
template <auto resize>
void planarForm(KvTransformDesc d) {
    resize(d.src, d.src_u, d.src_v, nullptr, d.src_width, d.src_height, 0, 0, &d);
}
template <auto resize>
void paired(KvTransformDesc d) {
    resize(d.src, d.src_uv, d.src_width, d.src_height, &d);
}
template <auto resize>
void pairedForm(KvTransformDesc d) {
    resize(d.src, d.src_uv, nullptr, d.src_width, d.src_height, 0, 0, &d);
}

// The lambdas capture nothing, which lets them convert to plain function pointers. Entries that
// leave out the last value are not marked as threaded and are also tried with the negative
// strides.
const Entry kEntries[] = {
    {"transform", kRgba, kRgba, [](KvTransformDesc d) { EXPECT_EQ(korvo_image_transform(&d), 0U); }},
    {"transform I420", kI420, kI420, [](KvTransformDesc d) { EXPECT_EQ(korvo_image_transform(&d), 0U); }},
    {"transform NV21 to RGBA", kNv21, kRgba,
     [](KvTransformDesc d) {
         d.dst_format = kRgba;
         EXPECT_EQ(korvo_image_transform(&d), 0U);
     }},
    {"bilinear", kRgba, kRgba,
     [](KvTransformDesc d) { kv_bilinear(d.src, d.dst, 1, 1, kScaled.width, kScaled.height, 0, &d); }},
    {"bilinear one thread", kNv12, kNv12,
     [](KvTransformDesc d) { kv_bilinear_sg(d.src, d.dst, 1, 1, kScaled.width, kScaled.height, 0, &d); }},
    {"four-point", kRgba, kRgba,
     [](KvTransformDesc d) { korvo_resize_rgba8888_keep_ratio(d.src, d.src_width, d.src_height, &d); }},
    {"four-point one thread", kRgba, kRgba,
     [](KvTransformDesc d) { korvo_resize_rgba_keep_ratio_sg(d.src, d.src_width, d.src_height, &d); }},
    {"four-point threads", kRgba, kRgba,
     [](KvTransformDesc d) { korvo_resize_rgba_keep_ratio_tps(d.src, d.src_width, d.src_height, &d); }, true},
    {"I420", kI420, kI420, planar<korvo_resize_y_u_v_keep_ratio>},
    {"I420 one thread", kI420, kI420, planarForm<korvo_resize_y_u_v_sg>},
    {"I420 threads", kI420, kI420, planarForm<korvo_resize_y_u_v_tps>},
    {"NV21", kNv21, kNv21, paired<korvo_resize_y_nv21_keep_ratio>},
    {"NV one thread", kNv12, kNv12, pairedForm<korvo_resize_y_nv_sg>},
    {"NV threads", kNv12, kNv12, pairedForm<korvo_resize_y_nv_tps>},
    {"I420 to RGBA", kI420, kRgba, planar<korvo_resize_y_u_v_to_rgba_keep_ratio>},
    {"I420 to BGRA", kI420, kRgba, planar<korvo_resize_y_u_v_to_bgra_keep_ratio>},
    {"NV12 to RGBA", kNv12, kRgba, paired<korvo_resize_y_nv12_to_rgba_keep_ratio>},
    {"NV21 to RGBA", kNv21, kRgba, paired<korvo_resize_y_nv21_to_rgba_keep_ratio>},
    {"NV12 to BGRA", kNv12, kRgba, paired<korvo_resize_y_nv12_to_bgra_keep_ratio>},
    {"NV21 to BGRA", kNv21, kRgba, paired<korvo_resize_y_nv21_to_bgra_keep_ratio>},
};

TEST(Strides, ARowThatItsPitchCannotHoldIsRefused) {
    for (const Entry& entry : kEntries) {
        // The source is 100 pixels wide, so 99 is the longest stride that is still too short.
        for (const int stride : {10, kSource.width - 1, -1, -kSource.width}) {
            if (stride < 1 && entry.threaded) continue;
            TRACE(entry.name << ", stride " << stride);
            const StridedSource source(entry.format, stride);
            // A refusal must leave the whole canvas as it was: 40 * 30 * 4 = 4800 bytes for RGBA,
            // 1200 + 2 * 300 = 1800 for I420.
            EXPECT_TRUE(writes(untouched(bytesOf(entry.canvasFormat, kCanvas)),
                               [&](uint8_t* dst) { entry.call(source.describe(dst)); }));
        }
    }
}

TEST(Strides, ImageRecordsMustHoldTheirRows) {
    const GuardedBuffer pixels(100 * 100 * 4);
    const KvImage whole{100, 100, 400, 4, pixels.data()};
    EXPECT_EQ(checkKvImage(&whole), 1);
    // A row of 100 pixels with 4 bytes each needs 400, so 399 is short by one. The last record
    // needs 4294967294 bytes for its row, which would wrap to -2 in 32 bits and then seem to fit.
    for (const KvImage shorter : {KvImage{100, 100, 40, 4, pixels.data()},
                                  {100, 100, 399, 4, pixels.data()},
                                  {INT32_MAX, 1, INT32_MAX, 2, pixels.data()}}) {
        EXPECT_EQ(checkKvImage(&shorter), 0) << shorter.stride;
        EXPECT_TRUE(writes(untouched(100 * 100 * 4), [&](uint8_t* dst) {
            KvImage to{100, 100, 400, 4, dst};
            KvTransformLanczos(&shorter, &to);
            // The first call has the bad pitch in its source, this second one in its target, where
            // 20 bytes cannot hold a row of 400. The canvas must survive both.
            to.stride = 20;
            KvTransformLanczos(&whole, &to);
        }));
    }
    // Its rows are 2 GiB apart, so the plane spans more bytes than a 32-bit size can count.
    const KvImage beyondOffsets{1, 3, INT32_MAX, 1, pixels.data()};
    // The single-byte rows fit their pitch, so what decides is the size of the plane: pitch times
    // height is 6442450941, above the 4294967295 that a 32-bit size_t can hold.
    EXPECT_EQ(checkKvImage(&beyondOffsets), sizeof(size_t) > sizeof(uint32_t) ? 1 : 0);
}

}  // namespace
}  // namespace korvo::test
