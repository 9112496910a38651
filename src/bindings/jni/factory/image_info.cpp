// The methods that read only an image's header: for its size and type, for a decode handle, or for its EXIF.
#include <korvo/exif.h>

#include <optional>

#include "bindings/jni/factory/decode_handle.h"
#include "bindings/jni/factory/factory.h"
#include "bindings/jni/factory/options.h"
#include "foundation/live_handles.h"

using namespace korvo;
using namespace korvo::jni;

namespace {

constexpr char kNoDecInfo[] = "CreateDecInfo Error";

constexpr RequiredField kMimeTypeField = {"outMimeType", Wording::Lower, kStringSignature};
// The fields that a call sets or reads are listed up front, so that canBegin can refuse an unfit
// option object before the image is opened.
constexpr RequiredField kJpegInfoFields[] = {
    {"mWidth", Wording::Capital}, {"mHeight", Wording::Silent}, kMimeTypeField};
// Adds the two out fields to the JPEG list, because reportInfo sets them only when any type is
// accepted.
constexpr RequiredField kInfoFields[] = {{"mWidth", Wording::Capital},
                                         {"mHeight", Wording::Silent},
                                         {"outWidth", Wording::Lower},
                                         {"outHeight", Wording::Lower},
                                         kMimeTypeField};
constexpr RequiredField kHandleFields[] = {{"inPreferredConfig", Wording::Capital},
                                           {"inQualityOverSpeed", Wording::Capital},
                                           {"mDecodeHandle", Wording::Capital, "J"},
                                           {"inDecodeFromOption", Wording::Capital},
                                           {"mWidth", Wording::Capital},
                                           {"mHeight", Wording::Capital},
                                           kMimeTypeField};
constexpr RequiredField kExifFields[] = {{"mExifHandle", Wording::Silent, "J"}, kMimeTypeField};

enum class Types { Any, JpegOnly };

// Stops at the first test that fails, in this order: the input, the option object, then its
// fields.
bool canBegin(const Input& input, const Options& options, std::span<const RequiredField> fields) {
    return input && options.accept(Wording::Capital) && options.require(fields);
}

// Any takes every type but the unknown one, so a PNG passes there and fails under JpegOnly. Both
// refusals are logged in the same words, so "isn't a jpeg file" can also mean that the type was
// not recognised. A known type with an empty size is refused as well.
bool isAccepted(const ImageSource& source, const Input& input, Types types) {
    if (types == Types::Any ? source.type() == KORVO_IMAGE_UNKNOWN : source.type() != KORVO_IMAGE_JPEG) {
        return input.path() ? kLog.fail("File : %s isn't a jpeg file", input.path())
                            : kLog.fail("Buffered input isn't a jpeg file");
    }
    return !source.size().empty() || kLog.fail("Parsing Error");
}

// An image of one of those types, opened where it lies.
std::optional<ImageSource> probe(const Input& input, Types types) {
    if (input.path() && getFileSize(input.path()) == 0) return {};
    // The pixel format is only there because opening asks for one; no caller of probe decodes a
    // pixel. Bytes are used in place, so the source must not outlive the input.
    ImageSource source = input.path()
                             ? ImageSource::ofPath(input.path(), KORVO_PIXEL_RGB565)
                             : ImageSource::ofBytes(input.bytes().data(), input.size(), KORVO_PIXEL_RGB565);
    if (source.failure() != ImageSource::Failure::None)
        return kLog.fail<std::optional<ImageSource>>(kNoDecInfo);
    return isAccepted(source, input, types) ? std::optional(std::move(source)) : std::nullopt;
}

jint reportInfo(JNIEnv* env, const Input& input, jobject optionObject, Types types) {
    const Options options(env, optionObject);
    // The lists have different lengths. Choosing between the arrays themselves would leave a bare
    // pointer and lose the length that the span needs, so the choice is between two calls.
    if (!(types == Types::Any ? canBegin(input, options, kInfoFields)
                              : canBegin(input, options, kJpegInfoFields)))
        return 0;
    const auto source = probe(input, types);
    if (!source) return 0;
    // The results are set only once the image has been accepted, so a failed probe leaves the size
    // and type fields as they were.
    options.setSize(source->size());
    if (types == Types::Any) options.setOutSize(source->size());
    options.setMimeType(source->type());
    return 1;
}

// A source that needs nothing of the call that made it.
std::optional<ImageSource> openForLater(const Input& input, bool readWhole, PixelFormat format,
                                        uint32_t flags) {
    const char* path = input.path();
    const int32_t fileSize = path ? getFileSize(path) : 0;
    if (path && fileSize == 0) return {};
    // The handle outlives this call, so bytes from Java have to be copied. A file is either read
    // into memory now, for which its size is needed, or opened by its path.
    ImageSource source = !path       ? ImageSource::ofCopy(input.bytes(), format, flags)
                         : readWhole ? ImageSource::ofFile(path, fileSize, format, flags)
                                     : ImageSource::ofPath(path, format, flags);
    if (source.failure() == ImageSource::Failure::None) return source;
    // Of the failures, only a missing decode record and a failed copy of Java's bytes are logged
    // here; the others return without a message from this function.
    if (source.failure() == ImageSource::Failure::Handle) kLog(kNoDecInfo);
    if (source.failure() == ImageSource::Failure::Allocation && !path) kLog("fail to make byte buffer");
    return {};
}

jint createHandle(JNIEnv* env, const Input& input, jobject optionObject, bool readWhole = false) {
    const Options options(env, optionObject);
    if (!canBegin(input, options, kHandleFields)) return 0;
    auto source = openForLater(input, readWhole, options.format(),
                               options.decodeFlags() | KORVO_OPTION_ALTERNATIVE_IDCT);
    if (!source) return 0;
    // The source is moved into the handle, so the size and type below are read from there and no
    // longer from `source`.
    DecodeHandle* handle =
        isAccepted(*source, input, Types::Any) ? DecodeHandle::create(std::move(*source)) : nullptr;
    // An image that was opened but then refused stores 0, replacing any older number in the field.
    // One that could not be opened returned earlier and left the field alone.
    options.setDecodeHandle(handle ? handle->value() : 0);
    if (!handle) return 0;
    options.setSize(handle->source().size());
    options.setMimeType(handle->source().type());
    return 1;
}

// The encoders may be given the record any number of times, so it lives for as long as its option object
// holds it: until a later read replaces it there. Java has no call that releases it.
jint publishExif(const ImageSource& source, const Options& options) {
    // Reading moves the source, in which a strip decode of the handle keeps its place.
    const DecInfoPtr reader = duplicateDecInfo(source.info());
    // The offset is set on the duplicate by hand, so that the reader begins with the same JPEG
    // offset as the original.
    if (reader) reader->jpegOffset = source.info().jpegOffset;
    Owned<ExifInfo, DRAVJ_DestroyExifInfo> exif(reader ? DRAVJ_CreatExifInfo(reader.get()) : nullptr);
    if (!exif) return kLog.fail("Exif Parsing Error");
    // Listing the new record comes before the old one is touched. If it fails, `exif` frees the
    // new record and the option object keeps the old one.
    if (!enlistHandle(exif.get(), HandleKind::JavaExif)) return kLog.fail("Exif Parsing Error");
    // The field is a plain Java long that may hold 0 or a stale number. Only a number that is
    // still listed as a Java EXIF record is destroyed, and withdrawing it first keeps it from
    // being destroyed twice.
    if (auto* replaced = fromHandle<ExifInfo>(options.getLong("mExifHandle"));
        withdrawListed(replaced, HandleKind::JavaExif)) {
        DRAVJ_DestroyExifInfo(replaced);
    }
    // From here the option object holds the record; release() keeps `exif` from freeing it on
    // return.
    options.setLong("mExifHandle", toHandle(exif.release()));
    options.setMimeType(KORVO_IMAGE_JPEG);
    return 1;
}

// From the handle if one is given, which must then be alive, and else from the file.
jint readExif(JNIEnv* env, const Input& input, bool hasHandle, const HandleInUse& handle,
              jobject optionObject) {
    const Options options(env, optionObject);
    if (!canBegin(input, options, kExifFields)) return 0;
    if (!hasHandle) {
        const auto source = probe(input, Types::JpegOnly);
        return source ? publishExif(*source, options) : 0;
    }
    // The file must be of use even though the handle supplies the data, and its path serves for
    // the log message. The handle is tested before its source is read, as it may no longer be
    // alive.
    return getFileSize(input.path()) != 0 && handle && isAccepted(handle->source(), input, Types::JpegOnly) &&
           publishExif(handle->source(), options);
}

jint findEmbeddedJpeg(JNIEnv* env, const Input& input, jintArray result) {
    const PinnedInts range(env, result);
    const auto source = input && range ? probe(input, Types::JpegOnly) : std::nullopt;
    // The two numbers go to a local array first, so Java's array changes only on success. It needs
    // at least two elements, and further ones are left as they are.
    int32_t found[2];
    if (!source || range.size() < std::size(found) ||
        !ZIRUDEROR_GetJpegOffset(&source->info(), &found[0], &found[1]))
        return 0;
    std::ranges::copy(found, range.span().begin());
    return 1;
}

}  // namespace

