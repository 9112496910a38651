/*
 * PNG decoding, whole or by region, on top of libpng.
 *
 * A source is a path (pass size 0 and no read callback) or a buffer (pass its size and
 * kpng_read_fn). Output is packed, with premultiplied alpha; images are scaled by choosing rows and
 * columns, never by averaging. Everything runs on the caller's thread. A reader serves one call at
 * a time; different readers are independent.
 */
#pragma once

#include <korvo/constants.h>
#include <png.h>

/*
 * Decodes a whole image into `out`, which holds width x height pixels of `format`: RGBA8888,
 * BGRA8888 or RGB565. Where a side is the image's side divided by a `sampleSize` of 2 or more and
 * rounded up, every sampleSize-th row or column is taken; any other side is resampled.
 *
 * Returns 1, also when the image data are damaged or end early, inside a chunk or between chunks,
 * after the first row of a pass (what was decoded until then is delivered, and rows never decoded are
 * transparent black), or 0. Nothing that the image data hold past the last row is read, nor anything
 * past the end of the input, whatever a chunk claims.
 */
KORVO_API int decodeKPNG(const char* pathOrBuffer, uint32_t size, png_rw_ptr read, uint8_t* out,
                         uint32_t width, uint32_t height, uint32_t sampleSize, int32_t format);

/* The read callback for a buffer. Reading past its end raises the error "Read Error". */
KORVO_API void kpng_read_fn(png_structp png, uint8_t* dst, size_t length);

/* ---- Regions ---- */

/* To release one, call kpng_destroy_read_struct(&index->png, &index->info, NULL), then free(index). */
typedef struct PngTileIndex {
    png_structp png; /* the reader, with its row index */
    png_infop info;
    int32_t format;
    uint32_t width;
    uint32_t height;
    void* source; /* the caller's buffer, which must outlive the index; null for a path */
} PngTileIndex;

/* Reads the image once and returns a new index for RGBA8888 or BGRA8888 regions, or null, as for image
 * data that end early. A file stays open for the life of the index. An index serves one decode at a time:
 * its reader reads on from where the last one left it. The region handles of kv.h and of the Java classes
 * take turns with theirs. */
KORVO_API PngTileIndex* onBuildTileIndexKPNG(const char* pathOrBuffer, uint32_t size, png_rw_ptr read,
                                             int32_t format);

/*
 * Decodes a rectangle, given in image pixels, into (width / sampleSize) x (height / sampleSize)
 * pixels at `out`, a cell of sampleSize x sampleSize image pixels for each. Every cell that starts inside
 * the image and within the whole picture at this sample size, whose sides are the image's over it rounded
 * to nearest, is written, with the row and column that the whole picture takes from it when `left` and
 * `top` are multiples of the sample size; other pixels are left untouched, so that a cell that the image
 * ends in is written only where the whole picture has it. Returns 1, or 0 for a sample size of 0, a top
 * below the image, an unsupported format, damaged data or a file written in place since the index was
 * built (one renamed over the path is not read); the index stays usable.
 */
KORVO_API int onDecodeKPNGSubset(PngTileIndex* index, uint8_t* out, uint32_t left, uint32_t top,
                                 uint32_t width, uint32_t height, uint32_t sampleSize);

/* Reserved: does nothing and returns 1. */
KORVO_API int getSubImageBufferForKPNG(void);

/* ---- The reader ---- */

/*
 * A reader is a libpng read structure with seekable, counted input and room for a row index. It
 * keeps these behind libpng's user chunk pointer and read function, so leave both as they are.
 * Operations that read report errors as libpng does: set a recovery point with
 * setjmp(png_jmpbuf(png)) first. A null reader is ignored.
 */

/* Opens a source, reads the chunks before the image data and requests 8-bit RGBA rows. Returns 1, or
 * 0 with both results null. zTXt and iTXt chunks are not inflated: they join the unknown chunks. */
KORVO_API int onDecodeKPNGInit(png_structp* pngOut, png_infop* infoOut, const char* pathOrBuffer,
                               png_rw_ptr read, uint32_t length);

/* As their libpng namesakes. The reader takes its input from the file given to png_init_io. */
KORVO_API png_structp kpng_create_read_struct(png_const_charp version, png_voidp errorContext,
                                              png_error_ptr onError, png_error_ptr onWarning);
KORVO_API png_structp kpng_create_read_struct_2(png_const_charp version, png_voidp errorContext,
                                                png_error_ptr onError, png_error_ptr onWarning,
                                                png_voidp memoryContext, png_malloc_ptr allocate,
                                                png_free_ptr release);

/* As libpng's; also closes the file of file input and frees the index and the scratch block. */
KORVO_API void kpng_destroy_read_struct(png_structpp png, png_infopp info, png_infopp endInfo);

/* As libpng's, but a call after the rows have started is ignored. */
KORVO_API void kpng_read_update_info(png_structp png, png_infop info);

/* Moves the input to an offset from the start of the source; returns 0 on success. */
typedef int32_t (*kpng_seek_ptr)(png_structp png, uint32_t offset);

KORVO_API int32_t kpng_seek_fn(png_structp png, uint32_t offset);        /* for a file */
KORVO_API int32_t kpng_seek_buffer_fn(png_structp png, uint32_t offset); /* for a buffer */
KORVO_API void kpng_set_seek_fn(png_structp png, kpng_seek_ptr seek);

