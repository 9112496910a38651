// The Kjpg and Korvo probes and decodes.
#include <korvo/convenience.h>

#include <algorithm>

#include "bindings/convenience/image_source.h"
#include "formats/common/fit.h"

using namespace korvo;

namespace {

constexpr int kSilent = EntryPoint::kSilent;

// The offset is added only to a real base, so a null buffer stays null instead of turning into a
// small invalid address.
DecInfoPtr openBytes(const void* base, int offset, int size) {
    const void* bytes = base ? static_cast<const uint8_t*>(base) + offset : nullptr;
    return DecInfoPtr(ZIRUDEROR_CreateDecInfo(KORVO_SOURCE_MEMORY, bytes, size, KORVO_PIXEL_RGBA8888, 0));
}

// Size 0 is what tells openSource that the pointer is a path and not bytes.
DecInfoPtr openPath(const char* path) { return openSource(path, 0, KORVO_PIXEL_RGBA8888); }

// Runs only the parser, so no pixels are decoded. The sides are written before the type is looked
// at, so a caller of probeJpeg receives them even when the picture turns out to be of another
// type. Either pointer may be null.
int probe(DecInfo& info, int* width, int* height) {
    ParseInfo found;
    const ImageTypeCode type = ZIRUDEROR_Parser(&info, &found);
    if (width) *width = static_cast<int>(found.width);
    if (height) *height = static_cast<int>(found.height);
    return static_cast<int>(type);
}

int probeAny(EntryPoint entry, int handlePoint, const DecInfoPtr& info, int* width, int* height) {
    return info ? probe(*info, width, height) : entry.fail(handlePoint);
}

// Answers 1 or 0, where probeAny passes on the type code itself. A handle that did not open and a
// picture that is not a JPEG both give 0 and differ only in the point logged.
int probeJpeg(EntryPoint entry, int handlePoint, int typePoint, const DecInfoPtr& info, int* width,
              int* height) {
    if (!info) return entry.fail(handlePoint);
    return probe(*info, width, height) == KORVO_IMAGE_JPEG ? 1 : entry.fail(typePoint);
}

// Decides the log tag, and whether a picture goes straight to the JPEG decoder or to the decoder
// of its probed type.
enum class Family { Kjpg, Korvo };

// One of the eight decodes, which differ in little but their failure points.
struct Decode {
    Family family;
    const char* name;
    // The points only mark a place in the log and never reach the caller, who gets 0 for each
    // failure. One left at kSilent fails without a line.
    int argumentPoint;
    int handlePoint;
    int decodePoint;
    int fileSizePoint = kSilent;
    int allocationPoint = kSilent;
    int readingPoint = kSilent;

    EntryPoint entry() const { return {family == Family::Kjpg ? kTagJpegStat : kTagKorvo, name}; }
};

struct Request {
    void* out;
    int format;
    int sampleSize;
    // Null for the decodes without options: the picture then stays as it is stored, and no size is
    // reported back.
    KjpgDecodeOpt* opt = nullptr;
};

// The common end of the eight decodes: checks that the source opened, works out the sampled size,
// decodes, turns the picture if asked to, and reports the final size through `opt`.
int decodeSource(const Decode& decode, const ImageSource& source, const Request& request) {
    // This has to come first, since info() and size() dereference a handle that exists only when
    // the failure is None.
    switch (source.failure()) {
        case ImageSource::Failure::Allocation: return decode.entry().fail(decode.allocationPoint);
        case ImageSource::Failure::Reading: return decode.entry().fail(decode.readingPoint);
        case ImageSource::Failure::Handle: return decode.entry().fail(decode.handlePoint);
        case ImageSource::Failure::None: break;
    }
    // A sample size of 0 or below counts as 1, which means full size.
    const int sampleSize = std::max(request.sampleSize, 1);
    Size size = formats::sampledSize(source.size(), sampleSize, formats::SideRounding::Down);
    // The EXIF data is read only on request. Orientation 0 needs no turn, so decodeUpright then
    // writes straight into the caller's buffer.
    const bool upright = request.opt && (request.opt->options & KORVO_OPTION_EXIF_ORIENTATION);
    const uint32_t orientation = upright ? readOrientation(source.info()) : 0;

    // A picture that the option asks to stand upright is never given lying down: a layout that cannot be
    // turned is refused before anything is decoded, and a turn that fails fails the call.
    const bool turnable = turnsUpright(static_cast<PixelFormat>(request.format), orientation);
    // decodeUpright answers only a size, so the callback keeps the decoder's own nonzero value
    // here for the caller.
    int result = 0;
    const std::optional<Size> standing =
        turnable ? decodeUpright(source.info(), request.out, size, orientation,
                                 [&](void* out) {
                                     // The Kjpg family hands any picture to the JPEG decoder,
                                     // whatever the probe found; the Korvo family follows the
                                     // probed type.
                                     result = decode.family == Family::Kjpg
                                                  ? decodeByType(source.info(), KORVO_IMAGE_JPEG, out, size,
                                                                 sampleSize)
                                                  : source.decode(out, size, sampleSize);
                                     return result != 0;
                                 })
                 : std::nullopt;
    // The decode may have succeeded and only the turn failed; without this reset the call would
    // report success for a picture left lying down.
    if (!standing) result = 0;
    size = standing.value_or(size);
    // Written on failure too, with the size before any turn. After a quarter turn the sides are
    // exchanged: 400 by 300 is reported as 300 by 400. The caller's options are kept.
    if (request.opt) *request.opt = {request.opt->options, size.width, size.height};
    return result != 0 ? result : decode.entry().fail(decode.decodePoint);
}

// Checks the arguments, then the file size, and only then opens the source, so a bad argument
// never touches the file system. fileSize logs its own reason under the same tag, even where
// fileSizePoint is silent.
int decodePath(const Decode& decode, const char* path, const Request& request) {
    if (!path || !request.out) return decode.entry().fail(decode.argumentPoint);
    const int32_t size = fileSize(path, decode.entry().tag);
    if (size == 0) return decode.entry().fail(decode.fileSizePoint);
    // The measured size also decides whether the file is read whole or left to be read through its
    // path.
    return decodeSource(decode, ImageSource::ofFile(path, size, request.format), request);
}

// The bytes are used in place, so they must stay valid until the call returns. Size 0 is refused
// as a bad argument.
int decodeBytes(const Decode& decode, const void* bytes, int size, const Request& request) {
    if (!bytes || !request.out || size == 0) return decode.entry().fail(decode.argumentPoint);
    return decodeSource(decode, ImageSource::ofBytes(bytes, size, request.format), request);
}

// The numbers follow the order of the fields: argument, handle, decode, file size, allocation,
// reading. The buffer decodes leave out the last three, because ofBytes neither reads a file nor
// allocates a copy and can fail only with Handle.
constexpr Decode kKjpgFile = {Family::Kjpg, "KjpgDecodeFile", 174, 253, 272, kSilent, 196, kSilent};
constexpr Decode kKjpgFileOpt = {Family::Kjpg, "KjpgDecodeFileOpt", 315, 395, 459, 326, 337, 345};
constexpr Decode kKjpgBuffer = {Family::Kjpg, "KjpgDecodeBuffer", 499, 516, 533};
constexpr Decode kKjpgBufferOpt = {Family::Kjpg, "KjpgDecodeBufferOpt", 570, 587, 649};
constexpr Decode kKorvoFile = {Family::Korvo, "KorvoDecodeFile", 157, 236, 283, kSilent, 179, kSilent};
constexpr Decode kKorvoFileOpt = {Family::Korvo, "KorvoDecodeFileOpt", 326, 406, 499, 337, 348, 356};
constexpr Decode kKorvoBuffer = {Family::Korvo, "KorvoDecodeBuffer", 537, 554, 598};
constexpr Decode kKorvoBufferOpt = {Family::Korvo, "KorvoDecodeBufferOpt", 633, 650, 739};

}  // namespace