KORVO_API jint FACTORY_METHOD(nativeGetImageInfoFromBuffer)(JNIEnv* env, jclass, jbyteArray data, jint offset,
                                                            jint length, jobject options) {
    // The input is a temporary that lasts until reportInfo returns, which covers the probe that
    // reads its bytes in place.
    return reportInfo(env, {env, data, offset, length}, options, Types::Any);
}

KORVO_API jint FACTORY_METHOD(nativeGetImageInfoFromFile)(JNIEnv* env, jclass, jstring path,
                                                          jobject options) {
    return reportInfo(env, {env, path}, options, Types::Any);
}

KORVO_API jint FACTORY_METHOD(GetImageInfoFromBuffer)(JNIEnv* env, jclass, jbyteArray data, jint offset,
                                                      jint length, jobject options) {
    return reportInfo(env, {env, data, offset, length}, options, Types::JpegOnly);
}

KORVO_API jint FACTORY_METHOD(GetImageInfoFromFile)(JNIEnv* env, jclass, jstring path, jobject options) {
    return reportInfo(env, {env, path}, options, Types::JpegOnly);
}

KORVO_API jint FACTORY_METHOD(nativeCreateDecBufferInfo)(JNIEnv* env, jclass, jbyteArray data, jint offset,
                                                         jint length, jobject options) {
    return createHandle(env, {env, data, offset, length}, options);
}

