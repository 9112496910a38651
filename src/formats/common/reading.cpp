/*
 * Repeats the source's read callback until a request is filled, and refuses offsets too large for
 * the seek callback's signed 32-bit argument.
 */
#include "formats/common/reading.h"

#include <algorithm>

namespace korvo::formats {

bool seekTo(InputIO& source, uint64_t offset) {
    return offset <= INT32_MAX && ZIRUDEROR_Seek_IO(&source, static_cast<int32_t>(offset), SEEK_SET) >= 0;
}

size_t readUpTo(InputIO& source, uint8_t* destination, size_t count) {
    size_t total = 0;
    while (total < count) {
        const auto wanted = static_cast<int32_t>(std::min<size_t>(count - total, INT32_MAX));
        const int32_t delivered = ZIRUDEROR_Read_IO(&source, destination + total, wanted);
        // A failed read ends the loop just as the end of the data does, so callers see only a
        // short count.
        if (delivered <= 0) break;
        total += delivered;
    }
    return total;
}

size_t readAt(InputIO& source, uint64_t offset, uint8_t* destination, size_t count) {
    return seekTo(source, offset) ? readUpTo(source, destination, count) : 0;
}

}  // namespace korvo::formats
