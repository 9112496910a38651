/*
 * Builds the APP1 segment for an encoder's EXIF record as a little-endian TIFF structure. The
 * describe functions run twice over the record: first into meters, whose sizes give the offsets,
 * then into writers, which store the fields there. fitIntoSegment() does the measuring and decides
 * whether the thumbnail stays; the size query and the marker writer both go through it, so they
 * agree on what is kept. __rav_CreateExif() skips that decision and writes into the caller's
 * memory.
 */
#include "jpeg/encoder/exif_writer.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <string_view>

#include "foundation/jpeg_markers.h"
#include "jpeg/encoder/encoder.h"
#include "jpeg/encoder/tiff_directory.h"

namespace korvo::encoder {
namespace {

enum Tag : uint16_t {
    kGpsLatitudeRef = 0x0001,
    kGpsLatitude = 0x0002,
    kGpsLongitudeRef = 0x0003,
    kGpsLongitude = 0x0004,
    kGpsAltitudeRef = 0x0005,
    kGpsAltitude = 0x0006,
    kGpsTimeStamp = 0x0007,
    kGpsProcessingMethod = 0x001B,
    kImageWidth = 0x0100,
    kImageLength = 0x0101,
    kCompression = 0x0103,
    kMake = 0x010F,
    kModel = 0x0110,
    kOrientation = 0x0112,
    kXResolution = 0x011A,
    kYResolution = 0x011B,
    kResolutionUnit = 0x0128,
    kDateTime = 0x0132,
    kThumbnailOffset = 0x0201,
    kThumbnailLength = 0x0202,
    kYCbCrPositioning = 0x0213,
    kExposureTime = 0x829A,
    kFNumber = 0x829D,
    kExifDirectory = 0x8769,
    kGpsDirectory = 0x8825,
    kIsoSpeedRatings = 0x8827,
    kFlash = 0x9209,
    kFocalLength = 0x920A,
    kWhiteBalance = 0xA403,
};

constexpr uint8_t kIdentifier[] = {'E', 'x', 'i', 'f', 0, 0};
// II means little-endian, 42 is TIFF's fixed number, and the last four bytes put the first
// directory at offset 8, right after this header.
constexpr uint8_t kTiffHeader[] = {'I', 'I', 42, 0, 8, 0, 0, 0};
constexpr uint16_t kMarker = marker::withPrefix(marker::kApp1);
constexpr uint64_t kMarkerSize = sizeof kMarker;
// The length field counts itself and the identifier but not the marker: 2 + 6 = 8 bytes, which
// leaves 65,527 for the TIFF structure and thumbnail.
constexpr uint64_t kSegmentOverhead = sizeof(uint16_t) + sizeof kIdentifier;
constexpr uint64_t kMaxSegmentLength = 0xFFFF;

void shortIfSet(auto& directory, Tag tag, uint32_t value) {
    if (value != 0) directory.shortValue(tag, value);
}

// One non-zero number is enough to write the whole group: a time of 0/1, 0/1, 0/1 is midnight and
// is kept, while three values of 0/0 count as not given.
void rationalsIfSet(auto& directory, Tag tag, std::span<const ExifRational> values) {
    const auto isSet = [](ExifRational value) { return value.numerator != 0 || value.denominator != 0; };
    if (std::ranges::any_of(values, isSet)) directory.rationals(tag, values);
}

void rationalIfSet(auto& directory, Tag tag, const ExifRational& value) {
    rationalsIfSet(directory, tag, {&value, 1});
}

// The field need not be terminated.
void hemisphereIfSet(auto& directory, Tag tag, const char (&field)[4], std::string_view letters) {
    // Three characters are taken and a terminator added. An empty field is skipped, since
    // `letters` does not include its own terminator.
    const char text[] = {field[0], field[1], field[2], 0};
    if (letters.find(field[0]) != std::string_view::npos) directory.ascii(tag, text);
}

// The directories of a record, measured and placed one after another.
class TiffStructure {
public:
    // The clock is read first because the date's text is measured too. During this pass size_ and
    // the offsets of later directories are still 0, so the room a field takes must not depend on
    // its value.
    TiffStructure(const ExifInfo& exif, bool withThumbnail) : exif_(exif), withThumbnail_(withThumbnail) {
        if (exif.dateTimeOriginal) readClock();
        uint64_t offset = sizeof kTiffHeader;
        for (int i = 0; i < kDirectoryCount; ++i) {
            offsets_[i] = offset;
            describe(i, meters_[i]);
            // An absent directory takes no room and shares its offset with the next one, but no
            // field or link then refers to it.
            if (isPresent(i)) offset += meters_[i].size();
        }
        size_ = offset;
    }