/* Read and seek through the reader's callbacks. */
KORVO_API void kpng_read_data(png_structp png, uint8_t* dst, size_t length);
KORVO_API void kpng_seek_data(png_structp png, uint32_t offset);

/* ---- The row index ---- */

/* Reads the image of a reader fresh from onDecodeKPNGInit, recording a restart point every 254 rows
 * of each pass. From then on rows are read with skip_src_rows, and a bad CRC only warns. */
KORVO_API void kpng_build_index(png_structp png);

/* Restores the point of `pass` (from 0) at or above image row *row, and stores its row there. */
KORVO_API void kpng_configure_decoder(png_structp png, uint32_t* row, uint32_t pass);

/* Moves an indexed reader's input to the last `remaining` bytes of the chunk at `chunkPos`. */
KORVO_API void kpng_set_read_offset(png_structp png, uint32_t chunkPos, uint32_t remaining);

/* Makes an Adam7 pass the current one of an indexed reader. Returns its width in pixels. */
KORVO_API uint32_t png_set_interlaced_pass(png_structp png, uint32_t pass);

/* Reads `skip` bytes and the CRC of the chunk that an indexed reader is in. A mismatch gives the
 * warning "CRC error" and the result 1; otherwise the result is 0. */
KORVO_API int32_t png_opt_crc_finish(png_structp png, uint32_t skip);

/* ---- Rows and columns ---- */

/* Reads `count` rows, each over the one before, into `row` (4 bytes for each image column). */
KORVO_API void skip_src_rows(png_structp png, uint8_t* row, int32_t count);

/* The number of rows to skip before the next one to keep, when srcRows are resampled to dstRows.
 * Start with y_sample = srcRows and org_img_curr_y = dstRows; each call advances them. */
KORVO_API int32_t skip_src_rows_count(png_structp png, png_infop info, int32_t srcRows, int32_t dstRows);

/*
 * Finish the pixels of an image row: transparent and key-coloured ones become zero, and the rest are
 * premultiplied. They return 1, or 0 for a null argument or a step below 1. In turn they take every
 * column in place; `dstWidth` evenly spread columns; every step-th column, at most `dstWidth`; and every
 * step-th column of a range.
 */
KORVO_API int substituteTranspColor(png_structp png, png_infop info, uint8_t* row);
KORVO_API int substituteTranspColorResize(png_structp png, png_infop info, uint8_t* dst, const uint8_t* src,
                                          int32_t dstWidth);
KORVO_API int substituteTranspColorSampleSize(png_structp png, png_infop info, uint8_t* dst,
                                              const uint8_t* src, int32_t dstWidth, int32_t step);
KORVO_API int substituteTranspColor_SampleSizeCrop(png_structp png, png_infop info, uint8_t* dst,
                                                   const uint8_t* src, int32_t left, int32_t width,
                                                   int32_t step);

/* ---- A scratch block that lives as long as the reader ---- */

/* Allocates the block unless there is one. */
KORVO_API void preBufferIterAlloc(png_structp png, uint32_t size);

/* Copy into and out of the block. Return 1, or 0 when there is none or it is too small. */
KORVO_API int preBufferIterWrite(png_structp png, const uint8_t* buffer, uint32_t length);
KORVO_API int preBufferIterRead(png_structp png, uint8_t* buffer, uint32_t length);

/* A block that is set must come from malloc. The reader takes it over, and the one it replaces
 * passes to the caller. */
KORVO_API void* kpng_get_pre_buffer_iter(png_structp png);
KORVO_API void kpng_set_pre_buffer_iter(png_structp png, void* block);

/* ---- Accessors ---- */

/* Memory input. For a null reader the position is 0 and the length 0xFFFFFFFF. */
KORVO_API uint32_t kpng_get_io_buff_pos(png_structp png);
KORVO_API uint32_t kpng_get_buffer_len(png_structp png);
KORVO_API void kpng_set_io_buff_pos(png_structp png, uint32_t position);
KORVO_API void kpng_set_buffer_len(png_structp png, uint32_t length);

/* The state of skip_src_rows_count; 0xFFFFFFFF for a null argument. */
KORVO_API uint32_t kpng_get_diff_cur_y(png_structp png, png_infop info);
KORVO_API uint32_t kpng_get_y_sample(png_structp png, png_infop info);
KORVO_API uint32_t kpng_get_org_img_curr_y(png_structp png, png_infop info);
KORVO_API void kpng_set_diff_cur_y(png_structp png, uint32_t value);
KORVO_API void kpng_set_y_sample(png_structp png, uint32_t value);
KORVO_API void kpng_set_org_img_curr_y(png_structp png, uint32_t value);

/* The tRNS chunk as stored, and the row number within the pass; 65535 for a null argument. */
KORVO_API uint16_t kpng_get_trans_color_red(png_structp png, png_infop info);
KORVO_API uint16_t kpng_get_trans_color_green(png_structp png, png_infop info);
KORVO_API uint16_t kpng_get_trans_color_blue(png_structp png, png_infop info);
KORVO_API uint16_t kpng_get_trans_color_gray(png_structp png, png_infop info);
KORVO_API uint16_t kpng_get_trans_color_index(png_structp png, png_infop info);
KORVO_API uint16_t kpng_get_num_trans(png_structp png, png_infop info);
KORVO_API uint16_t kpng_get_row_number(png_structp png, png_infop info);
