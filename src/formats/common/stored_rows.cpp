/*
 * Serves rows by index, either straight from memory or from a block that is refilled as the index
 * moves forward. `open` chooses between the two, and `row` then works on the rows in hand the same
 * way for both.
 */
#include "formats/common/stored_rows.h"

#include <algorithm>

#include "formats/common/reading.h"

namespace korvo::formats {

bool StoredRows::open(InputIO& source, uint64_t offset, size_t rowSize) {
    source_ = &source;
    rowSize_ = rowSize;
    if (source.type == KORVO_SOURCE_MEMORY) {
        if (source.size > 0 && offset < static_cast<uint64_t>(source.size)) {
            rows_ = static_cast<const uint8_t*>(source.source) + offset;
            // The division drops a partial last row. `exhausted_` keeps its initial true, so `row`
            // never tries to refill from memory.
            rowCount_ = static_cast<size_t>(static_cast<uint64_t>(source.size) - offset) / rowSize;
        }
        return true;
    }

    blockRows_ = std::max<size_t>(KORVO_STREAM_BLOCK_SIZE / rowSize, 1);
    block_ = Buffer<uint8_t>::uninitialized(blockRows_ * rowSize);
    rows_ = block_.data();
    // A failed seek still counts as opened; `row` then returns null from the first index on.
    exhausted_ = !block_ || !seekTo(source, offset);
    return static_cast<bool>(block_);
}

const uint8_t* StoredRows::row(uint32_t index) {
    while (index >= firstRow_ + rowCount_) {
        if (exhausted_) return nullptr;
        firstRow_ += rowCount_;
        rowCount_ = readUpTo(*source_, block_.data(), blockRows_ * rowSize_) / rowSize_;
        exhausted_ = rowCount_ < blockRows_;
    }
    return rows_ + (index - firstRow_) * rowSize_;
}

}  // namespace korvo::formats
