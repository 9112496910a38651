// The MCU decoders. Each call handles the MCU whose position the driver has published (mcuColumn, mcuRow,
// mcuRowInIMcu) and answers 1, or 0 when the input ends or a snapshot that it needs is missing.
//
// Damage does not fail an MCU: an invalid code ends its block, and after a marker the MCUs are passed over,
// their blocks untouched, until a restart. Only coefficients that are coded are stored, so the caller clears
// the blocks.
#pragma once

#include "jpeg/decoder/decoder_info.h"

namespace korvo {

// Zig-zag positions that the reduced forms keep: at 1/2 the whole 4 x 4 corner, which ends at position 24, so
// that a block gives the same samples however its codes happen to run; at 1/4 the 2 x 2 corner; at 1/8 the
// DC.
inline constexpr int kKeptAtHalf = 25;
inline constexpr int kKeptAtQuarter = 5;
inline constexpr int kKeptAtEighth = 1;

// Sequential scans. The reduced forms keep what a transform of that scale reads, and the 1/8 form also fails
// for a DC value outside -2047..2047. While the decoder is filling a region map, these record its snapshots.
KORVO_API int DRAVJ_DecodeMcu(DecoderInfo* decoder, Coef* const* blocks);
KORVO_API int DRAVJ_DecodeMcu_2to1(DecoderInfo* decoder, Coef* const* blocks);
KORVO_API int DRAVJ_DecodeMcu_4to1(DecoderInfo* decoder, Coef* const* blocks);
KORVO_API int DRAVJ_DecodeMcu_8to1(DecoderInfo* decoder, Coef* const* blocks);

// The same, but at a snapshot column they first resume from the region map.
KORVO_API int DRAVJ_DecodeMcuRegion(DecoderInfo* decoder, Coef* const* blocks);
KORVO_API int DRAVJ_DecodeMcu_2to1Region(DecoderInfo* decoder, Coef* const* blocks);
KORVO_API int DRAVJ_DecodeMcu_4to1Region(DecoderInfo* decoder, Coef* const* blocks);
KORVO_API int DRAVJ_DecodeMcu_8to1Region(DecoderInfo* decoder, Coef* const* blocks);

// One-pass decoding, whose transforms differ from component to component: each block keeps the first
// keptCoefs of its component's position in the scan.
int decodeMcuAsTransformed(DecoderInfo* decoder, Coef* const* blocks);
int decodeMcuAsTransformedRegion(DecoderInfo* decoder, Coef* const* blocks);

// These keep only the DC predictions. The second records snapshots, which are valid when scanFlag is 0.
KORVO_API int DRAVJ_SkipMcu(DecoderInfo* decoder, Coef* const* blocks);
KORVO_API int DRAVJ_DecodeMcuScan(DecoderInfo* decoder, Coef* const* blocks, uint32_t scanFlag);

// Segment-parallel decoding, of scans without restarts. The pre-scan appends the MCU to the current sync
// list, and fails when that fills the list.
KORVO_API int DRAVJ_DecodeMcuDualDecodeDC(DecoderInfo* decoder, Coef* const* blocks, uint32_t scanFlag);
// With syncMode set these look for the decoder's state in the list; once it is found they replay the list
// instead of reading, and go back to the data where it ends.
KORVO_API int DRAVJ_DecodeMcu_8to1_dual(DecoderInfo* decoder, Coef* const* blocks);
KORVO_API int DRAVJ_DecodeMcu_skip_dual(DecoderInfo* decoder, Coef* const* blocks);
// These ignore the list.
KORVO_API int DRAVJ_DecodeMcu_1to1_dual(DecoderInfo* decoder, Coef* const* blocks);
KORVO_API int DRAVJ_SkipMcuDual(DecoderInfo* decoder, Coef* const* blocks);

// Progressive scans, which add to what earlier scans left in the blocks. At a snapshot column the Scan forms
// record and the Region forms resume.
KORVO_API int DRAVJ_ProgDecodeMcu_DC(DecoderInfo* decoder, Coef* const* blocks);
KORVO_API int DRAVJ_ProgDecodeMcu_DCScan(DecoderInfo* decoder, Coef* const* blocks);
KORVO_API int DRAVJ_ProgDecodeMcu_DCRegion(DecoderInfo* decoder, Coef* const* blocks);
KORVO_API int DRAVJ_ProgDecodeMcu_AC(DecoderInfo* decoder, Coef* const* blocks);
KORVO_API int DRAVJ_ProgDecodeMcu_ACScan(DecoderInfo* decoder, Coef* const* blocks);
KORVO_API int DRAVJ_ProgDecodeMcu_ACRegion(DecoderInfo* decoder, Coef* const* blocks);
KORVO_API int DRAVJ_ProgDecodeMcuRefine_DC(DecoderInfo* decoder, Coef* const* blocks);
KORVO_API int DRAVJ_ProgDecodeMcuRefine_DCScan(DecoderInfo* decoder, Coef* const* blocks);
KORVO_API int DRAVJ_ProgDecodeMcuRefine_DCRegion(DecoderInfo* decoder, Coef* const* blocks);
KORVO_API int DRAVJ_ProgDecodeMcuRefine_AC(DecoderInfo* decoder, Coef* const* blocks);
KORVO_API int DRAVJ_ProgDecodeMcuRefine_ACScan(DecoderInfo* decoder, Coef* const* blocks);
KORVO_API int DRAVJ_ProgDecodeMcuRefine_ACRegion(DecoderInfo* decoder, Coef* const* blocks);
// A first scan and a refinement scan, DC or AC as the scan's parameters say.
KORVO_API int DRAVJ_ProgDecodeMcu(DecoderInfo* decoder, Coef* const* blocks);
KORVO_API int DRAVJ_ProgDecodeMcuRefine(DecoderInfo* decoder, Coef* const* blocks);

enum class ProgressiveForm { Plain, Record, Resume };

// Decodes MCU columns firstColumn to endColumn - 1 of the published row of any progressive scan, much faster
// than call by call. `blocks` are those of the first MCU, in rows of blocks that go on to the right. Answers
// endColumn, or the column that failed.
int decodeProgressiveMcus(DecoderInfo& decoder, Coef* const* blocks, int firstColumn, int endColumn,
                          ProgressiveForm form);

}  // namespace korvo
