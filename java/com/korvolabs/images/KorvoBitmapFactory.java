package com.korvolabs.images;

import android.graphics.Bitmap;
import com.korvolabs.images.KvBitmapFactory.Options;
import java.nio.ByteBuffer;

/**
 * Decodes JPEG, PNG, GIF, BMP and WBMP images, and encodes JPEG.
 *
 * <p>Unless it says otherwise, a method answers 1 or a bitmap on success and 0 or null on failure. Rows are
 * packed. Buffers must be direct, and are filled from their first byte; a buffer or bitmap that is too small
 * is refused, and so are a read-only buffer and an immutable bitmap, with nothing written. Bitmaps that are
 * only read may be immutable. A handle serves one thread at a time: the calls of several threads on one
 * handle take turns, and a call that destroys it waits for the call that is using it. Any thread may cancel
 * it meanwhile.
 */
public final class KorvoBitmapFactory {
    /** Answers of the strip methods. */
    public static final int FAILED = 0, FINISHED = 1, NOTHING_TO_ABORT = 3, MORE = 4, CANCELLED = 6;

    /** Strip flag: the output holds one strip, not the whole picture. */
    public static final int STRIP_BUFFER = 1;
    /** Strip flag: leave an index for {@link KorvoBitmapRegionDecoderNative#nativeNewInstanceWithOpt}. */
    public static final int BUILD_INDEX = 2;

    /** A MidpointInfo array has 4 bytes for its count, of at most 4, and this many for each midpoint. */
    public static final int MIDPOINT_BYTES = 68;

    static { System.loadLibrary("KorvoCodecVX"); }

    private KorvoBitmapFactory() {}

    // ---- Whole images in one call ----

    public static native Bitmap nativeDecodeByteArray(byte[] data, int offset, int length, Options options);

    public static native Bitmap nativeDecodeFile(String path, Options options);

    /**
     * Also honours {@link Options#orientation}. The bitmap is always ARGB_8888, and its bytes are red, green,
     * blue and alpha; with inPreferredConfig {@link Options#BGRA_8888} they are blue, green, red and alpha,
     * and with 5 (ARGB8888 in korvo/constants.h) alpha, red, green and blue. A number that names no pixel
     * format is refused.
     */
    public static native Bitmap nativeDecodeByteArray2(byte[] data, int offset, int length, Options options);

    /** Also honours {@link Options#orientation}. */
    public static native Bitmap nativeDecodeFile2(String path, Options options);

    /** JPEG and BMP only, in any pixel format. Honours {@link Options#orientation}. */
    public static native int nativeDecodeByteArrayToBuffer(
        byte[] data, ByteBuffer buffer, int offset, int length, Options options);

    /** As {@link #nativeDecodeByteArrayToBuffer}. */
    public static native int nativeDecodeFileToBuffer(String path, ByteBuffer buffer, Options options);

    // ---- Rectangles of a JPEG in one call ----

    /**
     * The rectangle is in pixels of the full image, and is divided by the sample size, which must be a power
     * of two. Pixels beyond the image are left as they are.
     */
    public static native Bitmap nativePartialDecodeByteArray(
        byte[] data, int offset, int length, int x, int y, int width, int height, Options options);

    /** The options' size must be 0 or the rectangle's after sampling; a greater height is allowed. */
    public static native Bitmap nativePartialDecodeFile(
        String path, int x, int y, int width, int height, Options options);

    public static native int nativePartialDecodeByteArrayToBuffer(byte[] data, ByteBuffer buffer, int offset,
        int length, int x, int y, int width, int height, Options options);

    public static native int nativePartialDecodeByteArrayToBufferForBitmapPool(byte[] data, Bitmap bitmap,
        int offset, int length, int x, int y, int width, int height, Options options);

    // ---- Size, type and EXIF ----

    public static native int nativeGetImageInfoFromBuffer(
        byte[] data, int offset, int length, Options options);

    public static native int nativeGetImageInfoFromFile(String path, Options options);

