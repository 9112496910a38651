/*
 * Decodes JPEGs into a caller's canvas and encodes raw pictures as JPEG, to a file or to a buffer.
 * The encoding calls check the type, then meet in encode, some by way of a rotated or resized
 * copy; the ToFile or ToBuffer they pass along decides where the result goes. An asynchronous call
 * packs its arguments in a KvEncodeJob, which encodeAsync runs through the same public calls and
 * then frees. An encode or decode that fails answers 0.
 */
#include <korvo/image_util.h>

#include <korvo/imaging.h>
#include <korvo/jpeg_decode.h>

#include <algorithm>
#include <cstring>

#include "bindings/convenience/image_source.h"
#include "foundation/pixel_format.h"
#include "foundation/threads.h"
#include "imaging/resize_yuv.h"

using namespace korvo;

// 32-bit callers that build their own jobs allocate this many bytes.
static_assert(sizeof(void*) != 4 || sizeof(KvEncodeJob) == 32);

namespace {

constexpr char kTag[] = "KV_IMAGE_UTIL";
constexpr int32_t kHeaderOnlyReduction = 8;

// The supported types, as the refusal to resize them spells them.
const char* typeName(int type) {
    switch (type) {
        case KORVO_PIXEL_I420: return "yuv420";
        case KORVO_PIXEL_NV21: return "nv21";
        case KORVO_PIXEL_NV12: return "nv12";
        case KORVO_PIXEL_YUYV: return "yuyv8888";
        case KORVO_PIXEL_RGBA8888: return "rgba8888";
        case KORVO_PIXEL_BGRA8888: return "bgra8888";
        default: return nullptr;
    }
}

void logBanner(const char* name, const char* end = "") {
    KORVO_LOG_INFO(kTag, "KJPEG %s - %s%s", name, DRAVJ_GetVersion(), end);
}

bool acceptType(int type, const char* name, const char* end = "") {
    if (!typeName(type)) KORVO_LOG_INFO(kTag, "KJPEG %s not support type : %d%s", name, type, end);
    return typeName(type) != nullptr;
}

// Null unless it is a JPEG.
DecInfoPtr openJpeg(const void* source, int size, PixelFormat format) {
    DecInfoPtr info = openSource(source, size, format);
    ParseInfo found;
    return info && ZIRUDEROR_Parser(info.get(), &found) == KORVO_IMAGE_JPEG ? std::move(info) : nullptr;
}

struct Input {
    const void* pixels;
    Size size;
    int type;

    bool isUsable() const { return pixels && !size.empty(); }
    const uint8_t* bytes() const { return static_cast<const uint8_t*>(pixels); }
};

struct ToFile {
    const char* path;
    int quality;

    int operator()(RawInfo& raw) const { return ZIRUDEROR_PEncodeJpegToFile(&raw, path, quality); }
};

struct ToBuffer {
    uint8_t** buffer;
    int* size;
    int quality;

