// Finding a JPEG's EXIF segment, and the life of the record that is read from it.
#include "foundation/dec_info.h"
#include "foundation/jpeg_markers.h"
#include "foundation/log.h"
#include "jpeg/decoder/header/exif_reader.h"
#include "jpeg/decoder/header/segment_body.h"

using namespace korvo;

namespace {

using ExifPtr = Owned<ExifInfo, DRAVJ_DestroyExifInfo>;

// The length field is counted in because a JPEG segment's length includes its own two bytes, which
// lets this be compared with that length directly.
constexpr int kExifPrefixSize = kLengthFieldSize + kExifSignature.size();

// The walk to the EXIF segment, which two operations log under their own names.
class ExifSearch {
public:
    ExifSearch(const char* operation, const char* diffSeparator, StreamContext& stream)
        : operation_(operation), diffSeparator_(diffSeparator), stream_(stream), cursor_(stream) {}

    // The walk goes on through scans, so a file without EXIF is read to its end.
    bool read(ExifInfo& exif) {
        // The stream must stand at the start of the JPEG. From there the walk goes from marker to
        // marker and ends at the first EXIF segment, whether or not that can be read.
        if (!passStartOfImage()) return false;
        while (findPrefix(cursor_)) {
            const auto code = readMarkerCode(cursor_);
            if (!code) return failAt(operation_, 18506, false);
            if (code != marker::kApp1) {
                if (!passSegment(*code)) return false;
                continue;
            }
            const auto length = checkApp1();
            // An APP1 segment that fails a check ends the walk; it is not passed over.
            if (!length) return false;
            if (startsWith(cursor_.buffered().subspan(kLengthFieldSize), kExifSignature)) {
                return readBlock(*length, exif);
            }
            // An APP1 segment with another identifier. Its length field is still unread, so the
            // full length is skipped: 16 bytes for a length of 16, where passSegment, having taken
            // the field, skips 14.
            if (!cursor_.skip(*length)) return false;
        }
        return failAt(operation_, 18496, false);
    }

private:
    bool refuseLength(int point, int length) const {
        KORVO_LOG_INFO(kTagJpeg, "[%s:%d, length : %d]", operation_, point, length);
        return false;
    }

    bool passStartOfImage() {
        const uint8_t* bytes = cursor_.take(2);
        if (!bytes) return failAt(operation_, 18459, false);
        if (bytes[0] == marker::kPrefix && bytes[1] == marker::kSoi) return true;
        KORVO_LOG_INFO(kTagJpeg, "[%s:%d, [0] : %d, [1] : %d]", operation_, 18465, bytes[0], bytes[1]);
        return false;
    }

    bool passSegment(uint8_t code) {
        const bool ofImage = code == marker::kSof0 || code == marker::kSof2 || code == marker::kDht ||
                             code == marker::kSos || code == marker::kDqt || code == marker::kDri;
        // Any other code is taken to have no length field, and the search resumes right behind it.
        if (!ofImage && !marker::isSkipped(code)) return true;
        const auto length = cursor_.be16();
        if (!length) return failAt(operation_, ofImage ? 18523 : 18705, false);
        if (*length < kLengthFieldSize) return refuseLength(ofImage ? 18532 : 18715, *length);
        // For a scan this passes the header only; the coded data after it is searched for the next
        // marker like anything else.
        return cursor_.skip(*length - kLengthFieldSize);
    }

    // The segment's length, if it is sound. Its length field and identifier are left buffered.
    std::optional<int> checkApp1() {
        // Peeked and not taken, so that read() can still compare the identifier and skip the
        // segment whole.
        const uint8_t* bytes = cursor_.peek(kExifPrefixSize);
        if (!bytes) return failAt(operation_, 18545, std::nullopt);
        const int length = loadBe16(bytes);
        const auto left = static_cast<int>(bytesLeftInSource(stream_));
        if (length < kLengthFieldSize) {
            refuseLength(18553, length);
        } else if (length > left) {  // a segment may end where the data does
            KORVO_LOG_INFO(kTagJpeg, "[%s:%d, length : %d,%s diff : %d]", operation_, 18561, length,
                           diffSeparator_, left - kLengthFieldSize);
        } else if (length < kExifPrefixSize) {
            refuseLength(18567, length);
        } else {
            return length;
        }
        return {};
    }

