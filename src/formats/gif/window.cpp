/*
 * Keeps a sliding window over the input, and skips runs of sub-blocks through it.
 */
#include "formats/gif/window.h"

#include <cstring>

#include "formats/common/reading.h"

bool korvo::formats::gif::skipSubBlocks(GIFInputBuffer& input) {
    while (const uint8_t* size = take(input, 1)) {
        if (*size == 0) return true;
        // The size is copied before the call, which may move the window's bytes under the pointer.
        if (!take(input, *size)) break;
    }
    return false;
}

int DRAVI_CheckBuffer(int count, InputIO* source, uint8_t* buffer, int32_t* unread, uint8_t** next) {
    if (*unread >= count) return 1;
    // The old and new places may overlap, which memcpy does not allow.
    std::memmove(buffer, *next, *unread);
    *next = buffer;
    *unread += static_cast<int32_t>(
        korvo::formats::readUpTo(*source, buffer + *unread, KORVO_GIF_WINDOW_SIZE - *unread));
    return *unread >= count;
}
