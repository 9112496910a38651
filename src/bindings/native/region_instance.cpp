// Opening, querying and releasing a KvRegionHandle.
#include <korvo/convenience.h>

#include <atomic>
#include <mutex>

#include "bindings/convenience/image_source.h"
#include "bindings/native/region_clipping.h"
#include "bindings/native/region_kind.h"
#include "foundation/live_handles.h"
#include "foundation/pixel_format.h"

using namespace korvo;

// Java keeps the handle's address, and 32-bit callers know its size.
static_assert(sizeof(void*) != 4 || sizeof(KvRegionHandle) == 20);

namespace {

// The JPEG, PNG and whole-image openers and KvNewInstance itself all report through this one entry
// point, so the number passed to fail() is what tells their failures apart.
constexpr EntryPoint kNewInstance = {kTagRegion, "KvNewInstance"};

// A decode that was cancelled counts as a failure, just as 0 does; any other result passes.
bool succeeded(int result) { return result != 0 && result != KORVO_STATUS_CANCELLED; }

// Writes the size into param, then leads param to the decoder. On false the decoder still belongs
// to the caller, who has to release it; the size stays written.
bool publishInstance(KvDecodeParam& param, void* decoder, uint32_t width, uint32_t height) {
    param.width = static_cast<int32_t>(width);
    param.height = static_cast<int32_t>(height);
    return leadTo(param, static_cast<ImageTypeCode>(param.imageType), decoder);
}

// A size of 0 means that source is a path. Any other size means bytes in memory, whose address is
// noted in the DecInfo without copying them here, so they have to outlive it.
DecInfoPtr openForRegions(const void* source, int size, uint32_t options) {
    DecInfoPtr info = openSource(source, size, KORVO_PIXEL_RGBA8888, options);
    if (info && size != 0) info->frontBuffer1 = const_cast<void*>(source);
    return info;
}

int indexJpeg(const void* source, int size, KvDecodeParam& param) {
    // The DecInfo changes owner here because an indexed JPEG needs releaseIndexedJpeg, the same
    // release that releaseInstance uses, on each early return below.
    Owned<DecInfo, releaseIndexedJpeg> info(
        openForRegions(source, size, KORVO_OPTION_KEEP_DECODER).release());
    if (!info) return kNewInstance.fail(65);
    ParseInfo found;
    ZIRUDEROR_Parser(info.get(), &found);
    if (!succeeded(ZIRUDEROR_ScanHuffmanInfo(info.get())) ||
        !publishInstance(param, info.get(), found.width, found.height))
        return kNewInstance.fail(76);
    // param leads to the DecInfo by now, so the local owner has to let go or it would free what
    // was just published.
    info.release();
    return 1;
}

int indexPng(const void* source, int size, KvDecodeParam& param) {
    // A negative size counts as a failed build. With size 0 the source is a path and no read
    // function is passed; with a positive size kpng_read_fn is.
    PngTileIndex* index = size < 0
                              ? nullptr
                              : onBuildTileIndexKPNG(static_cast<const char*>(source), size,
                                                     size ? kpng_read_fn : nullptr, KORVO_PIXEL_RGBA8888);
    if (index && publishInstance(param, index, index->width, index->height)) return 1;
    // Reached with a null index when the build failed, or with a live one that param did not
    // accept and that nobody else would release.
    if (index) releasePngIndex(index);
    return kNewInstance.fail(102);
}

// The RGB565 picture of a handle whose own is Decoded, kept in its DecInfo's frontBuffer2 once a region has
// asked for it.
struct Rgb565Picture {
    Rgb565Picture() = default;
    Rgb565Picture(const Rgb565Picture&) = delete;
    Rgb565Picture& operator=(const Rgb565Picture&) = delete;
    // Relaxed is enough, since nothing may still be using the picture when it is destroyed. The
    // pixels come from a Buffer that gave them up, hence free and not delete.
    ~Rgb565Picture() { std::free(pixels.load(std::memory_order_relaxed)); }

