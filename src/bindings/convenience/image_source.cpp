/*
 * Opens an image from a path, from bytes in memory or from a copy of them, probes its type at once
 * and sends it to the decoder of that type. An ImageSource holds the handle, any bytes that it
 * read or copied, and a failure code to be checked before the handle is used. The free functions
 * supply the steps that decodeUpright combines: telling whether a format can be turned, turning
 * the decoded pixels in place and subsampling the chroma afterwards.
 */
#include "bindings/convenience/image_source.h"

#include <korvo/bmp.h>
#include <korvo/exif.h>
#include <korvo/gif.h>
#include <korvo/imaging.h>
#include <korvo/jpeg_decode.h>
#include <korvo/os.h>
#include <korvo/png.h>

#include <algorithm>
#include <cerrno>

#include "foundation/input_source.h"
#include "foundation/regular_file.h"
#include "imaging/rotate_plane.h"

namespace korvo {

int32_t fileSize(const char* path, const char* tag, int priority) {
    // errno is examined just below, so no call that could change it may come between.
    const FilePtr file(openRegularFile(path));
    // A folder is reported as a file without bytes, which is what it is to a reader.
    if (!file && errno == EISDIR) {
        __android_log_print(priority, tag, "Error : Illegal file open in getFileSize");
        return 0;
    }
    if (!file) {
        __android_log_print(priority, tag, "Error : can't file open in getFileSize : %s",
                            path ? path : "(null)");
        return 0;
    }
    // A file that cannot be measured and an empty one both end as 0, which callers take as
    // failure.
    const int32_t size = measureFile(file.get()).value_or(0);
    if (size == 0) __android_log_print(priority, tag, "Error : Illegal file open in getFileSize");
    return size;
}

bool readFileInto(const char* path, std::span<uint8_t> contents) {
    const FilePtr file(ZIRUDEROR_OsFopen(path, "rb"));
    // Asks for one block of the full length, so fread answers 1 only when all of it arrived. A
    // shorter file gives 0, and so does an empty span.
    return file && std::fread(contents.data(), contents.size(), 1, file.get()) == 1;
}

DecInfoPtr openSource(const void* pathOrBuffer, int32_t size, PixelFormat format, uint32_t options) {
    // Size 0 stands for a path, so empty memory cannot be expressed here; ofBytes names the memory
    // type itself for that reason.
    const InputSourceType type = size == 0 ? KORVO_SOURCE_PATH : KORVO_SOURCE_MEMORY;
    return DecInfoPtr(ZIRUDEROR_CreateDecInfo(type, pathOrBuffer, size, format, options));
}

int decodeByType(DecInfo& info, ImageTypeCode type, void* out, Size size, int sampleSize) {
    // The point-sampled formats take their grid from it, so that a side rounded down keeps the samples.
    if (type != KORVO_IMAGE_JPEG) info.sampleSize = static_cast<uint32_t>(std::max(sampleSize, 1));
    switch (type) {
        // JPEG takes the sample size as an argument, while the formats below read it from the
        // handle.
        case KORVO_IMAGE_JPEG: return ZIRUDEROR_PDecodeJPEG(&info, out, size.width, size.height, sampleSize);
        case KORVO_IMAGE_BMP: return ZIRUDERORI_DecodeBMP(&info, out, size.width, size.height);
        case KORVO_IMAGE_GIF:
        case KORVO_IMAGE_ANIMATED_GIF: return ZIRUDERORI_DecodeGIF(&info, out, size.width, size.height);
        case KORVO_IMAGE_WBMP: return ZIRUDERORI_DecodeWBMP(&info, out, size.width, size.height);
        // PNG ends here too; ImageSource::decode deals with it before calling this function.
        default: return 0;
    }
}

uint32_t readOrientation(DecInfo& info) {
    const Owned<ExifInfo, DRAVJ_DestroyExifInfo> exif(DRAVJ_CreatExifInfo(&info));
    return exif ? exif->orientation : 0;
}

namespace {

bool isPlanesOfWholeSamples(PixelFormat format) {
    return format == KORVO_PIXEL_GRAY8 || format == KORVO_PIXEL_I444;
}

// Turns each plane of a GRAY8 or I444 picture as a picture of its own.
bool turnPlanes(uint8_t* pixels, Size size, PixelFormat format, imaging::Turn turn) {
    const uint64_t samples = size.area();
    // One scratch plane serves all planes in turn. It is allocated before any pixel changes, so a
    // failed allocation leaves the picture as it was.
    auto turned = Buffer<uint8_t>::uninitialized(samples);
    if (!turned) return false;
    const int planes = format == KORVO_PIXEL_I444 ? 3 : 1;
    for (int plane = 0; plane < planes; ++plane) {
        // Planes follow each other without gaps: for a 4 by 2 I444 picture they start at 0, 8 and
        // 16.
        uint8_t* const first = pixels + plane * samples;
        imaging::rotateRows(first, turned.data(), size, 1, turn, 0, size.height);
        // A turned plane has as many samples as before, so it fits back into its old place even
        // when its sides are exchanged.
        std::copy_n(turned.data(), samples, first);
    }
    return true;
}

// Any other value, the mirrored EXIF orientations included, counts as needing no turn, and the
// picture stays as it is stored. The cases in turnUpright must name the same three orientations.
bool needsTurn(uint32_t orientation) {
    return orientation == KORVO_ORIENTATION_ROTATE_90 || orientation == KORVO_ORIENTATION_ROTATE_180 ||
           orientation == KORVO_ORIENTATION_ROTATE_270;
}

// The mean, rounded down, of a sample and the next one across, where there is one.
uint8_t pairMean(const uint8_t* row, int x, int width) {
    // Samples 10 and 13 give 11. The last column of an odd width has no neighbour and is taken as
    // it is.
    return static_cast<uint8_t>(x + 1 < width ? (row[x] + row[x + 1]) / 2 : row[x]);
}

bool hasSubsampledChroma(PixelFormat format) {
    const std::optional<Subsampling> by = chromaSubsampling(format);
    return by && (by->horizontal > 1 || by->vertical > 1);
}

}  // namespace

std::optional<Size> turnUpright(void* pixels, Size size, PixelFormat format, uint32_t orientation) {
    const auto turn = [&](imaging::Turn by, int degrees, Size turned) {
        // Planes with a sample for each pixel are turned here one by one; other formats go to
        // korvo_rotate as a whole picture.
        const bool done = isPlanesOfWholeSamples(format)
                              ? turnPlanes(static_cast<uint8_t*>(pixels), size, format, by)
                              : korvo_rotate(static_cast<uint8_t*>(pixels), size.width, size.height,
                                             static_cast<int>(format), degrees) != 0;
        return done ? std::optional(turned) : std::nullopt;
    };
    switch (orientation) {
        case KORVO_ORIENTATION_ROTATE_90: return turn(imaging::Turn::By90, 90, size.transposed());
        case KORVO_ORIENTATION_ROTATE_180: return turn(imaging::Turn::By180, 180, size);
        case KORVO_ORIENTATION_ROTATE_270: return turn(imaging::Turn::By270, 270, size.transposed());
        // No turn is needed, which counts as success with the size unchanged.
        default: return size;
    }
}

void subsample(const uint8_t* planes, Size size, PixelFormat format, uint8_t* out) {
    const auto [width, height] = size;
    const size_t samples = size.area();
    std::copy_n(planes, samples, out);
    // Odd sides round up, so the last column and row keep their chroma. A 5 by 3 picture has 15
    // luma samples and 3 by 2 chroma: in I420 the planes start at 15 and 21, while NV12 and NV21
    // have 12 interleaved bytes from 15 on.
    const int chromaWidth = ceilDiv(width, 2), chromaHeight = ceilDiv(height, 2);
    const size_t chromaSamples = size_t(chromaWidth) * chromaHeight;
    uint8_t* const chroma = out + samples;
    const bool interleaved = format == KORVO_PIXEL_NV12 || format == KORVO_PIXEL_NV21;
    const int crFirst = format == KORVO_PIXEL_NV21 ? 1 : 0;
    for (int plane = 0; plane < 2; ++plane) {
        for (int j = 0; j < chromaHeight; ++j) {
            // Only the even rows are read, so chroma is averaged across but not down. 2 * j stays
            // below the height, even when that is odd.
            const uint8_t* row = planes + (plane + 1) * samples + size_t(2 * j) * width;
            for (int i = 0; i < chromaWidth; ++i) {
                const size_t index = size_t(j) * chromaWidth + i;
                const uint8_t sample = pairMean(row, 2 * i, width);
                if (interleaved) {
                    // In NV12 the first chroma plane goes to the even bytes and the second to the
                    // odd ones; for NV21 the exclusive or with 1 swaps them.
                    chroma[2 * index + (plane ^ crFirst)] = sample;
                } else {
                    chroma[plane * chromaSamples + index] = sample;
                }
            }
        }
    }
}

bool turnsUpright(PixelFormat format, uint32_t orientation) {
    if (!needsTurn(orientation)) return true;
    switch (format) {
        case KORVO_PIXEL_RGB565:
        case KORVO_PIXEL_RGB565_ALT:
        case KORVO_PIXEL_ARGB8888:
        case KORVO_PIXEL_RGBA8888:
        case KORVO_PIXEL_BGRA8888:
        // Chroma halved both ways keeps its size when the picture's sides are exchanged; chroma halved one
        // way would outgrow a buffer made for the picture as it is stored.
        case KORVO_PIXEL_I420:
        case KORVO_PIXEL_NV12:
        case KORVO_PIXEL_NV21: return true;
        default: return isPlanesOfWholeSamples(format);
    }
}

bool turnsThroughWholeSamples(PixelFormat format, uint32_t orientation) {
    // Chroma halved one way counts here as well, which is why decodeUpright asks turnsUpright
    // first.
    return needsTurn(orientation) && hasSubsampledChroma(format);
}

// contents_ is declared before info_ and therefore destroyed after it, so the handle is released
// while the bytes it points into still exist. A null handle ends as Failure::Handle, without a
// probe.
ImageSource::ImageSource(DecInfoPtr info, Buffer<uint8_t> contents)
    : contents_(std::move(contents)),
      info_(info.release()),
      failure_(info_ ? Failure::None : Failure::Handle) {
    if (!info_) return;
    // Reads the member, because the parameter `contents` has already been moved from.
    info_->frontBuffer1 = contents_.data();
    ParseInfo found;
    // Only the type is kept from the probe; size() reads the sides from the handle.
    type_ = ZIRUDEROR_Parser(info_.get(), &found);
}

ImageSource ImageSource::ofFile(const char* path, int32_t fileSize, PixelFormat format, uint32_t options) {
    // The limit is 20971520 bytes, and a file of exactly that size already goes by its path.
    if (fileSize >= kReadWholeLimit) return ofPath(path, format, options);
    auto contents = Buffer<uint8_t>::uninitialized(fileSize);
    if (!contents) return ImageSource(Failure::Allocation);
    // Also catches a file that has become shorter since its size was measured.
    if (!readFileInto(path, contents.span())) return ImageSource(Failure::Reading);
    DecInfoPtr info = openSource(contents.data(), fileSize, format, options);
    return {std::move(info), std::move(contents)};
}

ImageSource ImageSource::ofBytes(const void* bytes, int32_t size, PixelFormat format, uint32_t options) {
    return {DecInfoPtr(ZIRUDEROR_CreateDecInfo(KORVO_SOURCE_MEMORY, bytes, size, format, options)), {}};
}

ImageSource ImageSource::ofPath(const char* path, PixelFormat format, uint32_t options) {
    return {openSource(path, 0, format, options), {}};
}

ImageSource ImageSource::ofCopy(ByteSpan bytes, PixelFormat format, uint32_t options) {
    auto copy = Buffer<uint8_t>::uninitialized(bytes.size());
    if (!copy) return ImageSource(Failure::Allocation);
    std::ranges::copy(bytes, copy.begin());
    ImageSource source = ofBytes(copy.data(), static_cast<int32_t>(copy.size()), format, options);
    // ofBytes was given no contents, so the handle learns of the copy here. The handle is null
    // when it could not be opened.
    if (source.info_) source.info_->frontBuffer2 = copy.data();
    // The handle already points into `copy`, so this has to hand over the same allocation and not
    // duplicate the bytes.
    source.contents_ = std::move(copy);
    return source;
}

int ImageSource::decode(void* out, Size outSize, int sampleSize) const {
    // PNG has its own entry point, which takes the source and format separately instead of the
    // handle.
    if (type_ != KORVO_IMAGE_PNG) return decodeByType(*info_, type_, out, outSize, sampleSize);
    const InputIO& io = *info_->source;
    // Memory is passed with its size and a read function, a path with 0 and null. The format is
    // read from the handle at this moment, so the I444 that decodeUpright sets for a while reaches
    // this decoder too.
    return decodeKPNG(static_cast<const char*>(io.source), isMemory(io) ? io.size : 0,
                      isMemory(io) ? kpng_read_fn : nullptr, static_cast<uint8_t*>(out), outSize.width,
                      outSize.height, sampleSize, static_cast<int32_t>(info_->outputFormat));
}

}  // namespace korvo
