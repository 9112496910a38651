// A reader's input: counted, seekable, from a file or from memory.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "formats/png/idat_stream.h"
#include "formats/png/reader.h"
#include "foundation/byte_reader.h"

using namespace korvo::formats::kpng;

namespace {

constexpr int32_t kSeekFailed = -1;

void readFile(png_structp png, Reader& reader, uint8_t* dst, size_t length) {
    auto* file = static_cast<FILE*>(png_get_io_ptr(png));
    if (!file) png_error(png, "Call to NULL read function");
    // libpng does not tell whether png_init_io was called; being asked to read shows that it was.
    reader.closesFile = true;
    if (std::fread(dst, 1, length, file) != length) png_error(png, "Read Error");
}

constexpr uint8_t kImageDataType[] = {'I', 'D', 'A', 'T'};

// Positions in the input are 32-bit. The size must be known: every decode here seeks.
uint32_t inputSize(png_structp png, const Reader& reader) {
    if (reader.read) return reader.bufferLength;
    auto* file = static_cast<FILE*>(png_get_io_ptr(png));
    const long size = file && std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
    if (size < 0) png_error(png, "Read Error");
    return static_cast<uint32_t>(std::min<unsigned long>(size, UINT32_MAX));
}

// libpng counts the rows of the image, or with interlace handling the passes, up to their end.
bool libpngRowsAreDone(png_structp png, const ImageHeader& header) {
    return header.interlaced ? png_get_current_pass_number(png) >= PNG_INTERLACE_ADAM7_PASSES
                             : png_get_current_row_number(png) >= header.height;
}

// libpng reads image data in pieces of up to PNG_IDAT_READ_SIZE bytes, and loses a piece that the input
// cannot fill together with every row that its bytes would complete: with one IDAT chunk that claims more
// than the input holds, that could be all of them. So the pieces end where the input does.
void endPiecesAtTheEnd(png_structp png, const Reader& reader) {
    if (reader.inputSize == 0) return;
    const uint64_t left = reader.inputSize - std::min<uint64_t>(reader.position, reader.inputSize);
    png_set_compression_buffer_size(png, std::clamp<uint64_t>(left, 1, PNG_IDAT_READ_SIZE));
}

}  // namespace

namespace korvo::formats::kpng {

void refuseChunksPastTheEnd(png_structp png) {
    constexpr uint32_t kSignatureSize = 8;
    Reader& reader = *readerOf(png);
    const uint32_t size = inputSize(png, reader);
    uint64_t position = kSignatureSize;
    uint8_t header[kChunkHeaderSize];
    while (position + kChunkHeaderSize <= size) {
        kpng_seek_data(png, static_cast<uint32_t>(position));
        kpng_read_data(png, header, kChunkHeaderSize);
        // The image data may be cut short: what precedes the cut is still delivered.
        if (std::memcmp(header + sizeof(uint32_t), kImageDataType, sizeof(kImageDataType)) == 0) break;
        const uint64_t end = position + kChunkHeaderSize + loadBe32(header) + kCrcSize;
        if (end > size) png_error(png, "Chunk runs past the end of the input");
        position = end;
    }
    kpng_seek_data(png, 0);
    reader.totalRead = 0;
    reader.inputSize = size;
}

}  // namespace korvo::formats::kpng

void kpng_read_data(png_structp png, uint8_t* dst, size_t length) {
    Reader* reader = readerOf(png);
    if (!reader) return;
    if (reader->stopsAfterRows && reader->header.width > 0 && libpngRowsAreDone(png, reader->header)) {
        reader->rowsComplete = true;
        png_error(png, "Image data past the last row");
    }
    if (reader->read) {
        reader->read(png, dst, length);
    } else {
        readFile(png, *reader, dst, length);
    }
    reader->totalRead += length;
    reader->position += length;
    endPiecesAtTheEnd(png, *reader);
}

void kpng_read_fn(png_structp png, uint8_t* dst, size_t length) {
    if (!png) return;
    Reader* reader = readerOf(png);
    const auto* buffer = static_cast<const uint8_t*>(png_get_io_ptr(png));
    if (!reader || !buffer || reader->bufferPosition > reader->bufferLength ||
        length > reader->bufferLength - reader->bufferPosition) {
        png_error(png, "Read Error");
    }
    if (length > 0) std::memcpy(dst, buffer + reader->bufferPosition, length);
    reader->bufferPosition += length;
}

void kpng_seek_data(png_structp png, uint32_t offset) {
    Reader* reader = readerOf(png);
    if (!reader) return;
    if (!reader->seek) png_error(png, "Call to NULL seek function");
    if (reader->seek(png, offset) != 0) png_error(png, "Read Error");
    reader->position = offset;
}

int32_t kpng_seek_fn(png_structp png, uint32_t offset) {
    auto* file = static_cast<FILE*>(png_get_io_ptr(png));
    if (!file || !std::in_range<long>(offset)) return kSeekFailed;
    return std::fseek(file, static_cast<long>(offset), SEEK_SET);
}

int32_t kpng_seek_buffer_fn(png_structp png, uint32_t offset) {
    kpng_set_io_buff_pos(png, offset);
    return 0;
}

void kpng_set_seek_fn(png_structp png, kpng_seek_ptr seek) {
    if (Reader* reader = readerOf(png)) reader->seek = seek;
}
