// The methods that open, decode and close an image in one call.
#include <korvo/exif.h>

#include <optional>

#include "bindings/jni/factory/factory.h"
#include "bindings/jni/factory/options.h"
#include "bindings/jni/support/bitmap.h"
#include "bindings/jni/support/pixels.h"
#include "jpeg/decoder/drivers/decode.h"
#include "jpeg/decoder/drivers/region.h"
#include "jpeg/decoder/setup/output_geometry.h"

using namespace korvo;
using namespace korvo::jni;

namespace {

constexpr char kNoArrayBuffer[] = "nativeDecodeByteArrayToBuffer : NewDirectByteBuffer() failed ! error=%d";
constexpr char kNoFileBuffer[] = "DecodeJPEGFromFile : GetDirectBufferAddress() failed ! error=%d";
constexpr char kBadSize[] = "not supported decoding size";

constexpr RequiredField kFirstFields[] = {
    {"inPreferredConfig", Wording::Lower},  {"inQualityOverSpeed", Wording::Lower},
    {"inDecodeFromOption", Wording::Lower}, {"mWidth", Wording::Lower},
    {"mHeight", Wording::Silent},           {"outWidth", Wording::Lower},
    {"outHeight", Wording::Lower}};
constexpr RequiredField kOrientationField[] = {{"orientation", Wording::Lower}};
constexpr RequiredField kLastFields[] = {{"outMimeType", Wording::Lower, kStringSignature},
                                         {"inSampleSize", Wording::Silent},
                                         {"inJustDecodeBounds", Wording::Lower, "Z"}};

// What sets a method apart, beside its input and its output.
struct Variant {
    bool turnsUpright = false;
    bool alwaysArgb8888 = false;
    bool jpegOnly = false;
    bool reportsOutSize = true;
    bool partial = false;
};

constexpr Variant kPlain = {};
constexpr Variant kUpright = {.turnsUpright = true};
constexpr Variant kPartial = {.jpegOnly = true, .partial = true};

// The turn that the decoder of that type gives its picture, of those that the option flags ask for, that of
// the EXIF orientation included. The size requested of it is that of the turned picture.
uint32_t decoderTurn(ImageTypeCode type, PixelFormat format, uint32_t flags, uint32_t orientation) {
    switch (type) {
        case KORVO_IMAGE_JPEG: {
            const bool upright = (flags & KORVO_OPTION_EXIF_ORIENTATION) != 0;
            return rotationFor(format,
                               turnedFurther(flags, upright ? rotationForOrientation(orientation) : 0));
        }
        case KORVO_IMAGE_BMP: return flags & KORVO_OPTION_ROTATE_MASK;
        default: return 0;  // PNG, WBMP and GIF decodes refuse a turn
    }
}

Size uprightSize(Size size, uint32_t orientation) {
    const bool sideways =
        orientation == KORVO_ORIENTATION_ROTATE_90 || orientation == KORVO_ORIENTATION_ROTATE_270;
    return sideways ? size.transposed() : size;
}

// An image that is open, and what is wanted of it.
struct Job {
    ImageSource source;
    bool fromFile;
    Size wanted;  // a side of 0 follows from the sample size
    int32_t sampleSize;
    uint32_t orientation = 0;  // turned upright after the decode
    uint32_t standing = 0;     // the orientation that the picture comes out upright from, whoever turns it
    uint32_t decoderRotation = 0;  // of the picture that the decoder writes

    PixelFormat format() const { return source.info().outputFormat; }

    Size upright(Size size) const { return uprightSize(size, orientation); }

    Size wantedOr(Size natural) const {
        return {wanted.width != 0 ? wanted.width : natural.width,
                wanted.height != 0 ? wanted.height : natural.height};
    }

    // The canvas of the picture at the sample size, as the decoder turns it.
    Size naturalSize() const { return turned(roundedSize(source.size(), sampleSize), decoderRotation); }

