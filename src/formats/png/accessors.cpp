// The fields of a reader, for callers who hold only the libpng structure.
#include <cstring>
#include <tuple>

#include "formats/png/reader.h"

using namespace korvo::formats::kpng;

namespace {

// UINT32_MAX means that there is no reader.
uint32_t get(const Reader* reader, uint32_t Reader::*field) { return reader ? reader->*field : UINT32_MAX; }

// Without a reader the value is silently dropped.
void set(png_structp png, uint32_t Reader::*field, uint32_t value) {
    if (Reader* reader = readerOf(png)) reader->*field = value;
}

// The member type is a parameter because libpng declares index as a byte and the other fields as
// 16 bits wide.
template <class Field>
uint16_t getKey(png_structp png, png_infop info, Field png_color_16::*field) {
    const Reader* reader = readerOf(png, info);
    return reader ? reader->header.key.*field : UINT16_MAX;
}

// Null unless the block holds `length` bytes.
void* scratchFor(png_structp png, uint32_t length) {
    const Reader* reader = readerOf(png);
    return reader && length <= reader->scratchSize ? reader->scratch.get() : nullptr;
}

}  // namespace

// A null structure gives 0 here, while one without a reader gives UINT32_MAX as in the other
// getters.
uint32_t kpng_get_io_buff_pos(png_structp png) {
    return png ? get(readerOf(png), &Reader::bufferPosition) : 0;
}
uint32_t kpng_get_buffer_len(png_structp png) { return get(readerOf(png), &Reader::bufferLength); }
void kpng_set_io_buff_pos(png_structp png, uint32_t position) { set(png, &Reader::bufferPosition, position); }
void kpng_set_buffer_len(png_structp png, uint32_t length) { set(png, &Reader::bufferLength, length); }

uint32_t kpng_get_diff_cur_y(png_structp png, png_infop info) {
    return get(readerOf(png, info), &Reader::rowRemainder);
}
uint32_t kpng_get_y_sample(png_structp png, png_infop info) {
    return get(readerOf(png, info), &Reader::samplePosition);
}
uint32_t kpng_get_org_img_curr_y(png_structp png, png_infop info) {
    return get(readerOf(png, info), &Reader::sourcePosition);
}
void kpng_set_diff_cur_y(png_structp png, uint32_t value) { set(png, &Reader::rowRemainder, value); }
void kpng_set_y_sample(png_structp png, uint32_t value) { set(png, &Reader::samplePosition, value); }
void kpng_set_org_img_curr_y(png_structp png, uint32_t value) { set(png, &Reader::sourcePosition, value); }

uint16_t kpng_get_trans_color_red(png_structp png, png_infop info) {
    return getKey(png, info, &png_color_16::red);
}
uint16_t kpng_get_trans_color_green(png_structp png, png_infop info) {
    return getKey(png, info, &png_color_16::green);
}
uint16_t kpng_get_trans_color_blue(png_structp png, png_infop info) {
    return getKey(png, info, &png_color_16::blue);
}
uint16_t kpng_get_trans_color_gray(png_structp png, png_infop info) {
    return getKey(png, info, &png_color_16::gray);
}
uint16_t kpng_get_trans_color_index(png_structp png, png_infop info) {
    return getKey(png, info, &png_color_16::index);
}

// Any count above 0 also switches on the colour key when direct pixels are expanded.
uint16_t kpng_get_num_trans(png_structp png, png_infop info) {
    const Reader* reader = readerOf(png, info);
    return reader ? reader->header.transparentCount : UINT16_MAX;
}

uint16_t kpng_get_row_number(png_structp png, png_infop info) {
    const Reader* reader = readerOf(png, info);
    if (!reader) return UINT16_MAX;
    // With an index, its own row counter is the one reported; otherwise libpng's is. Only the low
    // 16 bits are kept, so row 70000 is returned as 4464.
    return static_cast<uint16_t>(reader->index ? reader->index->rows().rowNumber()
                                               : png_get_current_row_number(png));
}

// Does nothing once there is a block, even if the new size is larger.
void preBufferIterAlloc(png_structp png, uint32_t size) {
    Reader* reader = readerOf(png);
    if (!reader || reader->scratch) return;
    reader->scratch.reset(korvo::Buffer<uint8_t>::zeroed(size).release());
    if (!reader->scratch) outOfMemory(png);
    reader->scratchSize = size;
}

// Copies to the start of the block, so each write replaces the one before. The result is 1 after a
// copy, as memcpy returns its non-null target, and 0 if the block is absent or too small.
int preBufferIterWrite(png_structp png, const uint8_t* buffer, uint32_t length) {
    void* scratch = scratchFor(png, length);
    return scratch && buffer && std::memcpy(scratch, buffer, length);
}

// Leaves the block as it is, so the same bytes can be read again. How much was written is not
// tracked: in a block from preBufferIterAlloc, bytes not yet written read as zero.
int preBufferIterRead(png_structp png, uint8_t* buffer, uint32_t length) {
    const void* scratch = scratchFor(png, length);
    return scratch && buffer && std::memcpy(buffer, scratch, length);
}

// A length of 0 fits any block, so this gives null only when there is no reader or no block.
void* kpng_get_pre_buffer_iter(png_structp png) { return scratchFor(png, 0); }

void kpng_set_pre_buffer_iter(png_structp png, void* block) {
    Reader* reader = readerOf(png);
    if (!reader) return;
    // The old block is let go without being freed, as the caller may still hold it from
    // kpng_get_pre_buffer_iter. Passing that same pointer back therefore leaves it allocated.
    std::ignore = reader->scratch.release();
    reader->scratch.reset(block);
    // Every length now passes the check in scratchFor, so the caller must keep later reads and
    // writes within the block.
    reader->scratchSize = SIZE_MAX;  // only the caller knows
}
