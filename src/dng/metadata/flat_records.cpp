/*
 * Turns metadata objects into records of plain arrays and numbers that can cross a C boundary.
 * convertExifClass2Struct and convertMetadataClass2Struct walk the fields, and the overloaded
 * flatten picks the conversion for each field's type, with text cut to the fixed array by
 * copyText. Two blocks of variable length are the exception: copyBlock puts them on the malloc
 * heap, and they belong to the record until freeCPKorvoDngMetadata releases them. The record must
 * therefore start out zeroed, because an empty block writes neither its pointer nor its size.
 */
#include "dng/metadata/flat_records.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dng/base/error.h"

namespace korvo::dng {
namespace {

// One overload for each kind of EXIF field.
void flatten(CPKorvoDngText& flat, const std::string& text) { copyText(flat, text); }
void flatten(CPKorvoDngText& flat, const KorvoDngUrational& value) {
    convertUrationalClass2Char(flat, &value);
}
void flatten(CPKorvoDngText& flat, const KorvoDngSrational& value) {
    convertSrationalClass2Char(flat, &value);
}
void flatten(CPKorvoDngText& flat, const KorvoDngDateTimeInfo& info) {
    convertDateTimeInfoClass2Char(flat, &info);
}
void flatten(CPKorvoDngText& flat, const KorvoDngDateTimeStorageInfo& storage) {
    convertDateTimeStroageInfoClass2Char(flat, &storage);
}
// Values above INT32_MAX turn negative, so kNotGiven (4294967295) reaches callers as -1.
void flatten(CPKorvoDngNumber& flat, uint32_t number) { flat = static_cast<int32_t>(number); }
void flatten(CPKorvoDngFlag& flat, bool flag) { flat = flag; }
void flatten(CPKorvoDngId& flat, const KorvoDngFingerPrint& print) { std::ranges::copy(print.bytes, flat); }
void flatten(CPKorvoDngPattern& flat, const CfaPattern& pattern) {
    uint8_t* next = flat;
    // Each copy returns where it stopped, so the rows end up back to back in one flat array.
    for (const auto& row : pattern) next = std::ranges::copy(row, next).out;
}

void copyBlock(uint8_t*& data, uint32_t& size, const std::vector<uint8_t>& block) {
    if (block.empty()) return;
    data = static_cast<uint8_t*>(std::malloc(block.size()));
    // At this point `size` is still unchanged, so in a zeroed record releaseBlock finds nothing to
    // free.
    if (!data) ThrowMemoryFull();
    std::ranges::copy(block, data);
    size = static_cast<uint32_t>(block.size());
}

void releaseBlock(uint8_t*& data, uint32_t& size) {
    // The size, not the pointer, tells whether a block is held. Resetting both lets a record be
    // released twice without a double free.
    if (size == 0) return;
    std::free(data);
    data = nullptr;
    size = 0;
}

}  // namespace

void copyText(CPKorvoDngText& field, const std::string& text) {
    // copy returns the number of characters it took, at most one less than the array holds, so the
    // NUL lands right behind them. Bytes after the NUL keep their old content.
    field[text.copy(field, sizeof field - 1)] = '\0';
}

char* convertString2Char(char* out, const std::string* text) {
    // There is no bound here: `out` needs text->size() + 1 bytes.
    out[text->copy(out, text->size())] = '\0';
    return out;
}

void convertDateTimeInfoClass2Char(char* out, const KorvoDngDateTimeInfo* info) {
    constexpr int kMinutesPerHour = 60;
    const KorvoDngDateTime& time = info->dateTime;
    // The zone's hours carry a sign but no padding, so 330 minutes end the text with "+5:30". The
    // subseconds are not printed.
    std::snprintf(out, sizeof(CPKorvoDngText), "%04u-%02u-%02uT%02u:%02u:%02u%+d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second, info->zoneMinutes / kMinutesPerHour,
                  std::abs(info->zoneMinutes % kMinutesPerHour));
}

void convertDateTimeStroageInfoClass2Char(char* out, const KorvoDngDateTimeStorageInfo* storage) {
    std::snprintf(out, sizeof(CPKorvoDngText), "%d,%" PRIu64, static_cast<int>(storage->format),
                  storage->offset);
}

void convertUrationalClass2Char(char* out, const KorvoDngUrational* value) {
    std::snprintf(out, sizeof(CPKorvoDngText), "%u/%u", value->numerator, value->denominator);
}

void convertSrationalClass2Char(char* out, const KorvoDngSrational* value) {
    std::snprintf(out, sizeof(CPKorvoDngText), "%d/%d", value->numerator, value->denominator);
}

void convertFingerPrintClass2Char(char* out, const KorvoDngFingerPrint* print) {
    // Writes 16 raw bytes with no NUL, so the result must not be read as a C string.
    std::memcpy(out, print->bytes.data(), print->bytes.size());
}

void convertDateTimeInfoClass2Struct(CPKorvoDngDateTimeInfo* flat, const KorvoDngDateTimeInfo* info) {
    flat->dateOnly = info->dateOnly;
    flat->dateTime = info->dateTime;
    copyText(flat->subSeconds, info->subSeconds);
    flat->zoneMinutes = info->zoneMinutes;
}

void convertExifClass2Struct(CPKorvoDngExif* flat, const KorvoDngExif* exif) {
#define FLATTEN_FIELD(kind, name) flatten(flat->name, exif->name);
// Spreads a tuple-like field over numbered members: index 2 of a field goes to the member with its
// name plus 2.
#define FLATTEN_ENTRY(kind, name, index) flatten(flat->name##index, std::get<index>(exif->name));
    KORVO_DNG_EXIF_FIELDS(FLATTEN_FIELD, FLATTEN_ENTRY)
#undef FLATTEN_FIELD
#undef FLATTEN_ENTRY
}

void convertMetadataClass2Struct(CPKorvoDngMetadata* flat, const KorvoDngMetadata* metadata) {
    flat->HasBaseOrientation = metadata->HasBaseOrientation;
    flat->BaseOrientation = metadata->BaseOrientation.code();
    flat->IsMakerNoteSafe = metadata->IsMakerNoteSafe;
    copyBlock(flat->MakerNote, flat->MakerNoteSize, metadata->MakerNote);
    // If this allocation throws, the record already holds the maker note, which is why it must be
    // freed even after an error.
    copyBlock(flat->IPTCData, flat->IPTCLength, metadata->IPTCData);
    flat->IPTCOffset = metadata->IPTCOffset;
    flatten(flat->EmbeddedXMPDigest, metadata->EmbeddedXMPDigest);
    flat->XMPinSidecar = metadata->XMPinSidecar;
    flat->XMPisNewer = metadata->XMPisNewer;
    copyText(flat->SourceMIME, metadata->SourceMIME);
}

}  // namespace korvo::dng

// Frees the two blocks but not the record itself, which may be part of a larger object. Null is
// accepted.
int freeCPKorvoDngMetadata(CPKorvoDngMetadata* metadata) {
    if (metadata) {
        korvo::dng::releaseBlock(metadata->MakerNote, metadata->MakerNoteSize);
        korvo::dng::releaseBlock(metadata->IPTCData, metadata->IPTCLength);
    }
    return 0;
}