    /** JPEG only; leaves outWidth and outHeight alone. */
    public static native int GetImageInfoFromBuffer(byte[] data, int offset, int length, Options options);

    /** JPEG only; leaves outWidth and outHeight alone. */
    public static native int GetImageInfoFromFile(String path, Options options);

    /** Sets {@link Options#mExifHandle} from a handle, which stays alive, or from the file if that is 0. */
    public static native int nativeGetExifData(String path, long handle, Options options);

    /** The same for {@code (int) handle}. */
    public static native int GetExifData(String path, int handle, Options options);

    /** Finds nothing, and answers 0. */
    public static native int GetJpegOffsetFromVRWBuffer(byte[] data, int offset, int length, int[] range);

    /** Finds nothing, and answers 0. */
    public static native int GetJpegOffsetFromVRWFile(String path, int[] range);

    // ---- Handles ----

    /**
     * Opens an image, and sets {@link Options#mDecodeHandle}, the size and the type. With readWhole nonzero,
     * a file below 20 MiB is read at once. Only JPEG handles can be decoded.
     */
    public static native int nativeCreateDecFileInfo(String path, Options options, int readWhole);

    /** The same over a copy of the bytes. */
    public static native int nativeCreateDecBufferInfo(byte[] data, int offset, int length, Options options);

    /** The older name of {@link #nativeCreateDecFileInfo}. */
    public static native int CreateDecodeInfoFromFile(String path, Options options, int readWhole);

    /** The older name of {@link #nativeCreateDecBufferInfo}. */
    public static native int CreateDecodeInfoFromBuffer(byte[] data, int offset, int length, Options options);

    /**
     * Stops the handle's running decode, unless it is of a progressive image, and answers CANCELLED. Harmless
     * once the handle is gone.
     */
    public static native int DecodeCancel(long handle);

    /** The same, except that a region decode which has begun runs to its end. */
    public static native int RegionMapCancel(long handle);

    /**
     * Destroys a handle in any state: MORE if strips were left, FINISHED if an index was, or
     * NOTHING_TO_ABORT.
     */
    public static native int AbortJPEGFromFileIter(long handle);

    // ---- Decodes that destroy their handle, whatever the result, unless the output is null ----

    public static native int nativeDecodeJPEG(
        long handle, Bitmap bitmap, int width, int height, int sampleSize);

    /** On one thread for an eighth of the size or less. */
    public static native int DecodeJPEGThumbnail(
        long handle, Bitmap bitmap, int width, int height, int sampleSize);

    /** Takes {@code (int) handle}, and fails if two live handles share that. */
    public static native int DecodeJPEGFromFile(
        int handle, Bitmap bitmap, int width, int height, int sampleSize);

    /** Takes {@code (int) handle}, and fails if two live handles share that. */
    public static native int DecodeJPEGThumbnailToBuffer(
        int handle, ByteBuffer buffer, int width, int height, int sampleSize);

    /** Leaves a new native buffer in result[0]. */
    public static native int DecodeJPEGThumbnailToNativeBuffer(
        long handle, long[] result, int width, int height, int sampleSize);

    /** The rectangle is as for {@link #nativePartialDecodeByteArray}. */
    public static native int PartialDecodeJPEGFromFile(
        long handle, Bitmap bitmap, int x, int y, int width, int height, int sampleSize);

    public static native int PartialDecodeJPEGToBuffer(
        long handle, ByteBuffer buffer, int x, int y, int width, int height, int sampleSize);

    /** Also stores count midpoints, places from which a later strip decode of the image can start. */
    public static native int DecodeJPEGGetMidpoint(
        long handle, Bitmap bitmap, byte[] midpointInfo, int count, int width, int height, int sampleSize);

    // ---- Strips: prepare, then decode while the answer is MORE ----

    /** FINISHED when ready, or MORE at a preview of a progressive image. FAILED destroys the handle. */
    public static native int PrepareJPEGFromFileIter(long handle, int width, int height);

    /** The same with stored midpoints, up to the first that is not of this image. */
    public static native int PrepareJPEGFromFileIterMidpoint(
        long handle, byte[] midpointInfo, int offset, int width, int height);

