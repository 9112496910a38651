// Reading a GIF through its state's input window.
#pragma once

#include <korvo/gif.h>

namespace korvo::formats::gif {

// Whether the window holds `count` unread bytes, after topping it up if need be.
inline bool ensure(GIFInputBuffer& input, int count) {
    return input.unread >= count ||
           DRAVI_CheckBuffer(count, input.source, input.buffer, &input.unread, &input.next) != 0;
}

// The next `count` bytes, which stay valid until the window is used again; null when the data end first.
inline const uint8_t* peek(GIFInputBuffer& input, int count) {
    return ensure(input, count) ? input.next : nullptr;
}

// Likewise, consuming them.
inline const uint8_t* take(GIFInputBuffer& input, int count) {
    const uint8_t* bytes = peek(input, count);
    if (bytes) {
        input.next += count;
        input.unread -= count;
    }
    return bytes;
}

// Consumes data sub-blocks up to and including the empty one that ends them.
bool skipSubBlocks(GIFInputBuffer& input);

}  // namespace korvo::formats::gif
