// Progressive Huffman coding of MCUs (T.81 G.1.2). While gathering, symbols are only counted.
// Every function returns 0 if the destination cannot take its output.
#pragma once

#include "jpeg/encoder/encoder.h"

// Readies the coder, creating it if need be, for a pass over the encoder's current scan.
KORVO_API int kjpeg_start_pass_phuff(JEInfo* encoder, int gathering);

// End a writing pass on a whole byte, or a gathering pass by fitting tables to its counts.
KORVO_API int kjpeg_finish_pass_phuff(JEInfo* encoder);
KORVO_API int kjpeg_finish_pass_gather_phuff(JEInfo* encoder);

// One MCU of each kind of scan.
KORVO_API int kjpeg_encode_mcu_DC_first(JEInfo* encoder, JEBlock* const* blocks);
KORVO_API int kjpeg_encode_mcu_AC_first(JEInfo* encoder, JEBlock* const* blocks);
KORVO_API int kjpeg_encode_mcu_DC_refine(JEInfo* encoder, JEBlock* const* blocks);
KORVO_API int kjpeg_encode_mcu_AC_refine(JEInfo* encoder, JEBlock* const* blocks);

// The single steps of those coders, on `state` in place of the encoder's own.
KORVO_API int kjpeg_emit_symbol(korvo::encoder::JEBitState* state, korvo::encoder::PhuffEntropy* coder,
                                int table, int symbol);
KORVO_API int kjpeg_emit_buffered_bits(korvo::encoder::JEBitState* state, korvo::encoder::PhuffEntropy* coder,
                                       const uint8_t* bits, uint32_t count);
KORVO_API int kjpeg_emit_eobrun(korvo::encoder::JEBitState* state, korvo::encoder::PhuffEntropy* coder);
KORVO_API int __rav_prog_jpeg_write_restart_marker(JEInfo* encoder, korvo::encoder::JEBitState* state);
KORVO_API int __rav_jpeg_enc_phuff_write_bits(JEInfo* encoder, korvo::encoder::JEBitState* state,
                                              uint32_t bits, int length);
