// Decoding at 1/8 on several threads, without restart markers to divide the data.
//
// Workers pre-scan segments of the file, each from its first byte, and list the DC differences of the MCUs
// that they believe they read. The decoder goes through the lists in file order, and replays each from where
// it is in step (see entropy/sync_list.h). What no list supplies it reads itself, so a bad pre-scan costs
// only time.
#pragma once

#include "jpeg/decoder/setup/setup.h"

namespace korvo {

// Drives a sequential decoder at 1/8 or less to its end, or to `rowLimit`: by segments where the file is
// large and can be read by several threads, else by the plain loop. A progressive image answers kRowPending,
// undecoded.
KORVO_API RowResult DRAVJ_Decode_Dualcore_8to1_NoWait(DecInfo* info, OutputInfo* request,
                                                      DecoderInfo* decoder, uint32_t rowLimit,
                                                      uint32_t scaleIndex);

// Its pool task: pre-scans one segment, and then merges what it can unless another thread is doing so.
KORVO_API void scan_n_merge_jpeg(void* segment);

}  // namespace korvo