    // A size asked for is that of the upright picture, which a turn after the decode makes of the canvas.
    Size decodeSize() const { return upright(wantedOr(upright(naturalSize()))); }
};

bool suitsBitmap(Size size) { return !size.empty() && std::max(size.width, size.height) <= KORVO_MAX_SIDE; }

std::optional<ImageSource> openImage(const Input& input, PixelFormat format, uint32_t flags) {
    const int32_t fileSize = input.path() ? getFileSize(input.path()) : 0;
    if (input.path() && fileSize == 0) return {};
    ImageSource source = input.path()
                             ? ImageSource::ofFile(input.path(), fileSize, format, flags)
                             : ImageSource::ofBytes(input.bytes().data(), input.size(), format, flags);
    switch (source.failure()) {
        case ImageSource::Failure::None: return source;
        case ImageSource::Failure::Allocation: kLog("fail to malloc file buffer"); break;
        case ImageSource::Failure::Handle: kLog("fail to create decodinf info"); break;
        case ImageSource::Failure::Reading: break;
    }
    return {};
}

void reportBounds(const Input& input, const Options& options) {
    const std::optional<ImageSource> source = input.path()
                                                  ? ImageSource::ofPath(input.path(), options.format())
                                                  : openImage(input, options.format(), 0);
    if (!source) return;
    const bool opened = source->failure() == ImageSource::Failure::None;
    options.setOutSize(opened ? source->size() : Size{});
    options.setMimeType(source->type());
}

// Either field may ask for a JPEG to be stood upright. In the formats that the decoder turns, the decoder
// does, so that a canvas is placed on the upright picture as the decoder places it; in the others only the
// orientation field asks, and has the finished picture turned.
void settleTurns(Job& job, const Variant& variant, uint32_t flags, const Options& options) {
    const bool isJpeg = job.source.type() == KORVO_IMAGE_JPEG;
    const bool byField =
        isJpeg && variant.turnsUpright && (options.getInt("orientation") & KORVO_OPTION_EXIF_ORIENTATION);
    const bool decoderTurns = rotationFor(job.format(), KORVO_OPTION_ROTATE_90) != 0;
    if (byField && decoderTurns) {
        flags |= KORVO_OPTION_EXIF_ORIENTATION;
        job.source.info().options |= KORVO_OPTION_EXIF_ORIENTATION;
    }
    const bool byDecoder = isJpeg && (flags & KORVO_OPTION_EXIF_ORIENTATION);
    const uint32_t orientation = byDecoder || byField ? readOrientation(job.source.info()) : 0;
    const bool turnedByDecoder = byDecoder && decoderTurns;
    job.decoderRotation = decoderTurn(job.source.type(), job.format(), flags, orientation);
    job.orientation = byField && !turnedByDecoder ? orientation : 0;
    job.standing = turnedByDecoder ? orientation : job.orientation;
}

// Opens the image and reports its size and type. Nothing when the call ends there.
std::optional<Job> begin(JNIEnv* env, const Variant& variant, const Input& input, jobject optionObject) {
    using Result = std::optional<Job>;
    if (!input || !optionObject) return kLog.fail<Result>("parameter is null");
    const Options options(env, optionObject);
    if (!options.accept(Wording::Lower) || !options.require(kFirstFields) ||
        (variant.turnsUpright && !options.require(kOrientationField)) || !options.require(kLastFields)) {
        return {};
    }
    if (options.getBoolean("inJustDecodeBounds")) {
        reportBounds(input, options);
        return {};
    }

    // A code of no layout at all stays, to be refused with the bitmap.
    PixelFormat format = options.format();
    if (variant.alwaysArgb8888 && bytesToDecode(format, {1, 1}) && bytesPerPixel(format) != kRgbaBytes)
        format = KORVO_PIXEL_RGBA8888;
    const uint32_t flags = options.decodeFlags();
    auto source = openImage(input, format, flags);
    if (!source) return {};
    const ImageTypeCode type = source->type();
    if (variant.jpegOnly ? type != KORVO_IMAGE_JPEG : type == KORVO_IMAGE_UNKNOWN)
        return kLog.fail<Result>("not supported file type");
    if (source->size().empty()) return kLog.fail<Result>("not supported image size");

    Job job = {std::move(*source), input.path() != nullptr, options.size(),
               std::max(options.getInt("inSampleSize"), 1)};
    if (!variant.partial) {
        settleTurns(job, variant, flags, options);
    } else {
        // A rectangle is of the stored image, and the decoder writes it turned as the flags ask.
        job.decoderRotation = regionTurn(job.source.info(), job.format()).value_or(0);
    }
    options.setSize(uprightSize(job.source.size(), job.standing));
    if (variant.reportsOutSize) options.setOutSize(uprightSize(job.source.size(), job.standing));
    options.setMimeType(type);
    return options ? Result(std::move(job)) : std::nullopt;
}

// A new bitmap that `decode` has filled, or null.
template <class Decode>
jobject intoNewBitmap(JNIEnv* env, Size size, BitmapConfig config, Decode decode) {
    const jobject bitmap = createBitmap(env, size.width, size.height, config);
    if (!bitmap) return kLog.fail<jobject>("createBitmap fail");
    return keepIfFilled(env, {Target::Bitmap, bitmap, kLockFailed}, decode);
}

// The PNG decoder has no turn, and takes no options to refuse one by, as the WBMP and GIF decoders do.
bool refusesTurn(const Job& job) {
    return job.source.type() == KORVO_IMAGE_PNG && (job.source.info().options & KORVO_OPTION_ROTATE_MASK);
}

bool decodeWhole(const Job& job, Size size, const Pixels& out) {
    if (!out.holds(job.format(), size) || refusesTurn(job)) return false;
    if (job.source.type() != KORVO_IMAGE_JPEG)
        return job.source.decode(out.data(), size, job.sampleSize) != 0;
    const bool parallel = job.fromFile || isWorthSplitting(int64_t{size.width} * size.height, job.sampleSize);
    return decodeUpright(job.source.info(), out.data(), size, job.orientation,
                         [&](void* pixels) {
                             return decodeJpeg(job.source.info(), pixels, size, job.sampleSize, parallel);
                         })
        .has_value();
}

jobject wholeToBitmap(JNIEnv* env, const Variant& variant, const Input& input, jobject options) {
    const auto job = begin(env, variant, input, options);
    if (!job) return nullptr;
    const Size size = job->decodeSize();
    if (!suitsBitmap(size)) return kLog.fail<jobject>(kBadSize);
    const bool fourBytes = bytesPerPixel(job->format()) == kRgbaBytes;
    return intoNewBitmap(env, job->upright(size),
                         variant.alwaysArgb8888 && fourBytes ? kConfigArgb8888 : configOf(job->format()),
                         [&](const Pixels& out) {
                             return decodeWhole(*job, size, out) &&
                                    fillsRowsOf(job->source.info(), size.width);
                         });
}

jint wholeToBuffer(JNIEnv* env, const Input& input, const Target& target, jobject options) {
    const auto job = begin(env, kUpright, input, options);
    if (!job) return 0;
    const Size size = job->decodeSize();
    if (size.empty()) return kLog.fail(kBadSize);
    const Pixels out(env, target);
    const ImageTypeCode type = job->source.type();
    return (type == KORVO_IMAGE_JPEG || type == KORVO_IMAGE_BMP) && decodeWhole(*job, size, out);
}

void logBadRect(Rect rect) {
    kLog("incorrect rect size - x : %d, y : %d, w : %d, h : %d", rect.x, rect.y, rect.width, rect.height);
}

bool decodePart(const Job& job, Rect rect, const Pixels& out) {
    return out.holds(job.format(), rect.size()) &&
           decodeRectangle(job.source, out.data(), rect, job.sampleSize);
}

jobject partToBitmap(JNIEnv* env, const Input& input, Rect wanted, jobject options) {
    const auto job = begin(env, kPartial, input, options);
    if (!job) return nullptr;
    const Rect rect = reducedRect(wanted, job->source.size(), job->sampleSize);
    if (!suitsBitmap(rect.size())) {
        logBadRect(rect);
        return nullptr;
    }
    // Only the file method lets the caller size the bitmap. Any other width would shear the picture, which a
    // decoder that turns it by a quarter writes on its side.
    const Size shown = turned(rect.size(), job->decoderRotation);
    const Size size = job->fromFile ? job->wantedOr(shown) : shown;
    if (size.width != shown.width || size.height < shown.height) return kLog.fail<jobject>(kBadSize);
    return intoNewBitmap(env, size, configOf(job->format()),
                         [&](const Pixels& out) { return decodePart(*job, rect, out); });
}

jint partToTarget(JNIEnv* env, const Variant& variant, const Input& input, const Target& target, Rect wanted,
                  jobject options) {
    const auto job = begin(env, variant, input, options);
    if (!job) return 0;
    const Rect rect = reducedRect(wanted, job->source.size(), job->sampleSize);
    if (!rect.empty()) return decodePart(*job, rect, Pixels(env, target));
    logBadRect(rect);
    return 0;
}

}  // namespace

