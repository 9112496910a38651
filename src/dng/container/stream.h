// The bounds-checked reader through which all DNG code takes bytes from a memory buffer or a file.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dng/base/rational.h"

namespace korvo::dng {

// How much a stream may still read.
struct ReadAllowance {
    uint64_t reads = UINT64_MAX;
    uint64_t bytes = UINT64_MAX;
};

// A read past the end of the source raises the bad-format error and leaves the position where it was.
// A copy shares the source but has its own position and byte order. A stream and its copies belong to one
// thread.
class KorvoDngStream {
public:
    // The buffer stays the caller's and must outlive the stream.
    KorvoDngStream(const char* buffer, uint32_t length);
    explicit KorvoDngStream(const std::string& path);
    // Takes over a stream of openKeptFile or reopenKeptFile; null is the error of a file that cannot be
    // opened.
    explicit KorvoDngStream(std::FILE* file);

    // The file read, which keeps the version that it was opened at; null for memory.
    std::FILE* file() const { return mFile.get(); }

    // Seeking is a plain assignment; a position outside the source fails at the next read.
    uint64_t mPosition = 0;
    bool mBigEndian = false;

    // At most INT32_MAX.
    uint32_t length() const { return mSourceLength; }
    uint32_t getPosition() const { return static_cast<uint32_t>(mPosition); }
    uint64_t getPositionInOriginalFile() const { return mPosition; }

    void setLittleEndian() { mBigEndian = false; }
    void setBigEndian() { mBigEndian = true; }
    bool isLittleEndian() const { return !mBigEndian; }

    bool contains(uint64_t offset, uint64_t size) const {
        return size <= length() && offset <= length() - size;
    }

    // Fails as a read of `size` bytes would. Call it before allocating or looping by a count from the file.
    void requireAvailable(uint64_t size) const {
        if (!contains(mPosition, size)) failPastEnd(size);
        if (mAllowance.reads == 0 || size > mAllowance.bytes) failOverAllowance();
    }

    // Ends a walk that a file sends over the same bytes again and again.
    void limitReads(const ReadAllowance& allowance) { mAllowance = allowance; }

    // Copies bytes as they are stored.
    void GET(void* destination, uint32_t size) {
        requireAvailable(size);
        GetData(destination, size);
        --mAllowance.reads;
        mAllowance.bytes -= size;
        mPosition += size;
    }
    std::vector<uint8_t> getBlock(uint64_t offset, uint32_t size);

    // Numbers in the stream's byte order.
    uint8_t get_UINT8() { return getUnsigned<uint8_t>(); }
    uint16_t get_UINT16() { return getUnsigned<uint16_t>(); }
    uint32_t get_UINT32() { return getUnsigned<uint32_t>(); }
    float get_FLOAT();
    double get_DOUBLE();

    // One value of a numeric TIFF field type, rounded and saturated. Other types read nothing and give 0.
    uint32_t getTagValue_UINT32(uint32_t type);
    int32_t getTagValue_INT32(uint32_t type);
    double getTagValue_DOUBLE(uint32_t type);
    KorvoDngUrational getTagValue_urational(uint32_t type);
    KorvoDngSrational getTagValue_srational(uint32_t type);

private:
    static constexpr uint32_t kWindowSize = 4096;

    template <typename Unsigned>
    Unsigned getUnsigned() {
        uint8_t bytes[sizeof(Unsigned)];
        GET(bytes, sizeof bytes);
        Unsigned value = 0;
        for (size_t i = 0; i < sizeof bytes; ++i) {
            value = static_cast<Unsigned>(value << 8 | bytes[mBigEndian ? i : sizeof bytes - 1 - i]);
        }
        return value;
    }

    template <typename Integer>
    Rational<Integer> getRational() {
        const auto numerator = static_cast<Integer>(get_UINT32());
        return {numerator, static_cast<Integer>(get_UINT32())};
    }

    // Copies bytes that are known to lie inside the source, without moving the position.
    void GetData(void* destination, uint32_t size) {
        if (size == 0) return;
        if (mFile) {
            getFileData(destination, size);
        } else {
            std::memcpy(destination, mBuffer + mPosition, size);
        }
    }
    void getFileData(void* destination, uint32_t size);
    void readFile(void* destination, uint32_t size);

    [[noreturn]] void failPastEnd(uint64_t size) const;
    [[noreturn]] static void failOverAllowance();

    const char* mBuffer = nullptr;
    std::shared_ptr<std::FILE> mFile;
    uint32_t mSourceLength = 0;
    ReadAllowance mAllowance;

    // The part of a file that small reads are served from.
    std::array<uint8_t, kWindowSize> mWindow{};
    uint32_t mWindowStart = 0;
    uint32_t mWindowEnd = 0;
};

// Gives a stream another byte order until the end of the scope.
class ScopedByteOrder {
public:
    ScopedByteOrder(KorvoDngStream& stream, bool bigEndian)
        : stream_(stream), wasBigEndian_(stream.mBigEndian) {
        stream.mBigEndian = bigEndian;
    }
    ~ScopedByteOrder() { stream_.mBigEndian = wasBigEndian_; }

    ScopedByteOrder(const ScopedByteOrder&) = delete;
    ScopedByteOrder& operator=(const ScopedByteOrder&) = delete;

private:
    KorvoDngStream& stream_;
    bool wasBigEndian_;
};

}  // namespace korvo::dng
