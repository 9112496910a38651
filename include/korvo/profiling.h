/* A table of call counts and times for callers that profile JPEG decodes. The library never fills it.
 * Nothing is locked: use a table from one thread at a time. Reported times are the stored ones over 1000. */
#pragma once

#include <korvo/api.h>

enum { KORVO_STAT_ENTRIES = 1024, KORVO_STAT_NAME_SIZE = 128, KORVO_STAT_FILE_NAME_SIZE = 512 };

typedef struct JpegStatEntry {
    int32_t time;
    int32_t calls;
    char name[KORVO_STAT_NAME_SIZE];
} JpegStatEntry;

typedef struct JpegStatInfo {
    char fileName[KORVO_STAT_FILE_NAME_SIZE];
    int32_t width, height;
    int32_t sampleSize;
    int32_t decodedWidth, decodedHeight;
    int32_t entryCount;
    JpegStatEntry entries[KORVO_STAT_ENTRIES];
} JpegStatInfo;

/* The process-wide table, on which the stat_ functions without a table work. */
KORVO_API JpegStatInfo jsInfo;

/* Clear a table. */
KORVO_API void jpeg_set_stat_info(JpegStatInfo* table);
KORVO_API void stat_set_info(void);

/* Fill its header; a file name that is too long is cut. */
KORVO_API void jpeg_set_argument(JpegStatInfo* table, const char* fileName, int32_t width, int32_t height,
                                 int32_t sampleSize, int32_t decodedWidth, int32_t decodedHeight);
KORVO_API void stat_set_argument(const char* fileName, int32_t width, int32_t height, int32_t sampleSize,
                                 int32_t decodedWidth, int32_t decodedHeight);

/* Merge into destination: 0 when it was empty and became a copy, 1 when the figures were added, and -1,
 * with nothing changed, when the two do not list the same names in the same order. */
KORVO_API int accumulate_stat_info(JpegStatInfo* destination, const JpegStatInfo* source);
KORVO_API int stat_accumulate(JpegStatInfo* destination);

/* The index of the named entry, which is added if need be; -1 when the table is full or the name too long. */
KORVO_API int jpeg_get_index(JpegStatInfo* table, const char* name);

/* Sorts by time, greatest first; sort_func is that order, on two JpegStatEntry records. */
KORVO_API void jpeg_stat_sort(JpegStatInfo* table);
KORVO_API int sort_func(const void* first, const void* second);

/* Look-ups by whole name, and of the n-th match (from 0) of a prefix or suffix: -1 or null without one. */
KORVO_API int get_method_time(const JpegStatInfo* table, const char* name);
KORVO_API int get_method_call_times(const JpegStatInfo* table, const char* name);
KORVO_API int get_method_time_prefix(const JpegStatInfo* table, const char* prefix, int n);
KORVO_API const char* get_method_name_prefix(const JpegStatInfo* table, const char* prefix, int n);
KORVO_API int get_method_num_of_prefix(const JpegStatInfo* table, const char* prefix);
KORVO_API int get_method_time_postfix(const JpegStatInfo* table, const char* suffix, int n);
KORVO_API const char* get_method_name_postfix(const JpegStatInfo* table, const char* suffix, int n);
KORVO_API int get_method_num_of_postfix(const JpegStatInfo* table, const char* suffix);

/* Reverses the text in place and answers it. */
KORVO_API char* reverse_string(char* text);

/* Log the header of jsInfo, and a table as the JPEG decoder's call tree (nothing for an empty table). */
KORVO_API void stat_print_argument(void);
KORVO_API int jpeg_print_drav_info(const JpegStatInfo* table);
KORVO_API int stat_acc_print_drav_info(const JpegStatInfo* table);
KORVO_API int stat_print_drav_info(void);

/* These print nothing. */
KORVO_API void stat_acc_print_simple_drav_info(const JpegStatInfo* table);
KORVO_API void jpeg_print_stat_simple_drav_info(const JpegStatInfo* table);
KORVO_API void stat_print_simple_drav_info(void);
KORVO_API void stat_acc_print_simple_info(const JpegStatInfo* table);
KORVO_API void jpeg_print_stat_simple_info(const JpegStatInfo* table);
KORVO_API void stat_print_simple_info(void);
KORVO_API void stat_acc_print_all_info(const JpegStatInfo* table);
KORVO_API void jpeg_print_stat_all_info(const JpegStatInfo* table);
KORVO_API void stat_print_all_info(void);