    int operator()(RawInfo& raw) const { return ZIRUDEROR_PEncodeJpegToBuffer(&raw, buffer, size, quality); }
};

int encode(const Input& input, auto destination) {
    RawInfo raw = rawInfoFor(input.pixels, input.size, input.type);
    // YUYV samples chroma once for two pixels across but on every row, which is the 4:2:2 layout,
    // so I422 stands here. The other types repeat their own code.
    raw.secondFormat = input.type == KORVO_PIXEL_YUYV ? KORVO_PIXEL_I422 : input.type;
    return destination(raw);
}

// The bytes are uninitialized, so a caller must fill them before they are read. An empty buffer
// tells that the type and size have no byte count or that the memory could not be had.
Buffer<uint8_t> pictureFor(int type, Size size) {
    const auto bytes = pictureSize(type, size.width, size.height);
    return bytes ? Buffer<uint8_t>::uninitialized(*bytes) : Buffer<uint8_t>();
}

int encodeRotated(const Input& input, int degrees, auto destination) {
    // Any other angle, such as 0, 45 or -90, encodes the picture as it stands, without a copy.
    if (degrees != 90 && degrees != 180 && degrees != 270) return encode(input, destination);
    if (!input.isUsable()) return 0;
    const auto copy = pictureFor(input.type, input.size);
    if (!copy) {
        KORVO_LOG_INFO(kTag, "KJPEG encodeJPEGToBuffer2 - allocte fail rotate buffer");
        return 0;
    }
    // korvo_rotate turns the picture in place, and the caller's pixels are const, so the turn
    // happens in a copy of the same size.
    std::memcpy(copy.data(), input.pixels, copy.size());
    if (!korvo_rotate(copy.data(), input.size.width, input.size.height, input.type, degrees)) return 0;
    // A quarter turn swaps the sides: 640 by 480 turned by 90 is encoded as 480 by 640, while 180
    // keeps them.
    return encode({copy.data(), degrees == 180 ? input.size : input.size.transposed(), input.type},
                  destination);
}

int encodeScaled(const char* name, const Input& input, Size size, auto destination) {
    logBanner(name);
    if (!acceptType(input.type, name)) return 0;
    // Only these two types have a resize here. The test comes before the comparison of sizes, so
    // NV12 is refused even when nothing is to be scaled.
    if (input.type != KORVO_PIXEL_I420 && input.type != KORVO_PIXEL_NV21) {
        KORVO_LOG_INFO(kTag, "KJPEG %s - not support %s resize", name, typeName(input.type));
        return 0;
    }
    if (size == input.size) return encode(input, destination);
    if (!input.isUsable() || size.empty()) return 0;

    const auto scaled = pictureFor(input.type, size);
    // The layout is dereferenced untested, which relies on the type test above having let through
    // only I420 and NV21.
    if (!scaled || !imaging::resizePackedYuv(input.bytes(), {input.size.width, input.size.height},
                                             *imaging::chromaLayoutOf(input.type), scaled.data(),
                                             {size.width, size.height})) {
        return 0;
    }
    return encode({scaled.data(), size, input.type}, destination);
}

int runJob(const KvEncodeJob& job) {
    if (!job.pixels || job.quality < 1 || job.width < 1 || job.height < 1 || !job.buffer) return 0;
    if (job.path) return encodeJPEGToFile(job.pixels, job.width, job.height, job.type, job.path, job.quality);
    return job.size ? encodeJPEGToBuffer(job.pixels, job.width, job.height, job.type, job.buffer, job.size,
                                         job.quality)
                    : 0;
}

// Opaque black in any of the supported types; YUV is full range, as the decoder writes it.
void paintBlack(uint8_t* out, Size size, int type) {
    // The size must be one that pictureSize accepts, since its answer is dereferenced below
    // without a test; decodeJPEG checks this first.
    const size_t pixels = size.area();
    switch (type) {
        case KORVO_PIXEL_RGBA8888:
        case KORVO_PIXEL_BGRA8888:
            for (size_t i = 0; i < pixels; ++i) {
                constexpr uint8_t kBlack[kRgbaBytes] = {0, 0, 0, UINT8_MAX};
                std::memcpy(out + i * kRgbaBytes, kBlack, kRgbaBytes);
            }
            return;
        case KORVO_PIXEL_YUYV: {
            const size_t bytes = *pictureSize(type, size.width, size.height);
            // Each pair of bytes is a luma sample and then a chroma sample, U and V in turn, and
            // both of those get the same neutral value.
            for (size_t i = 0; i < bytes; i += 2) {
                out[i] = 0;
                out[i + 1] = kNeutralChroma;
            }
            return;
        }
        default:
            // The planar and semi-planar types start with one luma byte per pixel, and chroma
            // fills the rest. For 4 by 2 pixels of I420 that is 8 zeros, then 12 - 8 = 4 neutral
            // bytes. The order of U and V does not matter, as both are neutral.
            std::memset(out, 0, pixels);
            std::memset(out + pixels, kNeutralChroma, *pictureSize(type, size.width, size.height) - pixels);
    }
}

}  // namespace

int decodeJPEG(const void* source, int size, void* out, int width, int height, int type) {
    logBanner(__func__, "\n");
    if (size < 0 || !source || !out || !acceptType(type, __func__)) return 0;
    const DecInfoPtr info = openJpeg(source, size, type);
    if (!info) return 0;
    // The decoder leaves the margins around a fitted picture as they were; the caller asked for the whole
    // canvas, so they become black. A picture of the canvas's own size has none.
    const Size canvas = {width, height};
    const Size image = {int32_t(info->imageWidth), int32_t(info->imageHeight)};
    // Painting comes before the decode, which then covers the picture's part. A decode that fails
    // from here on can therefore leave a black canvas instead of what was there.
    if (!canvas.empty() && canvas != image && pictureSize(type, width, height)) {
        paintBlack(static_cast<uint8_t*>(out), canvas, type);
    }
    return ZIRUDEROR_PDecodeJPEG(info.get(), out, width, height, 1);
}

// Decoding a region without rows reads every header, and nothing else.
DecInfo* getExif(const void* source, int size) {
    logBanner(__func__);
    DecInfoPtr info = source && size >= 0 ? openJpeg(source, size, KORVO_PIXEL_RGBA8888) : nullptr;
    if (!info) return nullptr;
    // A picture of 4000 by 3000 gets a scratch of 500 by 375. The lower bound of 1 keeps narrow
    // pictures from an empty one: 5 / 8 is 0, which becomes 1.
    const auto reduced = [](uint32_t side) {
        return std::max(static_cast<int32_t>(side) / kHeaderOnlyReduction, 1);
    };
    const Size small = {reduced(info->imageWidth), reduced(info->imageHeight)};
    const auto scratch = pictureFor(KORVO_PIXEL_RGBA8888, small);
    info->regionFlag = 1;
    // Only the width is set. The region's height stays as openJpeg left it, and the header-only
    // decode relies on that being no rows.
    info->regionWidth = small.width;
    // On success the caller owns the block and gives it back through destroyExif; otherwise
    // DecInfoPtr destroys it.
    return scratch && ZIRUDEROR_DecodeJPEG(info.get(), scratch.data(), small.width, small.height) == 1
               ? info.release()
               : nullptr;
}

