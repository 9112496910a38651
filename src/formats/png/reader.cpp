// Making, setting up and destroying readers.
#include "formats/png/reader.h"

#include <utility>

#include "foundation/header_probes.h"
#include "foundation/regular_file.h"

namespace korvo::formats::kpng {
namespace {

// Jumping with 1 makes setjmp in attempt() return non-zero, so the step reports false; the message
// is dropped.
[[noreturn]] void jumpToRecoveryPoint(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Without a function of ours, libpng would print warnings.
void ignoreWarning(png_structp, png_const_charp) {}

// Without `read`, pathOrBuffer is a path, and the opened file becomes libpng's I/O pointer, to be
// closed with the reader. With it, pathOrBuffer is the caller's memory and stays the caller's.
// kpng_read_data is installed in both cases and passes reads on, so counting works alike.
bool attachInput(png_structp png, const char* pathOrBuffer, png_rw_ptr read, uint32_t length) {
    Reader& reader = *readerOf(png);
    void* source = read ? const_cast<char*>(pathOrBuffer) : static_cast<void*>(openRegularFile(pathOrBuffer));
    if (!read) reader.fileVersion = FileVersion::of(static_cast<FILE*>(source));
    png_set_read_fn(png, source, kpng_read_data);
    reader.read = read;
    reader.seek = read ? kpng_seek_buffer_fn : kpng_seek_fn;
    reader.bufferLength = read ? length : 0;
    reader.closesFile = !read;
    return source != nullptr;
}

// Compressed text is kept as it is stored too: inflated, a few megabytes of it can fill gigabytes.
void keepChunksAsStored(png_structp png) {
    constexpr png_byte kCompressedText[] = "zTXt\0iTXt";
    // The zero count sets the default for chunks that libpng does not know; the next call adds two
    // that it does, at five bytes a name with its terminator.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, kCompressedText, 2);
}

// Spelled out, so that a libpng built without limits of its own still has these.
void limitAllocations(png_structp png) {
    constexpr uint32_t kMostKeptChunks = 1000;
    constexpr png_alloc_size_t kLargestChunk = 8000000;
    png_set_user_limits(png, KORVO_MAX_SIDE, KORVO_MAX_SIDE);
    png_set_chunk_cache_max(png, kMostKeptChunks);
    png_set_chunk_malloc_max(png, kLargestChunk);
}

// Each transformation applies only to the images that need it.
void requestRgbaRows(png_structp png, const ImageHeader& header) {
    // Palette images have the colour bit set, so this covers grey with and without alpha. A 4-bit
    // grey sample of 5 without a key ends as 85, 85, 85, 255.
    const bool grey = (header.colorType & PNG_COLOR_MASK_COLOR) == 0;
    if (header.bitDepth == 16) png_set_strip_16(png);
    if (header.colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (grey && header.bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (grey) png_set_gray_to_rgb(png);
    if (header.transparentCount > 0) png_set_tRNS_to_alpha(png);
    if ((header.colorType & PNG_COLOR_MASK_ALPHA) == 0) png_set_add_alpha(png, UINT8_MAX, PNG_FILLER_AFTER);
}

// On failure, whatever was made stays in `image`, whose destructor releases it. The limits and the
// check of chunk lengths come before png_read_info, where libpng allocates for chunks; the
// transformations come after it, since they depend on the captured header.
bool open(OpenImage& image, const char* pathOrBuffer, png_rw_ptr read, uint32_t length) {
    image.png = kpng_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpToRecoveryPoint, ignoreWarning);
    image.info = png_create_info_struct(image.png);
    // png_create_info_struct returns null for a null structure, so this test covers both.
    if (!image.info || !attachInput(image.png, pathOrBuffer, read, length)) return false;
    return attempt(image.png, [&] {
        keepChunksAsStored(image.png);
        limitAllocations(image.png);
        refuseChunksPastTheEnd(image.png);
        png_read_info(image.png, image.info);
        const ImageHeader& header = readerOf(image.png, image.info)->header;
        if (!isWithinLimits(header.width, header.height)) png_error(image.png, "Image too large");
        requestRgbaRows(image.png, header);
    });
}

}  // namespace

Reader* readerOf(png_structp png, png_infop info) {
    Reader* reader = info ? readerOf(png) : nullptr;
    // Captured once, on the first call after libpng knows the width. That call must precede the
    // update of `info` for the transformations.
    if (reader && reader->header.width == 0) reader->header = captureHeader(png, info);
    return reader;
}

}  // namespace korvo::formats::kpng

using namespace korvo::formats::kpng;

png_structp kpng_create_read_struct(png_const_charp version, png_voidp errorContext, png_error_ptr onError,
                                    png_error_ptr onWarning) {
    return kpng_create_read_struct_2(version, errorContext, onError, onWarning, nullptr, nullptr, nullptr);
}

png_structp kpng_create_read_struct_2(png_const_charp version, png_voidp errorContext, png_error_ptr onError,
                                      png_error_ptr onWarning, png_voidp memoryContext,
                                      png_malloc_ptr allocate, png_free_ptr release) {
    auto reader = korvo::tryMake<Reader>();
    if (!reader) return nullptr;
    png_structp png =
        png_create_read_struct_2(version, errorContext, onError, onWarning, memoryContext, allocate, release);
    if (!png) return nullptr;
    // From here libpng's user chunk pointer holds the Reader, and kpng_destroy_read_struct deletes
    // it. Until then the smart pointer frees it if libpng fails.
    png_set_read_user_chunk_fn(png, reader.release(), nullptr);
    png_set_read_fn(png, nullptr, kpng_read_data);
    return png;
}

void kpng_destroy_read_struct(png_structpp png, png_infopp info, png_infopp endInfo) {
    if (!png || !*png) return;
    // The reader and the file must be fetched while the structure still exists. They are released
    // at the end of the scope, once libpng is done: first the file, then the reader.
    const std::unique_ptr<Reader> reader(readerOf(*png));
    const korvo::FilePtr file(reader && reader->closesFile ? static_cast<FILE*>(png_get_io_ptr(*png))
                                                           : nullptr);
    png_destroy_read_struct(png, info, endInfo);
}

void kpng_read_update_info(png_structp png, png_infop info) {
    Reader* reader = readerOf(png, info);
    if (!reader) return;
    const bool rowsRead = png_get_current_row_number(png) > 0 || png_get_current_pass_number(png) > 0;
    // The flag is set even when rows were read already, so libpng's update runs at most once from
    // here, and not after decoding has begun.
    if (!std::exchange(reader->rowsStarted, true) && !rowsRead) png_read_update_info(png, info);
}

int onDecodeKPNGInit(png_structp* pngOut, png_infop* infoOut, const char* pathOrBuffer, png_rw_ptr read,
                     uint32_t length) {
    if (!pngOut || !infoOut) return 0;
    OpenImage image;
    // On success both pointers move to the caller and the destructor of `image` finds nulls;
    // otherwise the caller gets nulls and the destructor frees what was opened.
    const bool opened = pathOrBuffer && open(image, pathOrBuffer, read, length);
    *pngOut = opened ? std::exchange(image.png, nullptr) : nullptr;
    *infoOut = opened ? std::exchange(image.info, nullptr) : nullptr;
    return opened;
}
