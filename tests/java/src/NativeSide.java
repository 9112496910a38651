/** What the native API makes of a file, and what Java cannot see for itself. */
final class NativeSide {
    static { System.loadLibrary("korvo_native_side"); }

    /** By ZIRUDEROR_DecodeJPEG. */
    static native byte[] decodeJpeg(byte[] file, int format, int flags, int width, int height);

    /** By decodeByteArray. */
    static native byte[] decode(byte[] file, int format, int sampleSize);

    /** The start of a native buffer; null if it is shorter. */
    static native byte[] read(long buffer, int size);

    /** In bytes, of the C heap. */
    static native long heapInUse();

    /** The errors that are logged meanwhile, as lines of "tag: text". */
    static native String logOf(Runnable action);

    /** KorvoBitmapFactory.nativeDecodeFile with an object of any class for its options. */
    static native Object decodeFileWith(String path, Object anything);
}
