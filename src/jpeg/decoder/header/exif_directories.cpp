// From TIFF directories to the fields of ExifInfo and ExifGpsInfo.
#include <algorithm>

#include "foundation/log.h"
#include "foundation/owning.h"
#include "jpeg/decoder/header/exif_reader.h"

namespace korvo {
namespace {

using enum TiffType;

// Makes Entry::is accept every count, zero included.
constexpr uint32_t kAnyCount = 0;

// Tag, type and count are filled in even when the answer is false. On true, value is the number
// itself for a single 16-bit or 32-bit item, and otherwise the offset in the block where the data
// lies.
bool readField(const TiffView& tiff, uint32_t entry, ExifField& field) {
    constexpr char kOperation[] = "DRAVJ_ReadExifField";
    ByteReader reader = tiff.at(entry);
    field.tag = reader.u16();
    field.type = TiffType{reader.u16()};
    field.count = reader.u32();
    const uint32_t size = sizeOf(field.type);
    if (size == 0 || !tiff.holds(entry, TiffView::kEntrySize)) return false;
    // Worked out in 64 bits because the count comes from the file: 0x20000000 items of 8 bytes
    // make 2^32, which would be 0 in 32 bits and pass the bounds check below.
    const uint64_t length = uint64_t{field.count} * size;
    field.byteLength = static_cast<uint32_t>(length);

    // Two 16-bit values fit into the value field itself, so reading that field as an offset would
    // be wrong. Such an entry is refused.
    if (size == 2 && field.count == 2) return failAt(kOperation, 20494, false);
    if (field.count == 1 && (size == 2 || size == 4)) {
        field.value = size == 2 ? reader.u16() : reader.u32();
        return true;
    }
    // Up to four single bytes are stored in the entry itself, so value is made to point at them
    // there. For an entry at 100 that is 108, after the 2-byte tag, 2-byte type and 4-byte count.
    // Readers can then treat short and long byte data alike.
    field.value = size == 1 && length <= TiffView::kOffsetSize ? entry + TiffView::kValueField : reader.u32();
    if (tiff.holds(field.value, length)) return true;
    // Indexed by the logarithm of the item size: 1, 2, 4 and 8 bytes give 0, 1, 2 and 3.
    constexpr int kPointsBySize[] = {20478, 20505, 20530, 20548};
    KORVO_LOG_INFO(kTagJpeg, "[%s:%d, exifLength : %d, uValueOffset : %d, size : %d]", kOperation,
                   kPointsBySize[std::countr_zero(size)], static_cast<int>(tiff.block().size()), field.value,
                   field.byteLength);
    return false;
}

// A usable entry. Each take...() stores it when it has the given type and count, and is false only when
// memory runs out.
struct Entry : ExifField {
    const TiffView& tiff;

    bool is(TiffType wanted, uint32_t wantedCount) const {
        return type == wanted && (wantedCount == kAnyCount || count == wantedCount);
    }

    // Only for entries whose value is an offset, which holds for the one-byte types that takeBytes
    // and takeCopy are asked for. readField has checked that the range lies in the block.
    ByteSpan data() const { return tiff.block().subspan(value, byteLength); }

    bool takeNumber(uint32_t& target, TiffType wanted = Short, uint32_t wantedCount = 1) const {
        if (is(wanted, wantedCount)) target = value;
        return true;
    }

    template <class Fraction>
    bool takeRationals(Fraction* targets, uint32_t wantedCount = 1) const {
        // The target's type decides which TIFF type is wanted, so a signed field never takes an
        // unsigned entry or the reverse.
        if (!is(std::is_same_v<Fraction, ExifRational> ? Rational : SignedRational, wantedCount)) return true;
        ByteReader reader = tiff.at(value);
        // The test above has matched count with wantedCount, so the loop stays inside the targets.
        // That relies on callers passing a real count here, not kAnyCount.
        for (Fraction& target : std::span(targets, count)) {
            target.numerator = reader.u32();
            target.denominator = reader.u32();
        }
        return true;
    }

    // ASCII is terminated, even if the file's is not.
    bool takeBytes(void* target, TiffType wanted, uint32_t wantedCount) const {
        if (!is(wanted, wantedCount)) return true;
        // The target must have room for wantedCount bytes, so kAnyCount is not for this method.
        std::memcpy(target, data().data(), byteLength);
        // Replaces the last byte and adds none: a reference of count 2 keeps one letter and its
        // zero.
        if (wanted == Ascii) static_cast<char*>(target)[byteLength - 1] = '\0';
        return true;
    }