    // Held while the picture is decoded, so that threads asking at once do not each decode it.
    std::mutex making;
    // Null until a decode succeeds; decodedRgb565Of stores it with release and reads it with
    // acquire.
    std::atomic<uint16_t*> pixels = nullptr;
};

Rgb565Picture* rgb565PictureOf(const KvRegionHandle& handle) {
    return static_cast<Rgb565Picture*>(infoOf(handle)->frontBuffer2);
}

// A place for the RGB565 picture, on a handle whose regions will want it; false when memory runs out.
bool prepareRgb565(const KvRegionHandle& handle) {
    // The kind is tested first because infoOf only casts: a PNG handle's decoder is a
    // PngTileIndex, not a DecInfo. A GIF with gifTransparent 0, or a WBMP, returns true with
    // nothing allocated.
    if (regionKindOf(handle.type) != RegionKind::WholeImage ||
        ownRgb565Of(handle.type, *infoOf(handle)) != OwnRgb565::Decoded)
        return true;
    // Only the mutex and an empty pointer are made now; the decoding waits for decodedRgb565Of.
    infoOf(handle)->frontBuffer2 = tryMake<Rgb565Picture>().release();
    return infoOf(handle)->frontBuffer2 != nullptr;
}

// The image decoded anew in RGB565 from the handle's source, through a DecInfo of its own so that the
// regions that other threads sample meanwhile share nothing with it. Empty when that fails, or when an opaque
// pixel is not the one that the RGBA8888 image holds: the source has changed.
Buffer<uint16_t> decodeRgb565(const KvRegionHandle& handle) {
    const DecInfo& info = *infoOf(handle);
    const Size size = {static_cast<int32_t>(info.imageWidth), static_cast<int32_t>(info.imageHeight)};
    const DecInfoPtr copy = duplicateDecInfo(info);
    auto picture = Buffer<uint16_t>::zeroed(size.width, size.height);
    if (!copy || !picture || !handle.wholeImage) return {};
    copy->outputFormat = KORVO_PIXEL_RGB565;
    // The decoded size has to equal the handle's, or the loop below would compare pixels from
    // different places.
    if (!succeeded(decodeByType(*copy, static_cast<ImageTypeCode>(handle.type), picture.data(), size, 1)) ||
        Size{static_cast<int32_t>(copy->outputWidth), static_cast<int32_t>(copy->outputHeight)} != size)
        return {};
    const auto* rgba = static_cast<const uint8_t*>(handle.wholeImage);
    for (size_t i = 0; i < picture.size(); ++i, rgba += kRgbaBytes) {
        // Pixels with alpha 0 are skipped, because there the two formats may rightly differ. RGBA
        // 0,0,0,0 passes whatever its RGB565 value is, while one differing pixel with another
        // alpha rejects the whole picture.
        if (rgba[kAlphaByte] != 0 && packRgb565(rgba[0], rgba[1], rgba[2]) != picture.data()[i]) return {};
    }
    return picture;
}

int decodeWholeImage(const void* source, int size, KvDecodeParam& param) {
    DecInfoPtr info = openForRegions(source, size, 0);
    if (!info) return kNewInstance.fail(172);
    ParseInfo found;
    const ImageTypeCode type = ZIRUDEROR_Parser(info.get(), &found);
    // The type found in the data does the decoding and need not equal param.imageType, as long as
    // it is also of the whole-image kind: a BMP announced as a GIF goes on, a JPEG ends here.
    if (regionKindOf(static_cast<int32_t>(type)) != RegionKind::WholeImage) return kNewInstance.fail(201);

    const Size whole = {static_cast<int32_t>(found.width), static_cast<int32_t>(found.height)};
    auto picture = Buffer<uint8_t>::zeroed(whole.width, whole.height, kRgbaBytes);
    // The order matters: no decode without a buffer, and param is led to the decoder only once the
    // pixels are complete. On failure both owners free what they hold.
    if (!picture || !succeeded(decodeByType(*info, type, picture.data(), whole, 1)) ||
        !publishInstance(param, info.get(), found.width, found.height))
        return kNewInstance.fail(201);
    param.wholeImage = picture.release();
    info.release();
    return 1;
}

// Frees the handle and what it holds: 1, or 0 for a DNG handle and for one without its decoder.
int releaseInstance(KvRegionHandle* handle) {
    const EntryPoint entry = {kTagRegion, "recycle"};
    // Copied out now because the return value needs it after the handle has been freed.
    const RegionKind kind = regionKindOf(handle->type);
    switch (kind) {
        case RegionKind::Jpeg:
            if (!handle->decoder) return entry.fail(2117);
            releaseIndexedJpeg(infoOf(*handle));
            break;
        case RegionKind::Png:
            if (!handle->decoder) return entry.fail(2146);
            releasePngIndex(indexOf(*handle));
            break;
        case RegionKind::WholeImage:
            if (!handle->decoder) return entry.fail(2177);
            // This has to come before releaseDecInfo, since the picture is reached through the
            // DecInfo's frontBuffer2. Deleting null is harmless when none was prepared.
            delete rgb565PictureOf(*handle);
            releaseDecInfo(infoOf(*handle));
            std::free(handle->wholeImage);
            break;
        case RegionKind::Dng: DngRdDestroy(dngDecoderOf(*handle), handle->dngInstance); break;
        case RegionKind::None: return 0;
    }
    std::free(handle);
    return kind != RegionKind::Dng;
}

// Lets openImage serve several callers while each reports under its own name and numbers: the
// first number for a failed allocation, the second for an instance that could not be opened.
struct Opening {
    EntryPoint entry;
    int allocationPoint;
    int instancePoint;
};

KvRegionHandle* openImage(const Opening& opening, const void* source, int size, int type,
                          KvDecodeParam& param) {
    (void)leadTo(param, type, nullptr);
    // Allocated before the image is opened, so that running out of memory here leaves no decoder
    // to undo.
    auto handle = allocateRecord<KvRegionHandle>();
    if (!handle) return opening.entry.fail(opening.allocationPoint, nullptr);
    // KvNewInstance sets this only for whole images; without the reset a JPEG or PNG handle would
    // copy a pointer left from an earlier use of param.
    param.wholeImage = nullptr;
    if (!KvNewInstance(source, size, &param)) return opening.entry.fail(opening.instancePoint, nullptr);
    *handle = {.decoder = param.activeHandle, .type = type, .wholeImage = param.wholeImage};
    // Enlisting comes last, so other threads can find the handle only when its RGB565 place
    // exists. If either step fails, the handle already owns the decoder and goes through
    // releaseInstance, and param is cleared of pointers to freed memory.
    if (!prepareRgb565(*handle) || !enlistHandle(handle.get(), HandleKind::RegionHandle)) {
        releaseInstance(handle.release());
        (void)leadTo(param, type, nullptr);
        param.wholeImage = nullptr;
        return opening.entry.fail(opening.instancePoint, nullptr);
    }
    return handle.release();
}

KvRegionHandle* openDng(const char* source, int size, KvDecodeParam& param) {
    auto handle = allocateRecord<KvRegionHandle>();
    // Without a record no DNG instance is opened. Size 0 selects the path variant, as in the other
    // openers.
    if (!handle || (size == 0 ? DngNewInstanceFile(source, &param)
                              : DngNewInstanceBuffer(source, size, &param)) < KORVO_DNG_OK) {
        // What a reused block still holds is another, live instance: it is forgotten, not destroyed.
        (void)leadTo(param, KORVO_IMAGE_UNKNOWN, nullptr);
        param.dngInstance = nullptr;
        return nullptr;
    }
    *handle = {.decoder = param.activeHandle, .dngInstance = param.dngInstance, .type = KORVO_IMAGE_DNG};
    if (!enlistHandle(handle.get(), HandleKind::RegionHandle)) {
        // Unlike in the branch above, the instance was opened by this call, so it is destroyed.
        releaseInstance(handle.release());
        (void)leadTo(param, KORVO_IMAGE_UNKNOWN, nullptr);
        param.dngInstance = nullptr;
        return nullptr;
    }
    return handle.release();
}

struct SizeQuery {
    const char* name;
    int handlePoint, infoPoint, indexPoint;
};

Size imageSize(const SizeQuery& query, const KvRegionHandle* handle) {
    const EntryPoint entry = {kTagRegion, query.name};
    const auto sizeOf = [](uint32_t width, uint32_t height) {
        return Size{static_cast<int32_t>(width), static_cast<int32_t>(height)};
    };
    // Pinned before handle->type is read, and held until the size has been taken.
    const RegionInUse live(handle);
    if (!live) return entry.fail<Size>(query.handlePoint);
    switch (regionKindOf(handle->type)) {
        case RegionKind::Jpeg:
        case RegionKind::WholeImage:
            if (!handle->decoder) return entry.fail<Size>(query.infoPoint);
            return sizeOf(infoOf(*handle)->imageWidth, infoOf(*handle)->imageHeight);
        case RegionKind::Png:
            if (!handle->decoder) return entry.fail<Size>(query.indexPoint);
            return sizeOf(indexOf(*handle)->width, indexOf(*handle)->height);
        case RegionKind::Dng:
            if (handle->dngInstance)
                return {getDngWidth(handle->dngInstance), getDngHeight(handle->dngInstance)};
            break;
        case RegionKind::None: break;
    }
    // A DNG handle without an instance and a type without a region kind both end here, with no
    // failure reported.
    return {};
}

// What `getter` says of a DNG handle; zero for any other.
template <class Result, class Instance>
Result askDng(const char* name, int handlePoint, const KvRegionHandle* handle, Result (*getter)(Instance*)) {
    const RegionInUse live(handle);
    if (!live) return EntryPoint{kTagRegion, name}.fail<Result>(handlePoint);
    return handle->type == KORVO_IMAGE_DNG && handle->dngInstance ? getter(handle->dngInstance) : Result{};
}

}  // namespace