int KjpgGetFileSize(const char* path) { return fileSize(path, kTagJpegStat); }
int KorvoGetFileSize(const char* path) { return fileSize(path, kTagKorvo); }

int KjpgGetImageInfoFromBuffer(const void* base, int offset, int size, int* width, int* height) {
    // __func__ is taken here and not in the helper, so that the log names the function that was
    // called.
    return probeJpeg({kTagJpegStat, __func__}, 83, 95, openBytes(base, offset, size), width, height);
}

// The two unnamed integers are ignored; the whole file at `path` is probed.
int KjpgGetImageInfoFromFile(const char* path, int, int, int* width, int* height) {
    return probeJpeg({kTagJpegStat, __func__}, 130, 142, openPath(path), width, height);
}

int KorvoGetImageInfoFromBuffer(const void* base, int offset, int size, int* width, int* height) {
    return probeAny({kTagKorvo, __func__}, 85, openBytes(base, offset, size), width, height);
}

int KorvoGetImageInfoFromFile(const char* path, int, int, int* width, int* height) {
    return probeAny({kTagKorvo, __func__}, 121, openPath(path), width, height);
}

// The unnamed integer after `out` is ignored, since the size is measured from the file itself.
int KjpgDecodeFile(const char* path, void* out, int, int format, int sampleSize) {
    return decodePath(kKjpgFile, path, {out, format, sampleSize});
}

int KjpgDecodeFileOpt(const char* path, void* out, int, int format, int sampleSize, KjpgDecodeOpt* opt) {
    return decodePath(kKjpgFileOpt, path, {out, format, sampleSize, opt});
}

int KjpgDecodeBuffer(const void* buffer, void* out, int size, int format, int sampleSize) {
    return decodeBytes(kKjpgBuffer, buffer, size, {out, format, sampleSize});
}

int KjpgDecodeBufferOpt(const void* buffer, void* out, int size, int format, int sampleSize,
                        KjpgDecodeOpt* opt) {
    return decodeBytes(kKjpgBufferOpt, buffer, size, {out, format, sampleSize, opt});
}

int KorvoDecodeFile(const char* path, void* out, int, int format, int sampleSize) {
    return decodePath(kKorvoFile, path, {out, format, sampleSize});
}

int KorvoDecodeFileOpt(const char* path, void* out, int, int format, int sampleSize, KjpgDecodeOpt* opt) {
    return decodePath(kKorvoFileOpt, path, {out, format, sampleSize, opt});
}

int KorvoDecodeBuffer(const void* buffer, void* out, int size, int format, int sampleSize) {
    return decodeBytes(kKorvoBuffer, buffer, size, {out, format, sampleSize});
}

int KorvoDecodeBufferOpt(const void* buffer, void* out, int size, int format, int sampleSize,
                         KjpgDecodeOpt* opt) {
    return decodeBytes(kKorvoBufferOpt, buffer, size, {out, format, sampleSize, opt});
}
