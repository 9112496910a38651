/*
 * Reads a callback stream into one zeroed block, then points both the stream and its source at
 * that block. The switch comes after the read, which still needs the callbacks.
 */
#include "jpeg/decoder/header/whole_stream.h"

namespace korvo {

bool loadWholeStream(DecoderInfo& decoder) {
    StreamContext& stream = *decoder.stream;
    InputIO& io = *stream.io;
    if (io.type != KORVO_SOURCE_CALLBACKS) return true;
    auto block = Buffer<uint8_t>::zeroed(std::max(io.size, io.position));
    if (!block) return false;

    // Without rewinding, what has left the cursor's buffer is lost, and stays zero.
    Cursor cursor(stream);
    const int32_t offset = cursor.offset();
    if (io.rewind) {
        if (!cursor.seek(0)) return false;
    } else {
        stream.unread += std::exchange(stream.consumed, 0);
    }
    // Taken anew, since the step above may have moved the cursor back; bytes land at their true
    // offsets.
    const size_t start = std::max(cursor.offset(), 0);
    const auto size = static_cast<int32_t>(start + cursor.read(block.span().subspan(start)));

    io.type = KORVO_SOURCE_OWNED_MEMORY;
    io.source = stream.buffer = block.release();
    io.size = size;
    io.read = io.skip = io.rewind = nullptr;
    stream.totalSize = size;
    return cursor.seek(offset);
}

}  // namespace korvo