KORVO_API jobject FACTORY_METHOD(nativeDecodeByteArray)(JNIEnv* env, jclass, jbyteArray data, jint offset,
                                                        jint length, jobject options) {
    return wholeToBitmap(env, kPlain, {env, data, offset, length}, options);
}

KORVO_API jobject FACTORY_METHOD(nativeDecodeByteArray2)(JNIEnv* env, jclass, jbyteArray data, jint offset,
                                                         jint length, jobject options) {
    return wholeToBitmap(env, {.turnsUpright = true, .alwaysArgb8888 = true}, {env, data, offset, length},
                         options);
}

KORVO_API jint FACTORY_METHOD(nativeDecodeByteArrayToBuffer)(JNIEnv* env, jclass, jbyteArray data,
                                                             jobject buffer, jint offset, jint length,
                                                             jobject options) {
    return wholeToBuffer(env, {env, data, offset, length}, {Target::DirectBuffer, buffer, kNoArrayBuffer},
                         options);
}

KORVO_API jobject FACTORY_METHOD(nativeDecodeFile)(JNIEnv* env, jclass, jstring path, jobject options) {
    return wholeToBitmap(env, kPlain, {env, path}, options);
}

KORVO_API jobject FACTORY_METHOD(nativeDecodeFile2)(JNIEnv* env, jclass, jstring path, jobject options) {
    return wholeToBitmap(env, kUpright, {env, path}, options);
}

