// The ways a stream ends. The whole encodes that use them are declared in korvo/jpeg_encode_advanced.h.
#pragma once

#include "jpeg/encoder/encoder.h"

// Complete the last byte, write EOI or not, and hand on all output. They fail if any output was lost.
KORVO_API int __rav_jpeg_enc_make_end_mark(JEInfo* encoder);
KORVO_API int __rav_jpeg_enc_make_without_end_mark(JEInfo* encoder);

// Completes the last byte, and nothing else.
KORVO_API int __rav_jpeg_enc_finish_compression(JEInfo* encoder);