int destroyExif(DecInfo* handle) { return handle ? ZIRUDEROR_DestroyDecInfo(handle) : 0; }

int encodeJPEGToFile(const void* pixels, int width, int height, int type, const char* path, int quality) {
    return encodeJPEGToFile2(pixels, width, height, type, path, quality, 0);
}

int encodeJPEGToFile2(const void* pixels, int width, int height, int type, const char* path, int quality,
                      int rotation) {
    logBanner("encodeJPEGToFile", "\n");
    if (!acceptType(type, "encodeJPEGToFile", "\n")) return 0;
    return encodeRotated({pixels, {width, height}, type}, rotation, ToFile{path, quality});
}

int encodeJPEGToFileOpt(const void* pixels, int width, int height, int type, const char* path, int quality) {
    logBanner(__func__);
    return acceptType(type, __func__) ? encode({pixels, {width, height}, type}, ToFile{path, quality}) : 0;
}

int encodeJPEGToBuffer(const void* pixels, int width, int height, int type, uint8_t** buffer, int* size,
                       int quality) {
    logBanner(__func__);
    return acceptType(type, __func__)
               ? encode({pixels, {width, height}, type}, ToBuffer{buffer, size, quality})
               : 0;
}

int encodeJPEGToBuffer2(const void* pixels, int width, int height, int type, uint8_t** buffer, int* size,
                        int quality, int rotation) {
    logBanner("encodeJPEGToBuffer");
    if (!acceptType(type, __func__)) return 0;
    return encodeRotated({pixels, {width, height}, type}, rotation, ToBuffer{buffer, size, quality});
}

int encodeJPEGToBufferOpt(const void* pixels, int width, int height, int type, uint8_t** buffer, int* size,
                          int quality) {
    KORVO_LOG_INFO(kTag,
                   "KJPEG encodeJPEGToBufferOpt - ver : %s, wdt : %d, hgt : %d, type : %d, quality : %d",
                   DRAVJ_GetVersion(), width, height, type, quality);
    return acceptType(type, __func__)
               ? encode({pixels, {width, height}, type}, ToBuffer{buffer, size, quality})
               : 0;
}

int encodeScaledJPEGToFile(const void* pixels, int width, int height, int outWidth, int outHeight, int type,
                           const char* path, int quality) {
    return encodeScaled(__func__, {pixels, {width, height}, type}, {outWidth, outHeight},
                        ToFile{path, quality});
}

int encodeScaledJPEGToBuffer(const void* pixels, int width, int height, int outWidth, int outHeight, int type,
                             uint8_t** buffer, int* size, int quality) {
    return encodeScaled(__func__, {pixels, {width, height}, type}, {outWidth, outHeight},
                        ToBuffer{buffer, size, quality});
}

korvo_threadpool* initTask(int workers) { return korvo_threadpool_init(workers); }

// The job keeps the pointers and copies no pixels, so pixels, buffer and size must outlive the
// job, not just this call.
int encodeJPEGToBufferAsync(const void* pixels, int width, int height, int type, uint8_t** buffer, int* size,
                            int quality, korvo_threadpool* pool) {
    auto job = allocateRecord<KvEncodeJob>();
    if (!job) return KORVO_POOL_FAILED;
    *job = {pixels, buffer, nullptr, size, type, width, height, quality};
    // Given up before posting, because a worker may run and free the job before
    // korvo_threadpool_add_task returns. From then on it is touched again only if the pool did not
    // take it.
    KvEncodeJob* posted = job.release();
    const int result = korvo_threadpool_add_task(pool, encodeAsync, posted, 0);
    if (result != KORVO_POOL_POSTED) std::free(posted);
    return result;
}

void encodeAsync(void* job) {
    // Takes over the record, which must therefore come from malloc. It is freed at the end of the
    // scope, after its path.
    const MallocPtr<KvEncodeJob> owned(static_cast<KvEncodeJob*>(job));
    if (!owned) return;
    // The size is all that the caller hears of a job, and it still holds the buffer's capacity.
    if (!runJob(*owned) && owned->size) *owned->size = 0;
    // The path belongs to the job and must come from malloc too, or be null as
    // encodeJPEGToBufferAsync leaves it.
    std::free(owned->path);
}

// The shutdown runs what the workers leave, which is every job when there are none, and touches the pool
// only once it knows that no other wait is freeing it.
void waitTask(korvo_threadpool* pool) { finishPool(pool); }

int encodeJPEGToFileAsync() { return 0; }
