package com.korvolabs.images;

import android.graphics.Bitmap;
import com.korvolabs.images.KvBitmapFactory.Options;
import java.nio.ByteBuffer;

/**
 * Decodes any number of rectangles of a JPEG or PNG image that is indexed once.
 *
 * <p>The decodes answer 1 or 0, and those into a bitmap -1 when they cannot begin: the handle is 0, or the
 * bitmap is null, recycled, immutable or too small. A buffer must be direct and writable. A decoder may be
 * shared by threads, whose decodes of it take turns; a clean waits for the decode that is running, and the
 * decodes that come after it fail. Any thread may stop a JPEG decoder for good with {@link
 * KorvoBitmapFactory#DecodeCancel}.
 */
public final class KorvoBitmapRegionDecoderNative {
    /**
     * Selectors of the output format. Only JPEG has the last two, and only the Ex methods NV12. A decode
     * given a selector that it has not answers 0 and writes nothing.
     */
    public static final int RGBA_8888 = 0, RGB_565 = 1, I420 = 2, NV12 = 19;

    static { System.loadLibrary("KorvoCodecVX"); }

    private KorvoBitmapRegionDecoderNative() {}

    /**
     * Opens an image of at least 16 x 16 and sets outWidth and outHeight; or null. isShareable is not read.
     */
    public static native KorvoBitmapRegionDecoderInternal nativeNewInstance(
        String path, boolean isShareable, Options options);

    /** The same over a copy of the bytes. */
    public static native KorvoBitmapRegionDecoderInternal nativeNewInstanceBuffer(
        byte[] data, int offset, int length, boolean isShareable, Options options);

    /**
     * Takes over a handle of the bitmap factory whose strip decode is prepared, or has left an index; or
     * null. The first region decode ends an unfinished strip decode. path is not read.
     */
    public static native KorvoBitmapRegionDecoderInternal nativeNewInstanceWithOpt(String path, long handle);

    // ---- JPEG: the rectangle is in pixels of the image reduced by sampleSize, a power of two ----

    public static native int nativeGetWidth(long handle);

    public static native int nativeGetHeight(long handle);

    public static native int nativeDoDecodeRegion(
        Bitmap bitmap, long handle, int x, int y, int width, int height, int selector, int sampleSize);

    public static native int nativeDoDecodeRegionToBuffer(
        ByteBuffer buffer, long handle, int x, int y, int width, int height, int selector, int sampleSize);

    /** For a rectangle that may overhang any edge. Pixels beyond it are left alone, or black in YUV. */
    public static native int nativeDoDecodeRegionEx(
        Bitmap bitmap, long handle, int x, int y, int width, int height, int selector, int sampleSize);

    /** The same into a new native buffer, which is left in result[0]. */
    public static native int nativeDoDecodeRegionExToNativeBuffer(
        long[] result, long handle, int x, int y, int width, int height, int selector, int sampleSize);

    /** The same as RGBA_8888, or with yuv nonzero converted from that to studio-range I420. */
    public static native int nativeDoDecodeRegionToNativeBuffer(
        long[] result, long handle, int x, int y, int width, int height, int yuv, int sampleSize);

    public static native int nativeClean(long handle);

    // ---- PNG: the rectangle is in pixels of the full image ----

    public static native int nativeGetPNGWidth(long index);

    public static native int nativeGetPNGHeight(long index);

    /** Always RGBA_8888. Answers 0 on success, and -1 otherwise. */
    public static native int nativeDoDecodeRegionPNG(
        Bitmap bitmap, long index, int x, int y, int width, int height, int selector, int sampleSize);

    /** For a rectangle that may overhang any edge. */
    public static native int nativeDoDecodeRegionPNGEx(
        Bitmap bitmap, long index, int x, int y, int width, int height, int selector, int sampleSize);

    /** Call it once; it waits for a decode that is running. */
    public static native int nativePNGClean(long index);
}
