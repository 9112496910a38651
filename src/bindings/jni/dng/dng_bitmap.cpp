// The methods of KorvoDngBitmap. They log nothing.
#include <algorithm>

#include "bindings/jni/dng/records.h"
#include "bindings/jni/support/java_object.h"
#include "bindings/jni/support/pixels.h"
#include "bindings/jni/support/psnr.h"
#include "dng/buffer_api.h"
#include "dng/native_support.h"
#include "foundation/live_handles.h"
#include "foundation/owning.h"

// The pasted prefix spells out the package and class in the form by which the JVM looks up native
// methods, so a method renamed here must be renamed in Java too, or its first call fails to link.
#define DNG_METHOD(name) Java_com_korvolabs_images_KorvoDngBitmap_##name

using namespace korvo;
using namespace korvo::jni;

namespace {

constexpr jint kRefused = KORVO_DNG_UNAVAILABLE;

// The first `length` bytes of an array.
class DngFile {
public:
    DngFile(JNIEnv* env, jbyteArray array, jint length)
        : array_(env, array, Access::ReadOnly), length_(length) {}

    // The length is Java's claim and has to lie within the array: for an array of 8 bytes, 8
    // passes while 9 and -1 are refused. The methods test this before they call size(), which
    // would turn -1 into a huge unsigned count.
    explicit operator bool() const { return array_ && length_ >= 0 && length_ <= std::ssize(array_); }
    const char* data() const { return reinterpret_cast<const char*>(array_.span().data()); }
    unsigned size() const { return length_; }

private:
    PinnedBytes array_;
    jint length_;
};

// A file's or a caller's black and white levels.
struct Levels {
    PinnedDoubles black, white;

