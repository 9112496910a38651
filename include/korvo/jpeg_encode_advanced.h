/* The encoder below its whole-image API: output to a callback or an open file, Huffman tables
 * fitted beforehand, and images fed band by band or as prepared coefficient blocks.
 *
 * Results and errors are those of jpeg_encode.h. Here a quality of 0 means 1, and any other value
 * outside 1..100 means 100. An open encoder belongs to one thread at a time. */
#pragma once

#include <korvo/jpeg_encode.h>
#include <stdio.h>

/* A Huffman table as a DHT segment states it. */
typedef struct JEHuffSpec {
    uint8_t counts[17];  /* codes of each length 1..16; entry 0 is not used */
    uint8_t values[256]; /* the symbols, in order of code length */
    int32_t sent;        /* nonzero keeps an encoder's own copy from being written again */
} JEHuffSpec;

/* The tables of an encode. Zero it and set the quality. Huffman tables are used unchecked, and must
 * have a code for every symbol of the image: fitted ones serve only their own image and quality. */
typedef struct EncTableInfo {
    int32_t quality;
    JEHuffSpec dc[2]; /* luma, chroma */
    JEHuffSpec ac[2];
    int32_t tablesPresent; /* nonzero: use the four tables above in place of the standard ones */
} EncTableInfo;

/* Fit the Huffman tables in `tables` to a baseline image, on one thread or on four, and leave
 * `tablesPresent` for the caller to set. On failure `tables` is unchanged. From 512 rows on, the
 * threaded form refuses NV21 and NV12. */
KORVO_API int rav_get_scanning_huffman(RawInfo* raw, int quality, EncTableInfo* tables);
KORVO_API int rav_multi_scanning_huffman(RawInfo* raw, int quality, EncTableInfo* tables);

/* ---- Whole images ---- */

enum { KORVO_DEST_FILE = 0, KORVO_DEST_MEMORY = 1, KORVO_DEST_CALLBACK = 4 };

/* Where output goes: an open file, or a block from malloc that is reallocated as needed. */
typedef struct EncDestRequest {
    int32_t kind; /* KORVO_DEST_FILE or KORVO_DEST_MEMORY */
    FILE* file;
    uint8_t* buffer;
    int32_t capacity;
} EncDestRequest;

/* Receives the stream in order, at most 4096 bytes at a time. */
typedef void (*EncWriteFunc)(void* context, const uint8_t* data, int length);

/* The workers of ZIRUDEROR_EncodeJpegToBuffer and ZIRUDEROR_EncodeJpegToFile. Each `_ex` form takes
 * tables in place of a quality, and fills them first when `raw->optimise` is set. Only the buffer
 * forms honour `raw->partMode`. */
KORVO_API int rav_enc_jpeg_to_buffer(RawInfo* raw, uint8_t** buffer, int* size, int quality);
KORVO_API int rav_enc_jpeg_to_buffer_ex(RawInfo* raw, uint8_t** buffer, int* size, EncTableInfo* tables);
KORVO_API int rav_enc_jpeg_to_file(RawInfo* raw, const char* path, int quality);
KORVO_API int rav_enc_jpeg_to_file_ex(RawInfo* raw, const char* path, EncTableInfo* tables);

/* Baseline encodes (`raw->progressive` is ignored) through a callback, whose context must not be null. */
KORVO_API int rav_enc_jpeg_to_stream(RawInfo* raw, EncWriteFunc write, int quality, void* context);
KORVO_API int rav_enc_jpeg_to_stream_ex(RawInfo* raw, EncWriteFunc write, EncTableInfo* tables,
                                        void* context);

/* Baseline encodes into `request->buffer`. It and `request->capacity` are treated as `*buffer` and
 * `*size` are by rav_enc_jpeg_to_buffer. */
KORVO_API int rav_enc_jpeg_to_buffer_full_buffer(RawInfo* raw, EncDestRequest* request, int quality);
KORVO_API int rav_enc_jpeg_to_buffer_ex_full_buffer(RawInfo* raw, EncDestRequest* request,
                                                    EncTableInfo* tables);

/* Baseline encodes into an open file, which is closed whatever the result. A refused image writes
 * nothing to it; but bytes that reached the stream cannot be taken back, so an encode that fails midway
 * leaves what it wrote. */
