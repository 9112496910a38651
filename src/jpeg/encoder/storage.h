// An encoder's arrays of samples and blocks, taken from its pool.
#pragma once

#include "jpeg/encoder/encoder.h"

// A 16-byte-aligned block that lives as long as the encoder, unless it is freed earlier.
KORVO_API void* __rav_enc_fake_malloc(JEInfo* encoder, uint32_t size);
KORVO_API void __rav_enc_fake_free(JEInfo* encoder, void* block);

// Return row pointers into one block, or null with the encoder's error set. The row length is
// rounded up to a multiple of 16 elements, which `*paddedLength` receives unless it is null.
// Samples start as 128; blocks are not initialised.
KORVO_API uint8_t** __rav_jpeg_enc_alloc_sample_arry(JEInfo* encoder, int samplesPerRow, int rows,
                                                     int* paddedLength);
KORVO_API JEBlock** __rav_jpeg_enc_alloc_block_arry(JEInfo* encoder, int blocksPerRow, int rows,
                                                    int* paddedLength);

// Describes an array that has no storage yet. The caller frees the record with ZIRUDEROR_OsFree.
KORVO_API korvo::encoder::JEBlockArray* request_virt_barray(int preZero, int blocksPerRow, int rows,
                                                            int rowsPerAccess);