    // Longer arrays pass as well. The copies in reportParse and readRequest do not look at the
    // size of the pinned arrays, so whoever calls them has to ask this first.
    bool areComplete() const {
        return black.size() >= KORVO_DNG_BLACK_LEVELS && white.size() >= KORVO_DNG_WHITE_LEVELS;
    }
};

// The EXIF record is too large for the stack of an app's thread.
template <class Parse>
jint parseIntoExif(JNIEnv* env, jobject exif, Parse parse) {
    // The record is freed when this function returns, so `parse` must not keep its pointer.
    const auto record = allocateRecord<CPKorvoDngExif>();
    if (!record) return KORVO_DNG_ERROR_MEMORY;
    const int result = parse(record.get());
    // A negative result is returned as it is, and the Java object is then left untouched. After
    // any other result, a copy that does not fit turns success into a refusal. A null `exif`
    // counts as copied, so a caller may parse for the result alone.
    return result < 0 || copyExifInfo(env, exif, record.get()) ? result : kRefused;
}

// Called for an options object that is there and a parse that succeeded, with levels known to be
// complete. The handle that it stores passes to Java, which gives it back to decode, cancel and
// finalize.
void reportParse(const decInfo& request, const JavaObject& options, const Levels& levels) {
    options.setInt("width", static_cast<jint>(request.width));
    options.setInt("height", static_cast<jint>(request.height));
    options.setInt("FileBlackLevelRepeatRows", static_cast<jint>(request.fileBlackRepeatRows));
    options.setInt("FileBlackLevelRepeatCols", static_cast<jint>(request.fileBlackRepeatCols));
    options.setInt("SamplesPerPixel", static_cast<jint>(request.samplesPerPixel));
    options.setInt("mCropOriginX", request.cropOriginX);
    options.setInt("mCropOriginY", request.cropOriginY);
    options.setInt("mCropWidth", request.cropWidth);
    options.setInt("mCropHeight", request.cropHeight);
    // Last, so that Java has the handle only if nothing was missing.
    options.setLong("handle", toHandle(request.handle));
    std::ranges::copy(request.fileBlackLevel, levels.black.span().begin());
    std::ranges::copy(request.fileWhiteLevel, levels.white.span().begin());
}

// The reverse of reportParse for the size and the samples, but the levels and their repeats go
// into the user's fields, not the file's. The handle is not read here: the region decode sets it
// separately.
void readRequest(const JavaObject& options, const Levels& levels, decInfo& request) {
    request.width = options.getInt("width");
    request.height = options.getInt("height");
    request.userBlackRepeatRows = options.getInt("UserBlackLevelRepeatRows");
    request.userBlackRepeatCols = options.getInt("UserBlackLevelRepeatCols");
    request.samplesPerPixel = options.getInt("SamplesPerPixel");
    request.useInfo = options.getInt("UseInfo");
    std::copy_n(levels.black.span().begin(), KORVO_DNG_BLACK_LEVELS, request.userBlackLevel);
    std::copy_n(levels.white.span().begin(), KORVO_DNG_WHITE_LEVELS, request.userWhiteLevel);
    request.rdTop = options.getInt("rd_t");
    request.rdBottom = options.getInt("rd_b");
    request.rdLeft = options.getInt("rd_l");
    request.rdRight = options.getInt("rd_r");
    request.nrCount = options.getInt("count_nr");
}

// The sides are 64-bit so that a region's difference arrives unclipped. A size that pictureSize
// cannot express gives no value and counts as not fitting. At four bytes a pixel, 100 by 50 needs
// a capacity of 20000 bytes.
bool holdsRgba(const Pixels& bitmap, int64_t width, int64_t height) {
    const auto bytes = pictureSize(KORVO_PIXEL_RGBA8888, width, height);
    return bitmap && bitmap.info().format == ANDROID_BITMAP_FORMAT_RGBA_8888 && bytes &&
           *bytes <= bitmap.capacity();
}

// A decode clears the request's size, and then draws its region if it has one.
bool holdsDecode(const Pixels& bitmap, const decInfo& request) {
    // Widened before subtracting, because the edges come from Java unchecked: a right edge of
    // 2147483647 with a left edge of -1 gives 2147483648 here, where 32 bits would overflow.
    const int64_t width = int64_t{request.rdRight} - request.rdLeft,
                  height = int64_t{request.rdBottom} - request.rdTop;
    // Both areas must fit, as both are written. With the region's left at 10, right at 110, top at
    // 0 and bottom at 50, a further 100 by 50 is checked; if either side is below 1, the whole
    // size alone decides. The casts let a size that Java gave as -1 be judged as -1.
    return holdsRgba(bitmap, static_cast<jint>(request.width), static_cast<jint>(request.height)) &&
           (width < 1 || height < 1 || holdsRgba(bitmap, width, height));
}

// While it runs, the options' handle names the request, for a cancel to find.
jint decodeCancellably(const DngFile& file, uint8_t* out, decInfo& request, const JavaObject& options) {
    KvDecodeParam param{};
    // Listed before the options name the request, so that a cancel which reads the handle can
    // already find it.
    const ActiveDecode active(param, &request, HandleKind::DngRequest);
    if (!active) return KORVO_DNG_ERROR_MEMORY;
    options.setLong("handle", toHandle(&request));
    const int result = decodeDNGImageBuffer(file.data(), file.size(), out, &request);
    // The request lives on the stack of the calling method. The handle is cleared while the
    // request is still listed, so Java does not keep an address that is about to become invalid.
    options.setLong("handle", 0);
    return result;
}

}  // namespace

KORVO_API jint DNG_METHOD(parseXMPBufferJNI)(JNIEnv* env, jclass, jbyteArray data, jint length,
                                             jlongArray offsetArray, jintArray sizeArray, jobject exif) {
    const DngFile file(env, data, length);
    const PinnedLongs offsets(env, offsetArray);
    const PinnedInts sizes(env, sizeArray);
    // The first element of both arrays is read and written below, so an empty one cannot serve.
    if (!file || offsets.size() == 0 || sizes.size() == 0) return kRefused;
    return parseIntoExif(env, exif, [&](CPKorvoDngExif* record) {
        // jlong and long long can be distinct types of the same size, so the offset goes through a
        // local. It is written back even when the parse fails, whereas the size is changed in
        // place.
        long long offset = offsets[0];
        const int result = parseXMPBuffer(file.data(), file.size(), &offset, &sizes[0], record);
        offsets[0] = offset;
        return result;
    });
}

