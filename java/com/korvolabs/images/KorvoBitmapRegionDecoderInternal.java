package com.korvolabs.images;

/** An open region decoder. Only {@link KorvoBitmapRegionDecoderNative} makes one. */
public final class KorvoBitmapRegionDecoderInternal {
    public static final int TYPE_JPEG = 1, TYPE_PNG = 3;

    /** For the methods of the decoder's type, until it is cleaned. */
    public long mHandle;
    /** TYPE_JPEG or TYPE_PNG; 0 for a JPEG handle that was taken over from the bitmap factory. */
    public int mType;

    private KorvoBitmapRegionDecoderInternal() {}
}