    /**
     * Decodes the next rows, an even number, of a picture of width x height. Any answer but MORE destroys the
     * handle, except a FAILED for an output that is null, too small, read-only or immutable.
     */
    public static native int DecodeJPEGFromFileIter(
        long handle, Bitmap bitmap, int width, int height, int flags, int rows);

    public static native int DecodeJPEGFromFileIterToBuffer(
        long handle, ByteBuffer buffer, int bufferRows, int width, int height, int flags, int rows);

    /**
     * The next strip between one row of each neighbour, which together fill the bitmap. Needs STRIP_BUFFER.
     * With BUILD_INDEX the handle outlives FINISHED.
     */
    public static native int DecodeJPEGFromFileIter4PXN(
        long handle, Bitmap bitmap, int width, int height, int flags);

    /** The same; the margins of the 4:2:0 formats are two rows. bufferRows is not read. */
    public static native int DecodeJPEGFromFileIter4PXNToBuffer(
        long handle, ByteBuffer buffer, int bufferRows, int width, int height, int flags, int rows);

    /**
     * The same from the top for index 1, and from midpoint n for index n + 1, beginning at the first multiple
     * of rows from there on.
     */
    public static native int DecodeJPEGFromFileIter4PXNToBufferMidpoint(long handle, ByteBuffer buffer,
        int midpointIndex, int bufferRows, int width, int height, int flags, int rows);

    /**
     * Cuts the next strip, in RGBA_8888 or NV12, into two or more new native buffers of step columns with
     * margins on every inner side; the last takes the rest. On entry tiles[0] is 0, or a native buffer of the
     * whole RGBA_8888 picture that is to receive the strip at row tiles[1]. Never destroys the handle.
     */
    public static native int DecodeJPEGFromFileIter4PXNToNativeBufferArray(
        long handle, int flags, int width, int height, long[] tiles, int step, int rows, int midpointIndex);

    /** The first image row of a prepared handle's midpoint, counted from 1, over the divisor; or 0. */
    public static native int GetJPEGMidPoint(long handle, int divisor, int index);

    public static native int GetMidPointCount(byte[] midpointInfo, int offset);

    /** Does nothing, and answers 1. */
    public static native int GetMidpoint(byte[] midpointInfo);

    /** Frees a native buffer, as recycleNativeBuffer does, and answers 1; any other address is left alone. */
    public static native int DestroyMidpointInfo(long address);

    // ---- Native buffers ----

    /** The address of a new, uncleared block; or 0. */
    public static native long createNativeBuffer(int width, int height, int bytesPerPixel);

    /** Frees a native buffer from any method of this package, once. 0 is ignored. */
    public static native void recycleNativeBuffer(long buffer);

    // ---- Encoding; the options may be null ----
    //
    // A refused encode leaves the file at the path as it was, and so does one that fails midway: the JPEG
    // replaces it only when complete. A symbolic link, a file with other hard links, a device, a FIFO, a file
    // of another user, or a file whose folder takes no new file, is written in place instead, and is then
    // partial after a failure midway.

    /**
     * Answers the length of the JPEG, or 0. An array shorter than that holds only its start. capacity is not
     * read.
     */
    public static native int nativeEncodeByteArray(
        Bitmap bitmap, byte[] jpeg, int capacity, int quality, Options options);

    /** width and height are not read. */
    public static native int nativeEncodeFile(
        Bitmap bitmap, String path, int width, int height, int quality, Options options);

    public static native int nativeEncodeFileFromByte(
        byte[] pixels, String path, int width, int height, int quality, Options options);

    /**
     * The PSNR in decibels of the first count bytes of two bitmaps, or -1. With write set to 1 it also
     * appends a line to /sdcard/testresult/ConformanceTestResult.txt: for quality 101 with two decoding times
     * as figures, otherwise with an encoding time and the file sizes before and after.
     */
    public static native double CompareJPEG(Bitmap a, Bitmap b, String name, int count, int quality,
        long first, long second, long third, int write);
}