KORVO_API jint DNG_METHOD(parseExifInfoJNI)(JNIEnv* env, jclass, jbyteArray data, jint length, jobject exif) {
    const DngFile file(env, data, length);
    if (!file) return kRefused;
    return parseIntoExif(
        env, exif, [&](CPKorvoDngExif* record) { return parseExifInfo(file.data(), file.size(), record); });
}

KORVO_API jint DNG_METHOD(parseMetadataJNI)(JNIEnv* env, jclass, jbyteArray data, jint length,
                                            jobject metadata, jobject exif, jobject parsedExif) {
    const DngFile file(env, data, length);
    if (!file) return kRefused;
    CPKorvoDngMetadata record{};
    // Frees what the parse attached to the record on each way out, after the copies into Java are
    // done. The record starts zeroed, so this holds for a parse that stops early too.
    const Owned<CPKorvoDngMetadata, freeCPKorvoDngMetadata> blocks(&record);
    return parseIntoExif(env, parsedExif, [&](CPKorvoDngExif* parsed) {
        // The nesting gives both records their memory before the parse starts. On the way out the
        // metadata is copied first, then `exif`, then `parsedExif`, and a negative result stops
        // the copies that remain.
        return parseIntoExif(env, exif, [&](CPKorvoDngExif* defaults) {
            const int result = parseMetadata(file.data(), file.size(), &record, defaults, parsed);
            return result < 0 || copyMetadataInfo(env, metadata, &record) ? result : kRefused;
        });
    });
}

KORVO_API jint DNG_METHOD(parseDNGImageBufferJNI)(JNIEnv* env, jclass, jbyteArray data, jint length,
                                                  jdoubleArray blackLevels, jdoubleArray whiteLevels,
                                                  jobject optionObject) {
    const DngFile file(env, data, length);
    const Levels levels = {{env, blackLevels}, {env, whiteLevels}};
    // Without an options object there is nowhere to report levels, so null arrays are accepted and
    // the call just tells whether the file parses.
    if (!file || (optionObject && !levels.areComplete())) return kRefused;
    const JavaObject options(env, optionObject);
    decInfo request{};
    const int result = options.getBoolean("bRegionDecoder")
                           ? parseDNGImageBuffer_for_RD(file.data(), file.size(), &request)
                           : parseDNGImageBuffer(file.data(), file.size(), &request);
    if (options && result >= 0) reportParse(request, options, levels);
    // With no options, nobody could hand the handle back later, so it is finalized here whatever
    // the result was.
    if (!options) finalizeHandle(&request);
    return result;
}

KORVO_API jint DNG_METHOD(DecodeDNGImageBufferJNI)(JNIEnv* env, jclass, jbyteArray data, jobject bitmap,
                                                   jint length, jdoubleArray blackLevels,
                                                   jdoubleArray whiteLevels, jobject optionObject) {
    const DngFile file(env, data, length);
    const Levels levels = {{env, blackLevels}, {env, whiteLevels}};
    if (!file || (optionObject && !levels.areComplete())) return kRefused;
    const JavaObject options(env, optionObject);
    decInfo request{};
    // Without options the request stays zeroed, with no size, no region and no levels.
    if (options) readRequest(options, levels, request);
    const bool byRegion = options.getBoolean("bRegionDecoder");
    // Fetched before a cancellable decode can replace the same field with the address of its
    // request. The value is used for a region decode alone.
    auto* const regionDecoder = fromHandle<KorvoDngDecoder>(options.getLong("handle"));

    const Pixels out(env, {Target::Bitmap, bitmap});
    // The decoders are given a bare pointer without a capacity, so this has to come before either
    // of them runs.
    if (!holdsDecode(out, request)) return kRefused;
    if (!byRegion) return decodeCancellably(file, out.data(), request, options);
    // The region decode works on the decoder that an earlier parse left in the options. It does
    // not list its request, which is why a cancel has a separate branch for it.
    request.handle = regionDecoder;
    return decodeDNGImageBuffer_for_RD(file.data(), file.size(), out.data(), &request);
}