int KvNewInstance(const void* source, int size, KvDecodeParam* param) {
    // The old decoder is dropped before the arguments are checked, so a refused call leaves none
    // in param. The image type is passed back in because the switch below depends on it.
    if (param) (void)leadTo(*param, static_cast<ImageTypeCode>(param->imageType), nullptr);
    if (!source || !param) return kNewInstance.fail(35);
    switch (regionKindOf(param->imageType)) {
        case RegionKind::Jpeg: return indexJpeg(source, size, *param);
        case RegionKind::Png: return indexPng(source, size, *param);
        case RegionKind::WholeImage: return decodeWholeImage(source, size, *param);
        default: return 0;
    }
}

KvRegionHandle* newInstanceFile(const char* path, KvDecodeParam* param) {
    const EntryPoint entry = {kTagRegion, __func__};
    if (param) (void)leadTo(*param, KORVO_IMAGE_UNKNOWN, nullptr);
    if (!path || !param) return entry.fail(945, nullptr);
    const int type = KorvoGetImageInfoFromFile(path, 0, 0, nullptr, nullptr);
    // An unrecognised file is tried as a DNG. A recognised type without a region kind goes to
    // openImage instead, where KvNewInstance returns 0 and the open fails.
    if (type == KORVO_IMAGE_UNKNOWN) return openDng(path, 0, *param);
    return openImage(type == KORVO_IMAGE_JPEG ? Opening{entry, 1005, 1013} : Opening{entry, 1037, 1045}, path,
                     0, type, *param);
}

