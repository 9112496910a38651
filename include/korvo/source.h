/* Input sources: one record for a path, memory, a stdio stream or callbacks, and the cursor of one pass over
 * it. A source and its cursors belong to one thread at a time. Sources hold at most 2^31 - 1 bytes. */
#pragma once

#include <korvo/api.h>
#include <stdio.h>

typedef uint32_t InputSourceType;
enum {
    KORVO_SOURCE_PATH = 0,        /* the library opens and closes the file */
    KORVO_SOURCE_MEMORY = 1,      /* read in place; must outlive the source */
    KORVO_SOURCE_STDIO = 2,       /* the caller's FILE*, never closed by the library */
    KORVO_SOURCE_CALLBACKS = 4,   /* made by ZIRUDEROR_Open_Stream only */
    KORVO_SOURCE_OWNED_MEMORY = 5 /* a malloc block, freed with the DecInfo created over it */
};

enum { KORVO_STREAM_BLOCK_SIZE = 16384 };

/* read(context, destination, count) answers the bytes delivered, skip(context, NULL, count) the bytes
 * skipped, and rewind(context, NULL, 0) goes back to the first byte. */
typedef int32_t (*KorvoStreamCallback)(void* context, void* destination, int32_t count);

typedef struct InputIO {
    InputSourceType type;
    void* source; /* the caller's path, the first byte of the memory, or the callbacks' context */
    FILE* file;
    int32_t size;
    int32_t position;
    int32_t startOffset; /* where the caller's stdio stream stood when it was opened; recorded only */
    uint32_t blockSize;  /* KORVO_STREAM_BLOCK_SIZE */
    KorvoStreamCallback read;
    KorvoStreamCallback skip;
    KorvoStreamCallback rewind; /* may be null */
    char* pathCopy;             /* owned */
} InputIO;

typedef struct StreamContext {
    InputIO* io;
    uint32_t fetched;   /* bytes brought into the buffer, or skipped, since the pass began */
    uint32_t totalSize; /* the source's size when the pass began */
    uint32_t consumed;  /* offset in the buffer of the next unread byte */
    uint32_t unread;
    uint8_t* buffer; /* a block of KORVO_STREAM_BLOCK_SIZE bytes, or a window into a memory source */
} StreamContext;

/* Opens a path, memory or a FILE*. A file of size 0 is measured; memory needs its size. Null on failure, with
 * the reason in gZIRUDEROR_Error. */
KORVO_API InputIO* ZIRUDEROR_Open_IO(InputSourceType type, const void* pathOrBuffer, int32_t size);
/* Opens a callback source without calling anything; null when memory runs out. A size of 0 means unknown:
 * a progressive JPEG is then read only as far as the first block of KORVO_STREAM_BLOCK_SIZE bytes, so one
 * longer than that fails. Without rewind the source cannot be read again from its start, as the type parser
 * and the decode after it both do: such a source decodes nothing. */
KORVO_API InputIO* ZIRUDEROR_Open_Stream(void* context, KorvoStreamCallback read, KorvoStreamCallback skip,
                                         KorvoStreamCallback rewind, int32_t size);
/* Releases the record and the file it opened, never a buffer: 1, or 0 for an invalid source. */
KORVO_API int ZIRUDEROR_Close_IO(InputIO* io);

/* The new position, or -1. whence is SEEK_SET, SEEK_CUR or SEEK_END. Memory stops at its end. Callbacks
 * move forward by skip, and by reading past where skip answers less than it was asked; they go back only
 * by rewind, which a seek from the start always calls when there is one. A seek that cannot arrive where it
 * was asked answers -1: one behind the position without rewind (which moves nothing), one past the end, one
 * from the end of a source of unknown size (0), and one whose skip answers a negative number or more than
 * it was asked. */
KORVO_API int32_t ZIRUDEROR_Seek_IO(InputIO* io, int32_t offset, int whence);
/* Copies up to count bytes: the number delivered, or -1. */
KORVO_API int32_t ZIRUDEROR_Read_IO(InputIO* io, void* destination, int32_t count);
/* The same, but a memory source points *destination at its own bytes instead of copying them. */
KORVO_API int32_t ZIRUDEROR_Read_IO2(InputIO* io, uint8_t** destination, int32_t count);

/* The buffer for a StreamContext, or null. Release the pointer answered here, not the cursor's. */
KORVO_API uint8_t* DRAVJ_AllocateStreamBuffer(InputIO* io);
KORVO_API void DRAVJ_ReleaseStreamBuffer(InputIO* io, uint8_t* buffer);

/* Makes count unread bytes available in the cursor's buffer. */
KORVO_API int DRAVJ_CheckBuffer(StreamContext* cursor, uint32_t count);
enum { KORVO_BUFFER_SHORT = 0, KORVO_BUFFER_REFILLED = 1, KORVO_BUFFER_READY = 2 };
