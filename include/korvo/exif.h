/* The EXIF facts of a JPEG, as the decoder reads them and the encoder writes them. An absent fact is 0 or
 * null, but for the white balance. A record belongs to one thread at a time. */
#pragma once

#include <korvo/dec_info.h>

/* The orientations that decoding can turn upright, named by the clockwise turn they need. */
enum { KORVO_ORIENTATION_ROTATE_180 = 3, KORVO_ORIENTATION_ROTATE_90 = 6, KORVO_ORIENTATION_ROTATE_270 = 8 };

typedef struct ExifRational {
    uint32_t numerator, denominator;
} ExifRational;

typedef struct ExifSignedRational {
    int32_t numerator, denominator;
} ExifSignedRational;

typedef struct ExifThumbnail {
    uint32_t present;
    uint32_t width, height;
    uint32_t compression;
    uint32_t length;
    const uint8_t* data; /* a JPEG of `length` bytes; borrowed */
    ExifRational xResolution, yResolution;
} ExifThumbnail;

typedef struct ExifGpsInfo {
    uint8_t versionId[4];
    char latitudeRef[4];      /* "N" or "S" */
    ExifRational latitude[3]; /* degrees, minutes, seconds */
    char longitudeRef[4];     /* "E" or "W" */
    ExifRational longitude[3];
    uint8_t altitudeRef; /* 1 below sea level */
    ExifRational altitude;
    ExifRational timeStamp[3]; /* hours, minutes, seconds */
    char* mapDatum;
    char* processingMethod;
    char dateStamp[11]; /* "YYYY:MM:DD" */
} ExifGpsInfo;

/* A white balance of 0 says Auto, so a record that knows none holds this, and the encoder then writes none.
 */
#define KORVO_EXIF_NOT_GIVEN 0xFFFFFFFFu

/* Reading a JPEG fills only orientation and byteOrder, and sets whiteBalance to KORVO_EXIF_NOT_GIVEN; the
 * owner may fill the rest for the encoder. Every pointer but the thumbnail's is a malloc block that
 * DRAVJ_DestroyExifInfo frees. */
typedef struct ExifInfo {
    char* make;
    char* model;
    uint32_t orientation;
    ExifRational xResolution, yResolution;
    uint32_t resolutionUnit;
    uint32_t yCbCrPositioning;
    ExifRational exposureTime;
    uint8_t* exifVersion; /* four bytes, not terminated */
    char* dateTimeOriginal;
    char* dateTimeDigitized;
    uint32_t flash;
    uint32_t colorSpace;
    uint32_t pixelXDimension, pixelYDimension;
    uint32_t exposureMode;
    uint32_t whiteBalance; /* or KORVO_EXIF_NOT_GIVEN */
    ExifRational digitalZoomRatio;
    ExifRational focalLength;
    uint32_t isoSpeedRatings;
    ExifSignedRational exposureBiasValue;
    ExifRational fNumber;
    ExifSignedRational shutterSpeedValue;
    ExifThumbnail thumbnail;
    ExifGpsInfo* gps;
    uint32_t byteOrder; /* 1 when read from a little-endian block */
} ExifInfo;

/* Reads the EXIF segment of the handle's JPEG, moving the source's position; null when there is none. */
KORVO_API ExifInfo* DRAVJ_CreatExifInfo(DecInfo* info);
/* The same from an APP1 segment in memory, starting at its marker. */
KORVO_API ExifInfo* DRAVJ_CreatExifInfoUseExifBuffer(const uint8_t* segment, int32_t size);
/* Frees the record and what it owns: 1, or 0 for null. */
KORVO_API int DRAVJ_DestroyExifInfo(ExifInfo* exif);
