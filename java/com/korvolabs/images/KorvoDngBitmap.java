package com.korvolabs.images;

import android.graphics.Bitmap;

/**
 * Reads and develops a DNG file that lies in the first length bytes of an array.
 *
 * <p>Methods answer 1 on success; 0 for a file of another kind; -1 for a decode that stopped and for an array
 * or ARGB_8888 bitmap that is missing, immutable or too small; or a DngErrorCode of korvo/dng.h, from -10000
 * to -9983.
 */
public final class KorvoDngBitmap {
    /**
     * The least length of an array of black levels: by pattern row (8), pattern column (8) and sample (4).
     */
    public static final int BLACK_LEVELS = 256;
    /** The least length of an array of white levels, one for each sample. */
    public static final int WHITE_LEVELS = 4;

    static { System.loadLibrary("KorvoCodecVX"); }

    private KorvoDngBitmap() {}

    /** What a parse finds, and what a decode is asked for. */
    public static class Options {
        /** After a parse, the raw image's or the preview's size; for a decode, the output's. */
        public int width, height;
        /** The default crop, which a whole decode draws in the centre of its output, unscaled. */
        public int mCropOriginX, mCropOriginY, mCropWidth, mCropHeight;
        public int SamplesPerPixel;
        public int FileBlackLevelRepeatRows, FileBlackLevelRepeatCols;

        /** 1 replaces the file's levels with the caller's, if both repeats are 1 to 8. */
        public int UseInfo;
        public int UserBlackLevelRepeatRows, UserBlackLevelRepeatCols;
        /** Rounds of noise reduction. */
        public int count_nr;

        /** A region, from the corner of the default crop, bottom and right exclusive; all 0 for none. */
        public int rd_t, rd_b, rd_l, rd_r;
        /** Makes a parse keep the raw image in a region decoder, and decodes use that. */
        public boolean bRegionDecoder;
        /** The region decoder, or the whole decode while it runs; else 0. */
        public volatile long handle;
    }

    /** Fills the options and the file's levels. Release a region decoder with finalizeRegionDecoderHandle. */
    public static native int parseDNGImageBufferJNI(
        byte[] data, int length, double[] blackLevels, double[] whiteLevels, Options options);

    /**
     * A region fills the bitmap in rows of its own width. A cancelled region decoder answers -1 for every
     * region decode that starts after the cancel, and so does a handle that is not a live region decoder.
     * Several threads may decode regions of one region decoder at once.
     */
    public static native int DecodeDNGImageBufferJNI(byte[] data, Bitmap bitmap, int length,
        double[] userBlackLevels, double[] userWhiteLevels, Options options);

    /** From any thread, stops the whole decode, or all later region decodes: 0, or -1 without a handle. */
    public static native int cancelDecodingDNGImageBufferJNI(Options options);

    /** Answers 0 once the region decodes of that region decoder that are running have returned. */
    public static native int finalizeRegionDecoderHandle(Options options);

    /** Sets the options' size to that of the first preview; -1 when there is none. */
    public static native int parseDNGPreviewImageBufferJNI(byte[] data, int length, Options options);

    public static native int DecodeDNGPreviewImageBufferJNI(
        byte[] data, Bitmap bitmap, int length, Options options);

    /** The file's EXIF goes to parsedExif; exif gets only defaults. Any of the three may be null. */
    public static native int parseMetadataJNI(
        byte[] data, int length, KorvoDngMetadata metadata, KorvoDngExif exif, KorvoDngExif parsedExif);

    /** Takes any TIFF file. */
    public static native int parseExifInfoJNI(byte[] data, int length, KorvoDngExif exif);

    /** Stores where the XMP packet lies in element 0 of both arrays; 0 when there is none. */
    public static native int parseXMPBufferJNI(
        byte[] data, int length, long[] xmpOffset, int[] xmpSize, KorvoDngExif exif);

    /** In decibels, without alpha: 100 for equal pictures, and 0 when they cannot be compared. */
    public static native float Psnr(Bitmap first, Bitmap second, int width, int height);
}