KORVO_API jint FACTORY_METHOD(CreateDecodeInfoFromBuffer)(JNIEnv* env, jclass, jbyteArray data, jint offset,
                                                          jint length, jobject options) {
    return createHandle(env, {env, data, offset, length}, options);
}

KORVO_API jint FACTORY_METHOD(nativeCreateDecFileInfo)(JNIEnv* env, jclass, jstring path, jobject options,
                                                       jint readWhole) {
    return createHandle(env, {env, path}, options, readWhole != 0);
}

KORVO_API jint FACTORY_METHOD(CreateDecodeInfoFromFile)(JNIEnv* env, jclass, jstring path, jobject options,
                                                        jint readWhole) {
    return createHandle(env, {env, path}, options, readWhole != 0);
}

KORVO_API jint FACTORY_METHOD(nativeGetExifData)(JNIEnv* env, jclass, jstring path, jlong handle,
                                                 jobject options) {
    return readExif(env, {env, path}, handle != 0, HandleInUse(handle), options);
}

KORVO_API jint FACTORY_METHOD(GetExifData)(JNIEnv* env, jclass, jstring path, jint handle, jobject options) {
    // The test for 0 is on Java's own number, so a handle that is no longer alive fails the call
    // and does not fall back to the file.
    return readExif(env, {env, path}, handle != 0, HandleInUse(lowWordOf(handle)), options);
}

KORVO_API jint FACTORY_METHOD(GetJpegOffsetFromVRWBuffer)(JNIEnv* env, jclass, jbyteArray data, jint offset,
                                                          jint length, jintArray range) {
    return findEmbeddedJpeg(env, {env, data, offset, length}, range);
}

KORVO_API jint FACTORY_METHOD(GetJpegOffsetFromVRWFile)(JNIEnv* env, jclass, jstring path, jintArray range) {
    return findEmbeddedJpeg(env, {env, path}, range);
}
