package com.tav.halvern.gallery.decoder;

/** A summary of a DNG file. */
public class KorvoCodecMetadata {
    public String make;
    /** Of the raw image. */
    public int imageWidth, imageHeight;
    /** The default crop, whose size is that of a whole decode. */
    public int cropOriginX, cropOriginY, cropSizeWidth, cropSizeHeight;
}
