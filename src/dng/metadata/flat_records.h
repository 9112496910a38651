// Converts the metadata objects into the flat records that C and Java callers get.
#pragma once

#include <korvo/dng_metadata.h>

#include <cstdint>
#include <string>

#include "dng/metadata/metadata.h"

namespace korvo::dng {

void convertExifClass2Struct(CPKorvoDngExif* flat, const KorvoDngExif* exif);
// Leaves the size and crop fields alone. Even after an error, `flat` must be given to freeCPKorvoDngMetadata.
void convertMetadataClass2Struct(CPKorvoDngMetadata* flat, const KorvoDngMetadata* metadata);

// Cuts `text` to fit.
void copyText(CPKorvoDngText& field, const std::string& text);
// Copies all of `text` and its NUL to `out`, and returns that.
char* convertString2Char(char* out, const std::string* text);

// Single values as they appear in a flat record. `out` has room for a CPKorvoDngText.
void convertDateTimeInfoClass2Char(char* out, const KorvoDngDateTimeInfo* info);
void convertDateTimeStroageInfoClass2Char(char* out, const KorvoDngDateTimeStorageInfo* storage);
void convertUrationalClass2Char(char* out, const KorvoDngUrational* value);
void convertSrationalClass2Char(char* out, const KorvoDngSrational* value);
void convertFingerPrintClass2Char(char* out, const KorvoDngFingerPrint* print);  // its bytes, unformatted

// Single values as flat records of their own.
struct CPKorvoDngDateTimeInfo {
    int32_t dateOnly;
    KorvoDngDateTime dateTime;
    CPKorvoDngText subSeconds;
    int32_t zoneMinutes;
};
// These hold nothing but numbers, so they are flat as they are.
using CPKorvoDngDateTimeStorageInfo = KorvoDngDateTimeStorageInfo;
using CPKorvoDngUrational = KorvoDngUrational;
using CPKorvoDngSrational = KorvoDngSrational;
using CPKorvoDngFingerPrint = KorvoDngFingerPrint;

void convertDateTimeInfoClass2Struct(CPKorvoDngDateTimeInfo* flat, const KorvoDngDateTimeInfo* info);
inline void convertDateTimeStroageInfoClass2Struct(CPKorvoDngDateTimeStorageInfo* flat,
                                                   const KorvoDngDateTimeStorageInfo* storage) {
    *flat = *storage;
}
inline void convertUrationalClass2Struct(CPKorvoDngUrational* flat, const KorvoDngUrational* value) {
    *flat = *value;
}
inline void convertSrationalClass2Struct(CPKorvoDngSrational* flat, const KorvoDngSrational* value) {
    *flat = *value;
}
inline void convertFingerPrintClass2Struct(CPKorvoDngFingerPrint* flat, const KorvoDngFingerPrint* print) {
    *flat = *print;
}

}  // namespace korvo::dng
