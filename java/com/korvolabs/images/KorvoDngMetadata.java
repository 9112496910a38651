package com.korvolabs.images;

/** What {@link KorvoDngBitmap#parseMetadataJNI} finds beside the EXIF. */
public class KorvoDngMetadata {
    public boolean mHasBaseOrientation;
    /** Not the TIFF value: quarter turns clockwise, plus 4 when mirrored. */
    public long mBaseOrientation;

    /** Of the raw image. */
    public int mImageWidth, mImageHeight;
    /** The default crop, not clipped to the image. */
    public int mCropOriginX, mCropOriginY, mCropWidth, mCropHeight;

    /** Empty unless the file declares its maker note safe to copy. */
    public byte[] mMakerNote;
    public long mMakerNoteSize;

    // No file sets the rest.
    public boolean mIsMakerNoteSafe;
    public byte[] mEmbeddedXMPDigest = new byte[16];
    public boolean mXMPinSidecar, mXMPisNewer;
    public String mSourceMIME;
}
