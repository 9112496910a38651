package com.tav.halvern.gallery.decoder.regiondecoder;

import android.graphics.Bitmap;
import android.graphics.BitmapFactory;
import android.graphics.Rect;

/**
 * Decodes the tiles of an image of any supported type: open it, decode rectangles, and recycle it once.
 *
 * <p>A handle may be shared by a pool of threads: they decode its tiles at once, those of a PNG in turn. A
 * recycle waits for the decodes that are running to return, and the decodes that begin after it answer
 * null; a cancel may come at any time.
 */
public final class KorvoCodecRegionDecoder {
    static { System.loadLibrary("KorvoCodecVX"); }

    private KorvoCodecRegionDecoder() {}

    /** A handle, or 0. The options, which may be null, receive the image's size. */
    public static native long nativeNewInstance(String path, BitmapFactory.Options options);

    /** The same over a copy of the bytes. */
    public static native long nativeNewInstanceByteArray(
        byte[] data, int offset, int length, BitmapFactory.Options options);

    /**
     * The rectangle, which may overhang the image, reduced by inSampleSize: 1, 2, 4, or 8 and more. Honours
     * inPreferredConfig and inBitmap; an inBitmap of another configuration, with too few pixels, recycled or
     * immutable is passed over, and left as it is. Null on failure.
     */
    public static native Bitmap nativeDecodeRegion(long handle, Rect rect, BitmapFactory.Options options);

    public static native int nativeGetWidth(long handle);

    public static native int nativeGetHeight(long handle);

    /** The default crop of a DNG, from whose corner its rectangles count; 0 for other types. */
    public static native int nativeGetCropOriginX(long handle);

    public static native int nativeGetCropOriginY(long handle);

    public static native int nativeGetCropSizeWidth(long handle);

    public static native int nativeGetCropSizeHeight(long handle);

    /** The camera make of a DNG; null for other types. */
    public static native String nativeGetMake(long handle);

    /** Makes a JPEG or DNG handle decode nothing ever again, and answers 1; else 0. */
    public static native int nativeRegionCancel(long handle);

    /**
     * Answers 1 once the decodes that are running have returned; but 0 for a DNG handle, which is released
     * all the same, for 0 and for a handle that is recycled already.
     */
    public static native int nativeRecycle(long handle);
}
