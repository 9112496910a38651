package com.tav.halvern.gallery.decoder;

import android.graphics.Bitmap;
import android.graphics.BitmapFactory;

/**
 * Decodes an image of any supported type, DNG included, with the platform's options.
 *
 * <p>The configuration must be ARGB_8888 or RGB_565. inSampleSize, inJustDecodeBounds and inBitmap are
 * honoured; an inBitmap of another configuration, with too few pixels, recycled or immutable is passed over,
 * and left as it is. Decodes answer null on failure.
 */
public final class KorvoCodecInterface {
    static { System.loadLibrary("KorvoCodecVX"); }

    private KorvoCodecInterface() {}

    public static native Bitmap nativeDecodeFile(String path, BitmapFactory.Options options);

    public static native Bitmap nativeDecodeByteArray(
        byte[] data, int offset, int length, BitmapFactory.Options options);

    /** The first preview of a DNG file, as ARGB_8888. */
    public static native Bitmap nativeDecodePreview(String path);

    /** 1 for a DNG, 0 for any other file, or a negative error code. The metadata may be null. */
    public static native int nativeParseMetadata(String path, KorvoCodecMetadata metadata);

    /** The same for the first length bytes of an array. */
    public static native int nativeParseMetadataBA(byte[] data, int length, KorvoCodecMetadata metadata);
}