    // Into a new block, with a zero after it.
    template <class Character>
    bool takeCopy(Character*& target, TiffType wanted, uint32_t wantedCount) const {
        if (!is(wanted, wantedCount)) return true;
        // The sum is 64 bits wide, so that the extra byte cannot wrap the size to 0. That byte
        // also turns the four characters of the Exif version, which have no terminator in the
        // file, into a string.
        auto copy = Buffer<Character>::zeroed(uint64_t{byteLength} + 1);
        if (!copy) return false;
        std::ranges::copy(data(), copy.begin());
        // A tag may occur twice in one directory; the later copy replaces the earlier one, which
        // is freed. The field must therefore be null or own a heap block beforehand.
        std::free(std::exchange(target, copy.release()));
        return true;
    }
};

bool storeImageTag(const Entry& entry, ExifInfo& exif) {
    constexpr uint16_t kOrientation = 0x0112;
    if (entry.tag == kOrientation && entry.is(Short, 1)) {
        // The byte order is noted only together with an orientation, so without that tag both
        // fields keep what they held.
        exif.orientation = entry.value;
        exif.byteOrder = entry.tiff.littleEndian();
    }
    return true;
}

// The cases below are tag numbers of Exif 2.3, tables 7 and 15; the fields bear the tags' names.
bool storeExifTag(const Entry& entry, ExifInfo& exif) {
    constexpr uint32_t kDateTimeLength = 20;
    // The dimensions may be 16 or 32 bits wide. An entry of a third type is compared with Short,
    // does not match and is left out.
    const TiffType dimensionType = entry.type == Long ? Long : Short;
    switch (entry.tag) {
        case 0x829A: return entry.takeRationals(&exif.exposureTime);
        case 0x829D: return entry.takeRationals(&exif.fNumber);
        case 0x8827: return entry.takeNumber(exif.isoSpeedRatings, Short, kAnyCount);
        case 0x9000: return entry.takeCopy(exif.exifVersion, Undefined, 4);
        case 0x9003: return entry.takeCopy(exif.dateTimeOriginal, Ascii, kDateTimeLength);
        case 0x9004: return entry.takeCopy(exif.dateTimeDigitized, Ascii, kDateTimeLength);
        case 0x9201: return entry.takeRationals(&exif.shutterSpeedValue);
        case 0x9204: return entry.takeRationals(&exif.exposureBiasValue);
        case 0x9209: return entry.takeNumber(exif.flash);
        case 0x920A: return entry.takeRationals(&exif.focalLength);
        case 0xA001: return entry.takeNumber(exif.colorSpace);
        case 0xA002: return entry.takeNumber(exif.pixelXDimension, dimensionType);
        case 0xA003: return entry.takeNumber(exif.pixelYDimension, dimensionType);
        case 0xA402: return entry.takeNumber(exif.exposureMode);
        case 0xA403: return entry.takeNumber(exif.whiteBalance);
        case 0xA404: return entry.takeRationals(&exif.digitalZoomRatio);
        default: return true;
    }
}

bool storeGpsTag(const Entry& entry, ExifGpsInfo& gps) {
    switch (entry.tag) {
        case 0: return entry.takeBytes(gps.versionId, Byte, sizeof gps.versionId);
        case 1: return entry.takeBytes(gps.latitudeRef, Ascii, 2);
        // A coordinate is taken whole or not at all, as the entry's count must equal the size of
        // the array.
        case 2: return entry.takeRationals(gps.latitude, std::size(gps.latitude));
        case 3: return entry.takeBytes(gps.longitudeRef, Ascii, 2);
        case 4: return entry.takeRationals(gps.longitude, std::size(gps.longitude));
        case 5: return entry.takeBytes(&gps.altitudeRef, Byte, 1);
        case 6: return entry.takeRationals(&gps.altitude);
        case 7: return entry.takeRationals(gps.timeStamp, std::size(gps.timeStamp));
        case 18: return entry.takeCopy(gps.mapDatum, Ascii, kAnyCount);
        case 27: return entry.takeCopy(gps.processingMethod, Undefined, kAnyCount);
        case 29: return entry.takeBytes(gps.dateStamp, Ascii, sizeof gps.dateStamp);
        default: return true;
    }
}

// Answers the offset of the next directory, or 0.
template <class Record>
uint32_t readDirectory(const char* operation, const TiffView& tiff, uint32_t directory,
                       bool (*store)(const Entry&, Record&), Record& record) {
    if (!tiff.holds(directory, TiffView::kCountSize)) return failAt(operation, 19693, 0);
    // The whole table is checked before the loop, so a count that runs past the block costs every
    // entry and not just the last ones.
    if (!tiff.holdsEntries(directory)) return failAt(operation, 19706, 0);
    const uint32_t count = tiff.entryCount(directory);
    for (uint32_t index = 0; index < count; ++index) {
        Entry entry = {{}, tiff};
        // An entry that cannot be read is passed over and the next one tried. Only a failed store,
        // which means memory ran out, ends the directory.
        if (readField(tiff, TiffView::entryOffset(directory, index), entry) && !store(entry, record)) {
            return failAt(operation, __LINE__, 0);
        }
    }
    // The link stands where one more entry would begin. With a 2-byte count and 12-byte entries, a
    // directory at 8 with 3 entries has its link at 8 + 2 + 36 = 46. An answer of 0 can mean the
    // end of the chain or a failure, and callers cannot tell which.
    const uint32_t link = TiffView::entryOffset(directory, count);
    return tiff.holds(link, TiffView::kOffsetSize) ? tiff.at(link).u32() : failAt(operation, 19939, 0);
}

}  // namespace

int DRAVJ_ReadExifField(const uint8_t* block, uint32_t entry, uint32_t size, int littleEndian,
                        ExifField* field) {
    return readField(TiffView({block, size}, littleEndian), entry, *field);
}

uint32_t DRAVJ_Read0thIFDInfo(const uint8_t* block, uint32_t directory, uint32_t size, int littleEndian,
                              ExifInfo* exif) {
    return readDirectory(__func__, TiffView({block, size}, littleEndian), directory, storeImageTag, *exif);
}

uint32_t DRAVJ_ReadExifIFDInfo(const uint8_t* block, uint32_t directory, uint32_t size, int littleEndian,
                               ExifInfo* exif) {
    return readDirectory(__func__, TiffView({block, size}, littleEndian), directory, storeExifTag, *exif);
}

uint32_t DRAVJ_ReadGpsIFDInfo(const uint8_t* block, uint32_t directory, uint32_t size, int littleEndian,
                              ExifGpsInfo* gps) {
    return readDirectory(__func__, TiffView({block, size}, littleEndian), directory, storeGpsTag, *gps);
}

// Offsets count from the start of the block, which must be the TIFF header itself, without the
// EXIF identifier. The answer is 0 only for a bad header; from the first directory on it is 1,
// whatever is found.
int DRAVJ_ReadExifInfo(const uint8_t* block, uint32_t, uint32_t size, ExifInfo* exif) {
    if (size < TiffView::kHeaderSize) return failAt(__func__, 19454, 0);
    const auto tiff = TiffView::byOrderMark({block, size});
    if (!tiff) return failAt(__func__, 19466, 0);
    if (!tiff->hasMagic()) return failAt(__func__, 19480, 0);
    if (tiff->firstDirectory() >= size) return failAt(__func__, 19495, 0);

    exif->whiteBalance = KORVO_EXIF_NOT_GIVEN;  // the Exif directory is not read here
    // The thumbnail's directory is only checked, and its faults do not cost the orientation.
    const uint32_t second =
        DRAVJ_Read0thIFDInfo(block, tiff->firstDirectory(), size, tiff->littleEndian(), exif);
    // Reached both when the file has no second directory and when the first broke off. Either way
    // the fields stored so far stand.
    if (second == 0) return failAt(__func__, 19503, 1);
    if (second >= size) return failAt(__func__, 19508, 1);
    if (!tiff->holds(second, TiffView::kCountSize)) return failAt(__func__, 19514, 1);
    if (!tiff->holdsEntries(second)) return failAt(__func__, 19528, 1);
    for (uint32_t index = 0; index < tiff->entryCount(second); ++index) {
        ExifField field;
        // The answer is dropped: a bad entry is at most logged and does not change the result.
        readField(*tiff, TiffView::entryOffset(second, index), field);
    }
    exif->thumbnail = {};
    return 1;
}

}  // namespace korvo
