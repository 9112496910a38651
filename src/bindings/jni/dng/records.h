// Copying the flat records of a DNG file into Java objects, whose fields have the same names after an "m".
#pragma once

#include <jni.h>
#include <korvo/dng_metadata.h>

// A null object is passed over. They answer false when the object holds no array, or too short a one, where
// the record has a fixed number of bytes; the other fields are written all the same.
KORVO_API bool copyMetadataInfo(JNIEnv* env, jobject metadata, const CPKorvoDngMetadata* record);
KORVO_API bool copyExifInfo(JNIEnv* env, jobject exif, const CPKorvoDngExif* record);
