package com.korvolabs.images;

/** The option object of {@link KorvoBitmapFactory} and {@link KorvoBitmapRegionDecoderNative}. */
public final class KvBitmapFactory {
    private KvBitmapFactory() {}

    /** Carries a request in and the findings out. Decodes overwrite its size, so use a new one for each. */
    public static class Options {
        /** Pixel formats. Bitmaps are made only in the first two; korvo/constants.h lists more. */
        public static final int RGB_565 = 0, RGBA_8888 = 7, BGRA_8888 = 8, I420 = 2, NV21 = 18, NV12 = 19;

        /**
         * In {@link #orientation} or {@link #inDecodeFromOption}: turn EXIF orientations 3, 6 and 8 upright.
         */
        public static final int APPLY_EXIF_ORIENTATION = 0x1000;

        /** The pixel format of a decode's output, and of the input of an encode from an array. */
        public int inPreferredConfig = RGBA_8888;
        /** Has no effect. */
        public int inQualityOverSpeed;
        /**
         * The decoder's KORVO_OPTION flags: rotation, sizing and placement. A whole picture that they turn is
         * made at the turned size; with {@link #APPLY_EXIF_ORIENTATION} it is also stood upright. JPEG and
         * BMP pictures are turned; a turn of a PNG, GIF or WBMP is refused, and the decode answers as failed.
         * The fitted-size option (0x100) packs a JPEG, BMP or GIF picture in rows of its fitted width: a
         * decode into a bitmap that the picture does not fill across is refused, as the picture would lie
         * sheared in it (null, or 0 from the decodes of a handle, which may have written the bitmap).
         */
        public int inDecodeFromOption;
        /**
         * Divides both sides of a whole picture, each rounded to nearest but to at least 1 pixel; a sample
         * size below 1 counts as 1.
         */
        public int inSampleSize;
        /** Makes a one-shot decode report the size and the type, and then answer as if it had failed. */
        public boolean inJustDecodeBounds;
        /** Nonzero makes the bitmap encoders fit their Huffman tables to the picture. */
        public int inOptimizeCoding;
        /**
         * Read by the decodes that turn a finished picture upright. Where it and {@link #inDecodeFromOption}
         * both ask for that, the picture is turned once.
         */
        public int orientation;

        /**
         * In, the output size, with 0 for the image's side over the sample size, of the upright picture where
         * the decode turns it; out, the image's size.
         */
        public int mWidth, mHeight;
        /** The image's size, upright where the decode turned it. */
        public int outWidth, outHeight;
        public String outMimeType;

        /** An open image; see {@link KorvoBitmapFactory#nativeCreateDecFileInfo}. */
        public long mDecodeHandle;
        /** An EXIF record for the encoders to embed, or 0. It lives as long as the process. */
        public long mExifHandle;
    }
}
