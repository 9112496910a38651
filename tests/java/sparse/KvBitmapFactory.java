package com.korvolabs.images;

/** Takes the place of the real class in MissingFieldTest. */
public final class KvBitmapFactory {
    /** Without inDecodeFromOption, outWidth and the fields that only the encoders read. */
    public static class Options {
        public int inPreferredConfig, inQualityOverSpeed, mWidth, mHeight;
        public long mDecodeHandle;
        public String outMimeType;
    }
}