KORVO_API jint FACTORY_METHOD(nativeDecodeFileToBuffer)(JNIEnv* env, jclass, jstring path, jobject buffer,
                                                        jobject options) {
    return wholeToBuffer(env, {env, path}, {Target::DirectBuffer, buffer, kNoFileBuffer}, options);
}

KORVO_API jobject FACTORY_METHOD(nativePartialDecodeFile)(JNIEnv* env, jclass, jstring path, jint x, jint y,
                                                          jint width, jint height, jobject options) {
    return partToBitmap(env, {env, path}, {x, y, width, height}, options);
}

KORVO_API jobject FACTORY_METHOD(nativePartialDecodeByteArray)(JNIEnv* env, jclass, jbyteArray data,
                                                               jint offset, jint length, jint x, jint y,
                                                               jint width, jint height, jobject options) {
    return partToBitmap(env, {env, data, offset, length}, {x, y, width, height}, options);
}

KORVO_API jint FACTORY_METHOD(nativePartialDecodeByteArrayToBuffer)(JNIEnv* env, jclass, jbyteArray data,
                                                                    jobject buffer, jint offset, jint length,
                                                                    jint x, jint y, jint width, jint height,
                                                                    jobject options) {
    return partToTarget(env, {.jpegOnly = true, .reportsOutSize = false, .partial = true},
                        {env, data, offset, length}, {Target::DirectBuffer, buffer, kNoArrayBuffer},
                        {x, y, width, height}, options);
}

KORVO_API jint FACTORY_METHOD(nativePartialDecodeByteArrayToBufferForBitmapPool)(
    JNIEnv* env, jclass, jbyteArray data, jobject bitmap, jint offset, jint length, jint x, jint y,
    jint width, jint height, jobject options) {
    return partToTarget(env, kPartial, {env, data, offset, length}, {Target::Bitmap, bitmap, kNoArrayBuffer},
                        {x, y, width, height}, options);
}
