// The layout of a TIFF directory (TIFF 6.0 section 2), which extra camera profiles and maker notes share.
#pragma once

#include <cstdint>

#include "dng/container/stream.h"
#include "dng/container/tiff_types.h"

namespace korvo::dng {

inline constexpr uint16_t kLittleEndianMark = 0x4949;  // "II"
inline constexpr uint16_t kBigEndianMark = 0x4D4D;     // "MM"
inline constexpr uint16_t kTiffMagic = 42;
inline constexpr uint16_t kCameraProfileMagic = 0x4352;

// Reads the two bytes at `offset` and, if they are a byte-order mark, gives the stream that order.
bool adoptByteOrderMark(KorvoDngStream& stream, uint64_t offset);

// Which directory an entry comes from. One that IFD0 points to goes by the number of the pointing tag.
enum class DirectoryCode : uint32_t {
    Ifd0 = 0,
    Private33424 = 33424,
    Exif = 34665,
    Gps = 34853,
    Interoperability = 40965,
    Private65024 = 65024,
    FirstSubIfd = 0x10000,
    FirstChainedIfd = 0x20000,

    // Maker notes.
    Canon = 0x30000,
    Casio = 0x30001,
    Epson = 0x30002,
    Fujifilm = 0x30003,
    Hasselblad = 0x30004,
    Kodak = 0x30005,
    Leica = 0x30007,
    Mamiya = 0x30008,
    Minolta = 0x30009,
    Nikon = 0x3000a,
    Olympus = 0x3000b,
    FirstOlympusSubDirectory = 0x3000c,
    Panasonic = 0x30012,
    Pentax = 0x30013,
    Ricoh = 0x30015,
    RicohCameraInfo = 0x30016,
    Halvern = 0x30017,
    Sony = 0x30018,

    // Remains of the camera's own raw file, kept in DNGPrivateData.
    Crw = 0x40000,
    Contax = 0x40001,
    Raf = 0x40003,
    Leaf = 0x40007,
    Mrw = 0x40008,
    PanasonicRaw = 0x40009,
};

// The code of a directory in a numbered series.
constexpr DirectoryCode operator+(DirectoryCode first, size_t index) {
    return static_cast<DirectoryCode>(static_cast<uint32_t>(first) + index);
}

constexpr bool isIfd0OrSubIfd(DirectoryCode code) {
    return code == DirectoryCode::Ifd0 ||
           (code >= DirectoryCode::FirstSubIfd && code < DirectoryCode::FirstChainedIfd);
}

struct TagEntry {
    DirectoryCode parentCode = DirectoryCode::Ifd0;
    uint32_t code = 0;
    uint32_t type = kTypeNone;
    uint32_t count = 0;
    uint64_t offset = 0;  // of the value, in the source

    uint64_t byteCount() const { return uint64_t{TagTypeSize(type)} * count; }
    // Whether the value is small enough to lie in the entry itself.
    bool isInline() const { return byteCount() <= sizeof(uint32_t); }
    // Some writers count more entries than they fill, and leave zeros for the rest.
    bool isPadding() const { return code == 0 && type == kTypeNone; }
};

// Reads the entries of the directory at `offset`, whose value offsets count from `base`. Every read seeks
// first, so the stream may be used in between.
class DirectoryReader {
public:
    static constexpr uint32_t kCountSize = 2;
    static constexpr uint32_t kEntrySize = 12;
    static constexpr uint32_t kLinkSize = 4;

    DirectoryReader(KorvoDngStream& stream, uint64_t offset, int64_t base, DirectoryCode code);

    uint32_t entryCount() const { return entryCount_; }
    // Bytes from the directory's start to the end of its last entry.
    uint32_t size() const { return kCountSize + kEntrySize * entryCount_; }

    // Leaves the stream at the entry's value.
    TagEntry entry(uint32_t index) const;
    // The offset of the next directory, which follows the last entry.
    uint32_t nextOffset() const;

private:
    KorvoDngStream& stream_;
    uint64_t offset_;
    int64_t base_;
    DirectoryCode code_;
    uint32_t entryCount_;
};

// Where `offset` leads when it counts from `base`. A negative sum wraps to a place that no source reaches.
constexpr uint64_t offsetFrom(int64_t base, uint64_t offset) { return static_cast<uint64_t>(base) + offset; }

}  // namespace korvo::dng