    uint64_t size() const { return size_; }

    std::span<const uint8_t> thumbnail() const {
        return {exif_.thumbnail.data, withThumbnail_ ? exif_.thumbnail.length : 0};
    }

    uint64_t segmentLength() const { return kSegmentOverhead + size_ + thumbnail().size(); }

    void write(uint8_t* tiff) const {
        std::ranges::copy(kTiffHeader, tiff);
        for (int i = 0; i < kDirectoryCount; ++i) {
            if (!isPresent(i)) continue;
            // Only the main directory links on, to the thumbnail's; 0 ends the chain. The EXIF and
            // GPS directories are reached through fields of the main one.
            DirectoryWriter writer(tiff, offsets_[i], meters_[i],
                                   i == kImage && withThumbnail_ ? offsets_[kThumbnail] : 0);
            describe(i, writer);
        }
    }

private:
    enum { kImage, kExif, kGps, kThumbnail, kDirectoryCount };

    // dateTimeOriginal only switches the date on; the text is the current local time, whose 19
    // characters and terminator fill the buffer exactly.
    void readClock() {
        const time_t now = std::time(nullptr);
        tm local{};
        if (!localtime_r(&now, &local) ||
            std::strftime(dateTime_, sizeof dateTime_, "%Y:%m:%d %H:%M:%S", &local) == 0) {
            // A failed strftime() leaves the buffer undefined; an empty text makes describeImage()
            // omit the field.
            dateTime_[0] = 0;
        }
    }

    bool isPresent(int directory) const {
        return (directory != kGps || exif_.gps) && (directory != kThumbnail || withThumbnail_);
    }

    // Serves both the meter and the writer, so measured and written fields cannot drift apart. The
    // functions it calls give their fields in ascending tag order, as TIFF requires, and a new
    // field must keep to that.
    void describe(int which, auto& directory) const {
        if (!isPresent(which)) return;
        switch (which) {
            case kImage: return describeImage(directory);
            case kExif: return describeExif(directory);
            case kGps: return describeGps(directory, *exif_.gps);
            default: return describeThumbnail(directory, exif_.thumbnail);
        }
    }

    void describeImage(auto& directory) const {
        if (exif_.make) directory.ascii(kMake, exif_.make);
        if (exif_.model) directory.ascii(kModel, exif_.model);
        shortIfSet(directory, kOrientation, exif_.orientation);
        rationalIfSet(directory, kXResolution, exif_.xResolution);
        rationalIfSet(directory, kYResolution, exif_.yResolution);
        shortIfSet(directory, kResolutionUnit, exif_.resolutionUnit);
        if (dateTime_[0] != 0) directory.ascii(kDateTime, dateTime_);
        shortIfSet(directory, kYCbCrPositioning, exif_.yCbCrPositioning);
        directory.longValue(kExifDirectory, offsets_[kExif]);
        if (exif_.gps) directory.longValue(kGpsDirectory, offsets_[kGps]);
    }

    void describeExif(auto& directory) const {
        rationalIfSet(directory, kExposureTime, exif_.exposureTime);
        rationalIfSet(directory, kFNumber, exif_.fNumber);
        shortIfSet(directory, kIsoSpeedRatings, exif_.isoSpeedRatings);
        shortIfSet(directory, kFlash, exif_.flash);
        rationalIfSet(directory, kFocalLength, exif_.focalLength);
        // 0 is a real setting here (automatic), so absence needs a value of its own.
        if (exif_.whiteBalance != KORVO_EXIF_NOT_GIVEN)
            directory.shortValue(kWhiteBalance, exif_.whiteBalance);
    }

