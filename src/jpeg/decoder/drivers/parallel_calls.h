// The three calls that the row drivers make of the parallel decoder. They are declared here, and defined
// there, so that the drivers include nothing of it and its headers may include theirs.
#pragma once

#include "jpeg/decoder/setup/setup.h"

namespace korvo {

// Called before each iMCU row while the owner has splitActive set. A strip's decoder loads its midpoint, and
// the caller's posts the job that begins at this row, if any. Answers 1, or 0 when the midpoint cannot be
// loaded.
KORVO_API int processMidPoint(DecoderInfo* decoder);

// Saves the midpoints that the owner asks for as a whole decode passes them. Called before each iMCU row.
void autoSaveMidPoint(DecoderInfo& decoder);

// Drives a sequential decoder at 1/8 or less to its end, or to `rowLimit`: by segments where the file is
// large and can be read by several threads, else by the plain loop. A progressive image answers kRowPending,
// undecoded.
KORVO_API RowResult DRAVJ_Decode_Dualcore_8to1_NoWait(DecInfo* info, OutputInfo* request,
                                                      DecoderInfo* decoder, uint32_t rowLimit,
                                                      uint32_t scaleIndex);

}  // namespace korvo
