/* Thin wrappers of the operating system's memory, files, threads and clock. They keep no state, and are as
 * thread-safe as the calls beneath them. */
#pragma once

#include <korvo/api.h>
#include <pthread.h>
#include <stdio.h>
#include <time.h>

/* Memory. This is the C allocator, so blocks may be exchanged with malloc and free. */
KORVO_API void* ZIRUDEROR_OsMalloc(size_t size);
KORVO_API void* ZIRUDEROR_OsRealloc(void* block, size_t size);
KORVO_API void ZIRUDEROR_OsFree(void* block);
KORVO_API void* ZIRUDEROR_OsMemset(void* destination, int value, size_t count);
KORVO_API void* ZIRUDEROR_OsMemcpy(void* destination, const void* source, size_t count);

#define KORVO_INVALID_FILE ((FILE*)(intptr_t)-1)

/* Opens a file for reading; KORVO_INVALID_FILE for what is not a regular file (a directory, a FIFO, a device)
 * or a failure. Never waits. */
KORVO_API FILE* ZIRUDEROR_OpenFile(const char* path);
/* fopen, except that only a regular file can be opened for reading, and that opening never waits: a FIFO
 * that nobody reads cannot be opened for writing. Null on failure. */
KORVO_API FILE* ZIRUDEROR_OsFopen(const char* path, const char* mode);
/* fclose; -1 for null. */
KORVO_API int ZIRUDEROR_CloseFile(FILE* file);
KORVO_API int ZIRUDEROR_OsFclose(FILE* file);
/* The number of bytes read. */
KORVO_API size_t ZIRUDEROR_ReadFile(FILE* file, void* buffer, size_t count);
KORVO_API size_t ZIRUDEROR_OsFread(void* buffer, size_t size, size_t count, FILE* file);
/* fwrite; (size_t)-1 when a pointer is null or there is nothing to write. */
KORVO_API size_t ZIRUDEROR_OsFwrite(const void* buffer, size_t size, size_t count, FILE* file);
/* The new position, or -1. */
KORVO_API long ZIRUDEROR_SeekFile(FILE* file, long offset, int whence);
KORVO_API int ZIRUDEROR_OsFseek(FILE* file, long offset, int whence);
KORVO_API long ZIRUDEROR_OsFtell(FILE* file);

/* Starts a joinable thread: 1 with its id stored, or 0. */
KORVO_API int ZIRUDEROR_OsThreadCreate(void* (*start)(void*), void* argument, pthread_t* thread);
/* Joins the thread and discards its result: 0 on success. */
KORVO_API int ZIRUDEROR_OsThreadWait(pthread_t thread, int unused);
KORVO_API int ZIRUDEROR_OsThreadMutex_Init(pthread_mutex_t* mutex, const pthread_mutexattr_t* attributes);
KORVO_API int ZIRUDEROR_OsThreadMutex_Lock(pthread_mutex_t* mutex);
KORVO_API int ZIRUDEROR_OsThreadMutex_Unlock(pthread_mutex_t* mutex);
/* Does nothing: a default mutex holds no resource. */
KORVO_API void ZIRUDEROR_OsThreadMutex_Close(pthread_mutex_t* mutex);

KORVO_API int ZIRUDEROR_OsSleep(uint32_t microseconds);
/* Processor time, in the ticks of clock(). */
KORVO_API clock_t ZIRUDEROR_OsClock(void);
/* Stores 0: nothing outside asks a decode to stop. */
KORVO_API void ZIRUDEROR_CheckExStatus(uint32_t* status);

/* Euclid's algorithm with the signed remainder. */
KORVO_API int32_t GCD(int32_t a, int32_t b);
/* The wrapping 32-bit product over GCD(a, b); 0 when both are 0. */
KORVO_API int32_t LCM(int32_t a, int32_t b);
/* The alignment must be a power of two. */
KORVO_API uint32_t round_up_pow2(uint32_t value, uint32_t alignment);