    static void describeGps(auto& directory, const ExifGpsInfo& gps) {
        hemisphereIfSet(directory, kGpsLatitudeRef, gps.latitudeRef, "NS");
        rationalsIfSet(directory, kGpsLatitude, gps.latitude);
        hemisphereIfSet(directory, kGpsLongitudeRef, gps.longitudeRef, "EW");
        rationalsIfSet(directory, kGpsLongitude, gps.longitude);
        // 0 means above sea level and 1 below, so 0 is written and a larger value counts as not
        // given.
        if (gps.altitudeRef <= 1) directory.byte(kGpsAltitudeRef, gps.altitudeRef);
        rationalIfSet(directory, kGpsAltitude, gps.altitude);
        rationalsIfSet(directory, kGpsTimeStamp, gps.timeStamp);
        if (gps.processingMethod) directory.undefined(kGpsProcessingMethod, gps.processingMethod);
    }

    void describeThumbnail(auto& directory, const ExifThumbnail& thumbnail) const {
        shortIfSet(directory, kImageWidth, thumbnail.width);
        shortIfSet(directory, kImageLength, thumbnail.height);
        shortIfSet(directory, kCompression, thumbnail.compression);
        rationalIfSet(directory, kXResolution, thumbnail.xResolution);
        rationalIfSet(directory, kYResolution, thumbnail.yResolution);
        // The thumbnail's bytes follow the last directory, so their offset is size_, which is
        // final only in the writing pass.
        directory.longValue(kThumbnailOffset, size_);
        if (thumbnail.length != 0) directory.longValue(kThumbnailLength, thumbnail.length);
    }

    // Held by reference: the record must outlive this object and stay unchanged between measuring
    // and writing.
    const ExifInfo& exif_;
    bool withThumbnail_;
    char dateTime_[sizeof "YYYY:MM:DD hh:mm:ss"]{};
    DirectoryMeter meters_[kDirectoryCount];
    uint64_t offsets_[kDirectoryCount]{};
    uint64_t size_ = 0;
};

std::optional<TiffStructure> fitIntoSegment(const ExifInfo& exif) {
    const ExifThumbnail& thumbnail = exif.thumbnail;
    // A thumbnail with a length but no data is dropped; one of length 0 keeps its directory,
    // without a length field.
    const bool hasThumbnail = thumbnail.present && (thumbnail.data || thumbnail.length == 0);
    for (const bool withThumbnail : {hasThumbnail, false}) {
        const TiffStructure structure(exif, withThumbnail);
        if (structure.segmentLength() <= kMaxSegmentLength) return structure;
    }
    return {};
}

}  // namespace

size_t exifSegmentSize(const ExifInfo* exif) {
    if (!exif) return 0;
    const auto structure = fitIntoSegment(*exif);
    return structure ? kMarkerSize + structure->segmentLength() : 0;
}

}  // namespace korvo::encoder

using namespace korvo;
using namespace korvo::encoder;

void __rav_jpeg_enc_write_app1_marker(JEInfo* encoder) {
    if (!encoder->exif) return;
    const auto structure = fitIntoSegment(*encoder->exif);
    if (!structure) {
        encoder->fail(KORVO_ENCODE_OUT_OF_MEMORY);
        return;
    }
    JEDest& dest = encoder->stream.dest;
    // The cast loses nothing, as fitIntoSegment() capped the length at 65,535. A failed write is
    // not recorded here because the destination keeps its own error, which failure() reads.
    if (!dest.writeWord(kMarker) || !dest.writeWord(static_cast<uint16_t>(structure->segmentLength())) ||
        !dest.write(kIdentifier) || !dest.reserve(structure->size())) {
        return;
    }
    structure->write(dest.cursor());
    dest.advanceTo(dest.cursor() + structure->size());
    dest.write(structure->thumbnail());
}

// `exif` must not be null, and no length limit applies. The returned size is also the offset
// recorded for the thumbnail, so its bytes belong right after the structure.
uint32_t __rav_CreateExif(uint8_t* tiff, const ExifInfo* exif) {
    const TiffStructure structure(*exif, exif->thumbnail.present != 0);
    structure.write(tiff);
    return structure.size();
}
