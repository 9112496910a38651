/*
 * Copies the records field by field into Java objects, under the names that Java declares. The
 * metadata is written out by hand, while the EXIF record is expanded from a list of its fields,
 * with a small writer choosing the Java type from the C++ type. Both copies carry on after an
 * array that does not fit, and report it at the end.
 */
#include "bindings/jni/dng/records.h"

#include "bindings/jni/support/java_object.h"

using namespace korvo;
using namespace korvo::jni;

namespace {

// Writes each kind of flat field as Java declares it.
struct FieldWriter {
    JavaObject object;
    bool fitted = true;

    void write(const char* name, const CPKorvoDngText& text) const { object.setString(name, text); }
    void write(const char* name, CPKorvoDngNumber number) const { object.setLong(name, number); }
    void write(const char* name, CPKorvoDngFlag flag) const { object.setBoolean(name, flag != 0); }
    // The fill stands before the `&&` on purpose: the other way round, one array that did not fit
    // would keep the later ones from being written.
    void write(const char* name, ByteSpan bytes) { fitted = object.fillBytes(name, bytes) && fitted; }
};

}  // namespace

bool copyMetadataInfo(JNIEnv* env, jobject metadata, const CPKorvoDngMetadata* record) {
    if (!metadata) return true;
    const JavaObject fields(env, metadata);
    fields.setBoolean("mHasBaseOrientation", record->HasBaseOrientation != 0);
    // Going through a signed 32-bit value keeps the sign in Java's long: 0xFFFFFFFF arrives as -1,
    // not 4294967295.
    fields.setLong("mBaseOrientation", static_cast<int32_t>(record->BaseOrientation));
    fields.setBoolean("mIsMakerNoteSafe", record->IsMakerNoteSafe != 0);
    fields.setInt("mImageWidth", static_cast<jint>(record->ImageWidth));
    fields.setInt("mImageHeight", static_cast<jint>(record->ImageHeight));
    fields.setInt("mCropOriginX", record->CropOriginX);
    fields.setInt("mCropOriginY", record->CropOriginY);
    fields.setInt("mCropWidth", record->CropWidth);
    fields.setInt("mCropHeight", record->CropHeight);
    fields.setLong("mMakerNoteSize", static_cast<int32_t>(record->MakerNoteSize));
    // The note's length varies, so it is passed along with the pointer, and this field has no part
    // in the answer.
    fields.setBytes("mMakerNote", {record->MakerNote, record->MakerNoteSize});
    const bool fitted = fields.fillBytes("mEmbeddedXMPDigest", record->EmbeddedXMPDigest);
    fields.setBoolean("mXMPinSidecar", record->XMPinSidecar != 0);
    fields.setBoolean("mXMPisNewer", record->XMPisNewer != 0);
    fields.setString("mSourceMIME", record->SourceMIME);
    return fitted;
}

bool copyExifInfo(JNIEnv* env, jobject exif, const CPKorvoDngExif* record) {
    if (!exif) return true;
    FieldWriter writer = {{env, exif}};
// `kind` is not used: the overload of write() follows from the type of the record's field. A field
// of a new type needs an overload of its own.
#define WRITE_FIELD(kind, name) writer.write("m" #name, record->name);
#define WRITE_ENTRY(kind, name, index) WRITE_FIELD(kind, name##index)
    KORVO_DNG_EXIF_FIELDS(WRITE_FIELD, WRITE_ENTRY)
#undef WRITE_FIELD
#undef WRITE_ENTRY
    return writer.fitted;
}
