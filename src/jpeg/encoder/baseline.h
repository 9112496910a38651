// Baseline Huffman coding of blocks and MCUs (T.81 F.1.2).
#pragma once

#include "jpeg/encoder/encoder.h"

namespace korvo::encoder {

// Codes one MCU into `stream`, after a restart marker if one is due; a pre-scan only counts. The
// blocks must be within baseline range, as any that come from the forward DCT are.
bool codeBaselineMcu(const JEInfo& encoder, EntropyStream& stream, JEBlock* const* blocks);

// The same for a caller's blocks. An MCU that is out of range fails and changes nothing.
bool codePreparedMcu(const JEInfo& encoder, EntropyStream& stream, JEBlock* const* blocks);

}  // namespace korvo::encoder

// Code one prepared MCU into the encoder's own stream.
KORVO_API int __rav_jpeg_enc_encode_1mcu_blk(JEInfo* encoder, JEBlock* const* blocks);

// Count one prepared MCU in a pre-scan. Only the first reports an MCU that is out of range.
KORVO_API int __rav_jpeg_enc_encode_htest_one_block(JEInfo* encoder, JEBlock* const* blocks);
KORVO_API int encode_mcu_gather(JEInfo* encoder, JEBlock* const* blocks, int unused);

// The restart bookkeeping that precedes an MCU, on `state` in place of the encoder's own.
KORVO_API int __rav_jpeg_write_restart_marker(JEInfo* encoder, korvo::encoder::JEBitState* state);

// Codes one block at `out`, and returns the end of the whole bytes written. What is left of the
// last byte stays in `state`.
KORVO_API uint8_t* huff_encode_one_block_neon(korvo::encoder::JEBitState* state, uint8_t* out,
                                              const int16_t* block, int lastDc,
                                              const korvo::encoder::JEDerivedTbl* dcTable,
                                              const korvo::encoder::JEDerivedTbl* acTable);

// The same into the encoder's destination.
KORVO_API int encode_one_block(JEInfo* encoder, korvo::encoder::JEBitState* state, const int16_t* block,
                               int lastDc, const korvo::encoder::JEDerivedTbl* dcTable,
                               const korvo::encoder::JEDerivedTbl* acTable);

// Appends the low `length` bits of `bits`, at most 24.
KORVO_API int __rav_jpeg_enc_write_bits(JEInfo* encoder, korvo::encoder::JEBitState* state, uint32_t bits,
                                        int length);

// Makes room for one MCU, by emptying the staging block or growing the memory block.
KORVO_API int __rav_jpeg_enc_flush_buffer(JEInfo* encoder);
