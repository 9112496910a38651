package android.graphics;

/** Stand-in for the platform's class, with only its option object. */
public final class BitmapFactory {
    private BitmapFactory() {}

    /** The fields that the gallery's bindings use. */
    public static class Options {
        public Bitmap.Config inPreferredConfig = Bitmap.Config.ARGB_8888;
        public boolean inJustDecodeBounds;
        public int inSampleSize;
        public Bitmap inBitmap;
        public int outWidth;
        public int outHeight;
    }
}