KORVO_API int rav_enc_jpeg_to_file_full_buffer(RawInfo* raw, FILE* file, int quality);
KORVO_API int rav_enc_jpeg_to_file_ex_full_buffer(RawInfo* raw, FILE* file, EncTableInfo* tables);

/* ---- Piece by piece ---- */

/* An open encoder. */
typedef struct JEInfo JEInfo;

/* 64 quantised coefficients in row-major order. */
typedef int16_t JEBlock[64];

/* An MCU is described by this many block pointers, of which the first are used: the blocks of each
 * component in turn, row by row. */
enum { KORVO_MAX_BLOCKS_IN_MCU = 10 };

typedef struct EncComponentParam {
    uint8_t quantTable;
    uint8_t hSampling; /* 1 or 2 */
    uint8_t vSampling;
} EncComponentParam;

/* The caller's own frame description, in place of the one that the pixel format implies. */
typedef struct EncParamBlock {
    uint8_t componentCount;     /* 1..3 */
    int32_t quantTableCount;    /* 1..4 */
    uint8_t quantTables[4][64]; /* row-major, scaled by the quality as the standard tables are */
    int32_t restartEachRow;     /* nonzero: a restart marker between MCU rows; 0: no markers */
    int32_t expectedSize;       /* a guess at the JPEG's length, to size the column encoder's buffers */
    EncComponentParam components[3];
} EncParamBlock;

/* Opens a baseline encoder and writes its header. `params` may be null, and so may the pixels of
 * `raw`; no record needs to outlive the call. Returns null on failure, with the request's block
 * or file still the caller's. */
KORVO_API JEInfo* rav_jpeg_enc_mcu_init(RawInfo* raw, const EncDestRequest* request,
                                        const EncTableInfo* tables, const EncParamBlock* params);

/* Code the next iMCU row from a band of planar samples: room for 16 rows of Y, then 8 rows each of
 * Cb and Cr that are ceil(width / 2) wide. `*rowsDone` receives the image rows coded so far,
 * rounded up to whole iMCU rows. A YUV format whose chroma does not fit such a band is refused. For
 * an RGB format `band` is ignored and the rows come from the RawInfo's pixels, which must still exist. */
KORVO_API int rav_jpeg_enc_muc_process(JEInfo* encoder, const uint8_t* band, uint16_t* rowsDone);
KORVO_API int rav_jpeg_enc_col_muc_process(JEInfo* encoder, const uint8_t* band, uint16_t* rowsDone);

/* Code the next iMCU row from prepared blocks, KORVO_MAX_BLOCKS_IN_MCU pointers for each MCU. An MCU
 * with a coefficient that baseline JPEG cannot code fails; a retry with the same list resumes there. */
KORVO_API int __rav_jpeg_enc_entroy_encoder(JEInfo* encoder, JEBlock* const* mcus, uint16_t* rowsDone);
KORVO_API int __TrelvinJpegEncEntroyEncoder(JEInfo* encoder, JEBlock* const* mcus, uint16_t* rowsDone);

/* The column encoder takes prepared blocks one MCU column at a time, top to bottom, keeps a stream
 * for each MCU row, and joins the streams once every column is in. An image of several MCU rows
 * therefore needs a restart marker between rows (`restartEachRow`), or the first call fails.
 * It cannot be mixed with the calls above.
 * `*column`, if asked for, receives the address of the next column's first luma sample in the
 * RawInfo's pixels. */
KORVO_API int __rav_jpeg_enc_col_encoder_init(JEInfo* encoder);
KORVO_API int __rav_jpeg_enc_col_entroy_encoder(JEInfo* encoder, JEBlock* const* mcus,
                                                const uint8_t** column);
KORVO_API int __rav_jpeg_enc_col_encoder_finish(JEInfo* encoder);

/* Reports the destination's current block and the bytes in it, and returns that count. Either
 * output may be null. The block may move at the next call on the encoder. */
KORVO_API int rav_jpeg_enc_mcu__get_encdata(JEInfo* encoder, uint8_t** buffer, int* size);

/* Ends the stream and frees the encoder. `*size` receives the JPEG's length and `*buffer` the memory
 * destination's block, which is the caller's whatever the result. A file is flushed and left open.
 * Returns 0 if rows are missing, and 0 with a size of 0 if any output was lost. */
KORVO_API int rav_jpeg_enc_mcu_finish(JEInfo* encoder, uint8_t** buffer, int* size);
