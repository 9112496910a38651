/*
 * Steps through a TIFF directory by seeking before each read: a 2-byte count, 12-byte entries,
 * then a 4-byte link.
 */
#include "dng/container/directory.h"

namespace korvo::dng {

bool adoptByteOrderMark(KorvoDngStream& stream, uint64_t offset) {
    stream.mPosition = offset;
    // Both bytes of a mark are equal, so it reads the same in either order.
    const uint16_t mark = stream.get_UINT16();
    if (mark != kLittleEndianMark && mark != kBigEndianMark) return false;
    stream.mBigEndian = mark == kBigEndianMark;
    return true;
}

DirectoryReader::DirectoryReader(KorvoDngStream& stream, uint64_t offset, int64_t base, DirectoryCode code)
    : stream_(stream), offset_(offset), base_(base), code_(code) {
    stream.mPosition = offset;
    entryCount_ = stream.get_UINT16();
}

TagEntry DirectoryReader::entry(uint32_t index) const {
    stream_.mPosition = offset_ + kCountSize + uint64_t{kEntrySize} * index;
    TagEntry entry = {.parentCode = code_};
    entry.code = stream_.get_UINT16();
    entry.type = stream_.get_UINT16();
    if (entry.isPadding()) return entry;
    entry.count = stream_.get_UINT32();
    // Four one-byte values fit in the entry, and the stream already stands at them. Three 2-byte
    // values do not, so an offset is followed.
    if (!entry.isInline()) stream_.mPosition = offsetFrom(base_, stream_.get_UINT32());
    entry.offset = stream_.mPosition;
    return entry;
}

uint32_t DirectoryReader::nextOffset() const {
    stream_.mPosition = offset_ + size();
    return stream_.get_UINT32();
}

}  // namespace korvo::dng
