// What the strip calls share: the decoders that a handle keeps between them, and pulling rows from one.
//
// The decoder that starts at the top is the handle's `formatState`; those that start at midpoints are its
// `midpointDecoders`. Each has a pass of its own, so any may end before the others.
#pragma once

#include "jpeg/decoder/drivers/row_drivers.h"

namespace korvo {

inline constexpr int kNoCarry = -1;

// Rows count from the top of `picture`.
struct StripState {
    Rect picture;  // the whole window; the decoder's own is narrowed to the rows of each call
    int nextRow;
    int firstImageRow;  // where the decoder was started, at full scale
    RowDriver* driver;  // chosen once: the handle may change, and another would lack its set-up
    bool started;       // rows have been pulled
    bool scansListed;   // a progressive image needs no more preparation

    // The rows that a strip with margins shares with the next, whose first row is `carryTop`.
    uint8_t* carry;
    int carryWidth;
    int carryTop;
};

// Null when the handle is not prepared.
DecoderInfo* iterationDecoder(const DecInfo& info);

// Destroys one of its owner's strip decoders, and answers `answer`.
int releaseStripDecoder(DecoderInfo& decoder, int answer);

// Lists the scans of a progressive image up to the next preview point (KORVO_STRIP_MORE) or to their end
// (KORVO_STRIP_FINISHED). KORVO_STRIP_FAILED leaves the decoder to the caller.
KORVO_API int DRAVJ_JPEGDecIterInitProg(DecoderInfo* decoder);

// Gives the decoder the handle's one snapshot grid to fill, if the image can be indexed. False when memory
// runs out.
bool startIndex(DecoderInfo& decoder);

// Narrows the window to the next `count` rows, or to as many as are left.
void selectRows(DecoderInfo& decoder, int64_t count);

// Writes exactly the selected rows at the output cursors. Answers KORVO_STRIP_MORE, or why it could not.
int pullRows(DecoderInfo& decoder, uint32_t flags);

// Ends a decoder that has given its last row. If the index is complete by now, it becomes the handle's kept
// decoder. Otherwise the first decoder is released, while a midpoint's stays until the abort.
int finishStrips(DecoderInfo& decoder);

}  // namespace korvo
