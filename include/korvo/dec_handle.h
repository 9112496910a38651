/* Integer handles, 1..255, for callers that cannot hold a pointer. The table has no lock: use it from one
 * thread at a time. */
#pragma once

#include <korvo/dec_info.h>

enum { KORVO_MAX_DEC_HANDLE = 255 };

typedef struct DecInfoHolder {
    uint32_t options; /* given to the DecInfo when it is set up */
    DecInfo* heldDecInfo;
} DecInfoHolder;

typedef struct DecHandle {
    InputSourceType sourceType;
    FILE* file;
    void* source; /* the caller's path, buffer or context; must outlive the handle */
    uint32_t size;
    PixelFormat outputFormat;
    uint32_t parsedWidth, parsedHeight;
    ImageTypeCode parseResult;
    DecInfoHolder* holder;
    KorvoStreamCallback read, skip, rewind;
} DecHandle;

/* A handle over a path (measured when size is 0) or memory; 0 on failure. */
KORVO_API int ZIRUDEROR_OpenDecHandle(const void* pathOrBuffer, uint32_t size, InputSourceType type);
/* The handle's DecInfo, set up for the format and probed once; null for a bad handle. The handle owns it. */
KORVO_API DecInfo* ZIRUDEROR_SetDecInfoFromHandle(int handle, PixelFormat outputFormat);
/* The same with the format last set. */
KORVO_API DecInfo* ZIRUDEROR_GetDecInfoFromHandle(int handle);
/* Releases the handle with its file and its DecInfo: 1, or 0 for a bad handle, or from inside a call on that
 * DecInfo (see dec_info.h). */
KORVO_API int ZIRUDEROR_CloseDecHandle(int handle);

/* The layer beneath those four, for callers that fill a record themselves. */
KORVO_API int rav_dec_handle_open(const void* pathOrBuffer, uint32_t size, InputSourceType type);
KORVO_API int rav_dec_handle_close(int handle);
KORVO_API DecInfo* rav_set_decinfo_from_handle(DecHandle* record, PixelFormat outputFormat);
KORVO_API DecInfo* rav_get_decinfo_from_handle(DecHandle* record);
/* Sets up the record's DecInfo without probing it. */
KORVO_API void __rav_codec_ctrl_set_dec_info(DecHandle* record, PixelFormat outputFormat, uint32_t options);

/* The handle of a new, cleared record, or 0. */
KORVO_API int rav_dec_handle_create(void);
KORVO_API DecHandle* rav_dec_handle_get_struct(int handle);
/* Frees the record alone, not its file or holder: 1, or 0 for a bad handle. */
KORVO_API int rav_dec_handle_destory(int handle);
/* One of those three, by code: 1 or 0. */
KORVO_API int __rav_dec_handle_contorl(int handle, int* newHandle, DecHandle** record, int code);
enum { KORVO_HANDLE_CREATE = 0, KORVO_HANDLE_GET = 1, KORVO_HANDLE_DESTROY = 2 };

/* A holder with a blank DecInfo, or null; and its release. */
KORVO_API DecInfoHolder* rav_create_dec_info(void);
KORVO_API void rav_destroy_dec_info(DecInfoHolder* holder);
