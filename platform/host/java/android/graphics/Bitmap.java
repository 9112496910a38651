package android.graphics;

import java.nio.Buffer;
import java.nio.ByteBuffer;
import java.util.concurrent.atomic.AtomicInteger;

/** Stand-in for the platform's bitmap: packed rows in a direct buffer. */
public final class Bitmap {
    /** How pixels are stored. */
    public enum Config {
        ALPHA_8(1, 8, 1),
        RGB_565(3, 4, 2),
        ARGB_4444(4, 7, 2),
        ARGB_8888(5, 1, 4);

        final int nativeInt;
        private final int format;
        private final int pixelBytes;

        Config(int nativeInt, int format, int pixelBytes) {
            this.nativeInt = nativeInt;
            this.format = format;
            this.pixelBytes = pixelBytes;
        }
    }

    private static final AtomicInteger openLocks = new AtomicInteger();

    private final ByteBuffer pixels;
    private Config config;
    private boolean recycled;
    private boolean mutable = true;

    // AndroidBitmap_getInfo reads these four.
    private int width;
    private int height;
    private int rowBytes;
    private int format;

    private Bitmap(int width, int height, Config config) {
        pixels = ByteBuffer.allocateDirect(byteCount(width, height, config));
        reconfigure(width, height, config);
    }

    /** A bitmap of zeros. */
    public static Bitmap createBitmap(int width, int height, Config config) {
        return new Bitmap(width, height, config);
    }

    /** A bitmap of the same pixels, which can be changed only when asked for so. */
    public Bitmap copy(Config config, boolean isMutable) {
        if (config != this.config)
            throw new UnsupportedOperationException("this stand-in copies into the same configuration only");
        Bitmap copy = new Bitmap(width, height, config);
        copy.pixels.duplicate().put(view());
        copy.mutable = isMutable;
        return copy;
    }

    public boolean isMutable() { return mutable; }

    /** Gives the same memory another shape, which must fit in it. */
    public void reconfigure(int width, int height, Config config) {
        requireLive();
        if (!mutable)
            throw new IllegalStateException("an immutable bitmap cannot be reconfigured");
        if (byteCount(width, height, config) > pixels.capacity()) {
            throw new IllegalArgumentException("the bitmap is too small for that shape");
        }
        this.width = width;
        this.height = height;
        this.config = config;
        rowBytes = width * config.pixelBytes;
        format = config.format;
    }

    public void recycle() { recycled = true; }

    public boolean isRecycled() { return recycled; }

    public int getWidth() { return width; }

    public int getHeight() { return height; }

    public Config getConfig() { return config; }

    public int getByteCount() { return rowBytes * height; }

    /** This stand-in takes only a ByteBuffer. */
    public void copyPixelsToBuffer(Buffer destination) { ((ByteBuffer) destination).put(view()); }

    /** This stand-in takes only a ByteBuffer. */
    public void copyPixelsFromBuffer(Buffer source) {
        byte[] bytes = new byte[getByteCount()];
        ((ByteBuffer) source).get(bytes);
        view().put(bytes);
    }

    /** Not on the platform: the locks that native code holds on all bitmaps together. */
    public static int openLockCount() { return openLocks.get(); }

    // AndroidBitmap_lockPixels and AndroidBitmap_unlockPixels call these two.
    private ByteBuffer lock() {
        if (recycled)
            return null;
        openLocks.incrementAndGet();
        return pixels;
    }

    private void unlock() { openLocks.decrementAndGet(); }

    private ByteBuffer view() {
        requireLive();
        return pixels.duplicate().limit(getByteCount());
    }

    private void requireLive() {
        if (recycled)
            throw new IllegalStateException("the bitmap has been recycled");
    }

    private static int byteCount(int width, int height, Config config) {
        if (width < 1 || height < 1)
            throw new IllegalArgumentException("a side is below 1");
        if ((long) width * height > Integer.MAX_VALUE / config.pixelBytes)
            throw new OutOfMemoryError();
        return width * height * config.pixelBytes;
    }
}
