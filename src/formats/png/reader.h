// What we keep beside a libpng read structure, and how its errors are caught.
//
// libpng reports an error by jumping to the last recovery point, past any destructors. So whatever owns
// memory lives either in the Reader or outside attempt().
#pragma once

#include <korvo/png.h>

#include <memory>
#include <optional>

#include "formats/png/image_header.h"
#include "formats/png/row_index.h"
#include "foundation/owning.h"
#include "foundation/regular_file.h"

namespace korvo::formats::kpng {

struct Reader {
    // Input.
    png_rw_ptr read = nullptr;  // null for a file, which is libpng's I/O pointer
    kpng_seek_ptr seek = nullptr;
    bool closesFile = false;
    std::optional<FileVersion> fileVersion;  // of a file, as its index found it
    uint32_t totalRead = 0;
    uint64_t position = 0;   // where the next read starts
    uint32_t inputSize = 0;  // 0 until measured
    uint32_t bufferPosition = 0;
    uint32_t bufferLength = 0;

    // The image.
    ImageHeader header;
    bool bgr = false;
    bool rowsStarted = false;
    std::unique_ptr<PngRowIndex> index;

    // Once libpng has given the last row, it would inflate whatever the image data hold past it, however
    // much that is. A reader that `stopsAfterRows` refuses to read on, and notes that it did.
    bool stopsAfterRows = false;
    bool rowsComplete = false;

    // skip_src_rows_count's: positions on a scale that source and output rows both divide.
    uint32_t rowRemainder = 0;
    uint32_t samplePosition = 0;
    uint32_t sourcePosition = 0;

    MallocPtr<void> scratch;
    size_t scratchSize = 0;
};

// Null for a null structure, and for one that kpng_create_read_struct did not make.
inline Reader* readerOf(png_structp png) { return static_cast<Reader*>(png_get_user_chunk_ptr(png)); }

// The same, null also for a null `info`, with the header taken from `info` if it is still missing.
Reader* readerOf(png_structp png, png_infop info);

// Raises an error for a chunk before the image data that claims more bytes than the input holds, so that
// libpng allocates nothing for it. Leaves the input at its start, and measured.
void refuseChunksPastTheEnd(png_structp png);

// Runs a step under a recovery point; false when libpng jumped out of it.
template <class Step>
[[gnu::noinline]] bool attempt(png_structp png, Step step) {
    if (setjmp(png_jmpbuf(png))) return false;
    step();
    return true;
}

// Owns a reader and its info structure.
struct OpenImage {
    OpenImage() = default;
    OpenImage(const OpenImage&) = delete;
    OpenImage& operator=(const OpenImage&) = delete;
    ~OpenImage() { kpng_destroy_read_struct(&png, &info, nullptr); }

    png_structp png = nullptr;
    png_infop info = nullptr;
};

}  // namespace korvo::formats::kpng
