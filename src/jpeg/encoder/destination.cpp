/*
 * Gathers coded bytes in one block. A file or callback destination delivers the block and reuses
 * it when room runs out, while a memory destination keeps the whole stream and grows. Failures are
 * kept in error_, after which makeRoom and finish refuse to go on. finish has to come last, as it
 * delivers what is still staged.
 */
#include "jpeg/encoder/destination.h"

#include <korvo/os.h>

#include <algorithm>
#include <climits>

namespace korvo::encoder {
namespace {

// Several times the room that the largest MCU may need, so that deliveries are not tiny.
constexpr size_t kStagingSize = 32 * 1024;
constexpr size_t kMaxCallbackPiece = 4096;
constexpr size_t kMaxStreamSize = INT_MAX;

}  // namespace

JEDest::~JEDest() {
    if (ownsBuffer_) ZIRUDEROR_OsFree(buffer_);
}

bool JEDest::open(const EncDestRequest& request) {
    kind_ = request.kind;
    if (kind_ != KORVO_DEST_MEMORY) {
        file_ = request.file;
        return openOwnMemory(kStagingSize);
    }
    if (request.capacity < 0) return fail(KORVO_ENCODE_NEGATIVE_CAPACITY);
    buffer_ = request.buffer;
    // A capacity without a buffer counts as 0, so the first bytes make resize allocate one.
    capacity_ = buffer_ ? static_cast<size_t>(request.capacity) : 0;
    return true;
}

bool JEDest::openOwnMemory(size_t capacity) {
    ownsBuffer_ = true;
    return resize(capacity);
}

void JEDest::setCallback(EncWriteFunc callback, void* context) {
    callback_ = callback;
    context_ = context;
}

bool JEDest::write(std::span<const uint8_t> bytes) {
    if (!reserve(bytes.size())) return false;
    advanceTo(std::copy(bytes.begin(), bytes.end(), cursor()));
    return true;
}

bool JEDest::writeWord(uint16_t value) {
    const uint8_t bytes[] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return write(bytes);
}

bool JEDest::finish() {
    if (error_ != 0) return false;
    if (kind_ == KORVO_DEST_MEMORY) return true;
    if (!deliver()) return false;
    // Flushing here brings out a write error that the C library's buffering would otherwise hide
    // until after success was reported.
    return kind_ != KORVO_DEST_FILE || std::fflush(file_) == 0 || fail(KORVO_ENCODE_FILE_ERROR);
}

bool JEDest::makeRoom(size_t count) {
    if (error_ != 0) return false;
    if (kind_ != KORVO_DEST_MEMORY && !deliver()) return false;
    if (count <= room()) return true;
    if (count > kMaxStreamSize - position_) return fail(KORVO_ENCODE_OUT_OF_MEMORY);
    // Doubles the block, or takes what is needed if that is more: with 1000 bytes, 900 of them
    // used, 200 more give 2000 and 3000 more give 3900. The check above keeps the lower bound of
    // the clamp from passing the upper one.
    return resize(std::clamp(2 * capacity_, position_ + count, kMaxStreamSize));
}

bool JEDest::resize(size_t capacity) {
    void* block = ZIRUDEROR_OsRealloc(buffer_, capacity);
    // buffer_ is replaced only on success, so a failure leaves the old pointer and capacity in
    // place.
    if (!block) return fail(KORVO_ENCODE_OUT_OF_MEMORY);
    buffer_ = static_cast<uint8_t*>(block);
    capacity_ = capacity;
    return true;
}

bool JEDest::deliver() {
    // Keeps the total within INT_MAX. Subtracting avoids a sum that could overflow.
    if (position_ > kMaxStreamSize - delivered_) return fail(KORVO_ENCODE_OUT_OF_MEMORY);
    if (kind_ == KORVO_DEST_CALLBACK && callback_) {
        // 10000 bytes go out as 4096, 4096 and 1808.
        for (size_t done = 0; done < position_; done += kMaxCallbackPiece) {
            callback_(context_, buffer_ + done,
                      static_cast<int>(std::min(position_ - done, kMaxCallbackPiece)));
        }
    } else if (kind_ != KORVO_DEST_FILE || !writeAll(file_, buffered())) {
        // A callback destination with no callback set ends up here too.
        return fail(KORVO_ENCODE_FILE_ERROR);
    }
    delivered_ += position_;
    position_ = 0;
    return true;
}

bool JEDest::fail(int error) {
    error_ = error;
    return false;
}

bool writeAll(FILE* file, std::span<const uint8_t> bytes) {
    return bytes.empty() || ZIRUDEROR_OsFwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

}  // namespace korvo::encoder

void* rav_jpeg_enc_realloc(void* block, uint32_t oldSize, uint32_t extra) {
    if (!block) return nullptr;
    const bool fits = extra <= UINT32_MAX - oldSize;
    // At least one byte is requested, because a realloc to size 0 may free the block and return
    // null, and the next line would then free it twice.
    void* larger = fits ? ZIRUDEROR_OsRealloc(block, std::max(oldSize + extra, 1U)) : nullptr;
    // Unlike plain realloc, failure frees the old block, so the caller must drop its pointer
    // either way.
    if (!larger) ZIRUDEROR_OsFree(block);
    return larger;
}