// Takes over the buffer, which has to come from malloc: each failure frees it, and after success
// it stays allocated for the handle to read.
KvRegionHandle* newInstanceByteArray(void* buffer, int length, KvDecodeParam* param) {
    const EntryPoint entry = {kTagRegion, __func__};
    if (param) (void)leadTo(*param, KORVO_IMAGE_UNKNOWN, nullptr);
    // A length of 0 must not get through, because the openers would take the buffer for a path.
    if (length < 1 || !buffer || !param) {
        std::free(buffer);
        return entry.fail(1113, nullptr);
    }
    const int type = KorvoGetImageInfoFromBuffer(buffer, 0, length, nullptr, nullptr);
    KvRegionHandle* handle = type == KORVO_IMAGE_UNKNOWN
                                 ? openDng(static_cast<const char*>(buffer), length, *param)
                                 : openImage({entry, 1134, 1147}, buffer, length, type, *param);
    if (!handle) std::free(buffer);
    return handle;
}

int recycle(KvRegionHandle* handle) {
    const EntryPoint entry = {kTagRegion, __func__};
    // Out of every cancel's reach from here on; a handle recycled already is refused untouched.
    if (!withdrawListed(handle, HandleKind::RegionHandle)) return entry.fail(2103);
    return releaseInstance(handle);
}

