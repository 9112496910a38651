// How a cancel call on another thread finds the decode behind a KvDecodeParam. One process-wide lock guards
// the block's activeHandle together with its imageType, which says what kind of record that is; a record
// cannot be withdrawn while a cancel holds the lock.
#pragma once

#include <korvo/constants.h>
#include <korvo/kv_param.h>

#include <mutex>

namespace korvo {

[[nodiscard]] std::unique_lock<std::mutex> lockActiveHandles();

// The DNG paths give the type KORVO_IMAGE_UNKNOWN.
void publishHandle(KvDecodeParam& param, ImageTypeCode type, void* handle);

// Also withdraws a handle of another type, which would be misread.
void publishImageType(KvDecodeParam& param, ImageTypeCode type);

// Publishes the record of a whole-image decode for as long as it lives.
class ActiveDecode {
public:
    ActiveDecode(KvDecodeParam& param, ImageTypeCode type, void* handle);
    ActiveDecode(const ActiveDecode&) = delete;
    ActiveDecode& operator=(const ActiveDecode&) = delete;
    ~ActiveDecode();

    // False for the decoder that a region instance left in the block. Needs the lock.
    static bool isRunning(const void* handle);

private:
    static inline ActiveDecode* first_ = nullptr;

    KvDecodeParam& param_;
    const void* handle_;
    ActiveDecode* next_;
};

}  // namespace korvo