KORVO_API jint DNG_METHOD(cancelDecodingDNGImageBufferJNI)(JNIEnv* env, jclass, jobject optionObject) {
    const JavaObject options(env, optionObject);
    const bool byRegion = options.getBoolean("bRegionDecoder");
    // What is listed while the lock is held can neither end nor be finalized.
    const auto lock = lockLiveHandles();
    // Read under the lock, but possibly out of date by now, since a decode may have just returned.
    // For a request, the search in the list decides whether the address still counts.
    void* const handle = fromHandle(options.getLong("handle"));
    if (!handle) return kRefused;
    if (auto* request = findListed<decInfo>(handle, HandleKind::DngRequest)) {
        KDngCancelDecoding(request);
    } else if (byRegion) {
        CancleDngDecode(static_cast<KorvoDngDecoder*>(handle));
    }
    // Zero says that the options held a handle, not that a decode was stopped.
    return 0;
}

// A decoder is finalized once, and only when it is one, after the region decodes that use it have returned.
KORVO_API jint DNG_METHOD(finalizeRegionDecoderHandle)(JNIEnv* env, jclass, jobject optionObject) {
    const JavaObject options(env, optionObject);
    void* const handle = fromHandle(options.getLong("handle"));
    // Withdrawing succeeds for one caller, so a second call with the same handle, or a call with
    // some other value, ends here and still answers 0.
    if (!withdrawListed(handle, HandleKind::DngDecoder)) return 0;
    // Cleared before the decoder goes, so that the options do not name destroyed memory.
    options.setLong("handle", 0);
    korvo::dng::destroyRegionDecoder(static_cast<KorvoDngDecoder*>(handle), nullptr);
    return 0;
}

KORVO_API jint DNG_METHOD(parseDNGPreviewImageBufferJNI)(JNIEnv* env, jclass, jbyteArray data, jint length,
                                                         jobject optionObject) {
    const DngFile file(env, data, length);
    Size size{};
    const int result =
        file ? parseDNGPreviewImageBuffer(file.data(), file.size(), &size.width, &size.height) : kRefused;
    // A failed parse leaves the options' width and height as they were.
    if (result < 0) return result;
    const JavaObject options(env, optionObject);
    options.setInt("width", size.width);
    options.setInt("height", size.height);
    return result;
}

KORVO_API jint DNG_METHOD(DecodeDNGPreviewImageBufferJNI)(JNIEnv* env, jclass, jbyteArray data,
                                                          jobject bitmap, jint length, jobject optionObject) {
    const DngFile file(env, data, length);
    const JavaObject options(env, optionObject);
    // These are the fields that parseDNGPreviewImageBufferJNI fills in, so that call normally
    // comes first. Values that Java changed in between are still measured against the bitmap
    // below.
    const jint width = options.getInt("width"), height = options.getInt("height");
    const Pixels out(env, {Target::Bitmap, bitmap});
    if (!file || !holdsRgba(out, width, height)) return kRefused;
    return decodeDNGPreviewImageBuffer(file.data(), file.size(), out.data(), width, height);
}

KORVO_API jfloat DNG_METHOD(Psnr)(JNIEnv* env, jclass, jobject first, jobject second, jint width,
                                  jint height) {
    constexpr jfloat kForEqualPictures = 100;
    const Pixels a(env, {Target::BitmapToRead, first}), b(env, {Target::BitmapToRead, second});
    // Zero stands for pictures that cannot be compared: a side below 1, another pixel format, or a
    // bitmap too small for the given size.
    if (width < 1 || height < 1 || !holdsRgba(a, width, height) || !holdsRgba(b, width, height)) return 0;
    // Widened before multiplying: 50000 by 50000 is 2500000000 pixels, more than a jint holds.
    const double psnr = peakSignalToNoise<4, 3>(a.data(), b.data(), static_cast<size_t>(width) * height);
    // Equal pictures have no error to divide by, so their ratio is infinite and is reported as
    // 100. Finite ratios are not capped at that figure.
    return std::isinf(psnr) ? kForEqualPictures : static_cast<jfloat>(psnr);
}