    bool readBlock(int length, ExifInfo& exif) {
        // The TIFF block begins right after the identifier, and its offsets count from there.
        // checkApp1 has made sure that the length covers the prefix, so the size below is not
        // negative; a length equal to the prefix gives an empty body, which is refused.
        cursor_.consume(kExifPrefixSize);
        const SegmentBody body(stream_, length - kExifPrefixSize);
        if (!body) return refuseLength(18597, length);
        if (body.bytes().empty()) return refuseLength(18628, length);
        return DRAVJ_ReadExifInfo(body.bytes().data(), 0, static_cast<uint32_t>(body.bytes().size()), &exif);
    }

    const char* operation_;
    const char* diffSeparator_;
    StreamContext& stream_;
    Cursor cursor_;
};

}  // namespace

int korvo::DRAVJ_GetExifInfo(StreamContext* stream, ExifInfo* exif) {
    return ExifSearch(__func__, "", *stream).read(*exif);
}

int korvo::DRAVJ_GetTiffInfo(StreamContext* stream, ExifInfo* exif) {
    return ExifSearch(__func__, ".", *stream).read(*exif);
}

ExifInfo* DRAVJ_CreatExifInfo(DecInfo* info) {
    const DecInfoInUse use(info);
    if (!use || !info->source) return failAt(__func__, 4853, nullptr);
    // Handed over to ExifPtr, so that each failure below releases the record through
    // DRAVJ_DestroyExifInfo, with the strings it may own by then.
    ExifPtr exif(allocateRecord<ExifInfo>().release());
    if (!exif) return failAt(__func__, 4860, nullptr);
    Pass pass(*info->source);
    if (!pass) return failAt(__func__, 4883, nullptr);
    // The JPEG need not begin at the start of its source, and the search expects the
    // start-of-image marker first.
    if (!pass.cursor().seek(info->jpegOffset)) return failAt(__func__, 4894, nullptr);
    if (!DRAVJ_GetExifInfo(&pass.stream(), exif.get())) return failAt(__func__, 4905, nullptr);
    return exif.release();
}

// The buffer begins with the APP1 marker itself, with no start-of-image marker before it.
ExifInfo* DRAVJ_CreatExifInfoUseExifBuffer(const uint8_t* segment, int32_t size) {
    if (!segment || size < 0) return nullptr;
    ByteReader reader({segment, static_cast<size_t>(size)});
    if (reader.u8() != marker::kPrefix || reader.u8() != marker::kApp1) return nullptr;
    // A length below 2 would give a negative size. It is raised to 0, and the empty body then
    // fails the identifier test. A length of 34 gives a body of 32 bytes, identifier included.
    const ByteSpan body = reader.bytes(std::max(reader.u16() - kLengthFieldSize, 0));
    if (!startsWith(body, kExifSignature)) return nullptr;

    ExifPtr exif(allocateRecord<ExifInfo>().release());
    if (!exif) return failAt(__func__, 4946, nullptr);
    const ByteSpan block = body.subspan(kExifSignature.size());
    return DRAVJ_ReadExifInfo(block.data(), 0, static_cast<uint32_t>(block.size()), exif.get())
               ? exif.release()
               : nullptr;
}

// Takes records in any state of filling, since freeing a null pointer does nothing. Its fields
// must be null or own heap blocks.
int DRAVJ_DestroyExifInfo(ExifInfo* exif) {
    if (!exif) return failAt(__func__, 4967, 0);
    // These two hang from the GPS record, so they have to go before the loop below frees it.
    if (exif->gps) {
        std::free(exif->gps->mapDatum);
        std::free(exif->gps->processingMethod);
    }
    // The list copies the pointers before the first one is freed, so the record itself can be in
    // it.
    for (void* block :
         std::initializer_list<void*>{exif->make, exif->model, exif->exifVersion, exif->dateTimeOriginal,
                                      exif->dateTimeDigitized, exif->gps, exif}) {
        std::free(block);
    }
    return 1;
}