int korvo::recycleWithSourceCopy(KvRegionHandle* handle) {
    if (!withdrawListed(handle, HandleKind::RegionHandle)) return 0;
    // Taken out before releaseInstance frees the handle. The local is destroyed only after that
    // call, so the bytes outlive the decoder that reads them.
    const MallocPtr<void> copy(std::exchange(handle->sourceCopy, nullptr));
    return releaseInstance(handle);
}

int getWidth(KvRegionHandle* handle) { return imageSize({__func__, 1873, 1888, 1912}, handle).width; }
int getHeight(KvRegionHandle* handle) { return imageSize({__func__, 1936, 1949, 1974}, handle).height; }
int getCropOriginX(KvRegionHandle* handle) { return askDng(__func__, 1998, handle, KDngGetCropOriginX); }
int getCropOriginY(KvRegionHandle* handle) { return askDng(__func__, 2013, handle, KDngGetCropOriginY); }
int getCropSizeWidth(KvRegionHandle* handle) { return askDng(__func__, 2029, handle, KDngGetCropSizeWidth); }
int getCropSizeHeight(KvRegionHandle* handle) {
    return askDng(__func__, 2045, handle, KDngGetCropSizeHeight);
}
char* getExifMake(KvRegionHandle* handle) { return askDng(__func__, 2061, handle, KDngGetExifMake); }

int decodeRegionCancel(KvRegionHandle* handle) {
    if (!handle) return EntryPoint{kTagRegion, __func__}.fail(2077);
    // Taken before the lookup and held through the cancel call, so that the handle found stays
    // listed while its decoder is used.
    const auto lock = lockLiveHandles();
    const auto* live = findListed<KvRegionHandle>(handle, HandleKind::RegionHandle);
    if (!live) return 0;
    if (live->type == KORVO_IMAGE_DNG) return CancleDngDecode(dngDecoderOf(*live));
    // PNG and whole-image handles have nothing to cancel here and give 0.
    return live->type == KORVO_IMAGE_JPEG ? KvDecodeCancel(infoOf(*live)) : 0;
}

const uint16_t* korvo::decodedRgb565Of(const KvRegionHandle& handle) {
    Rgb565Picture* picture = rgb565PictureOf(handle);
    if (!picture) return nullptr;
    // The usual path takes no lock; acquire makes the pixels written before the release store
    // below visible to this thread.
    if (const uint16_t* made = picture->pixels.load(std::memory_order_acquire)) return made;
    const std::lock_guard lock(picture->making);
    // Looks again, as another thread may have finished while this one waited: of two first
    // callers, one decodes and the other returns here. The mutex already orders the two, so
    // relaxed is enough.
    if (const uint16_t* made = picture->pixels.load(std::memory_order_relaxed)) return made;
    // A failed decode stores null, so the next call tries again.
    uint16_t* made = decodeRgb565(handle).release();
    picture->pixels.store(made, std::memory_order_release);
    return made;
}
