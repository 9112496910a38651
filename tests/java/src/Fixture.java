import static org.junit.jupiter.api.Assertions.*;

import android.graphics.Bitmap;
import com.korvolabs.images.KorvoBitmapFactory;
import com.korvolabs.images.KvBitmapFactory.Options;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import org.junit.jupiter.api.AfterEach;

/** The base of every test class: the files of fixtures.cpp, and ways to make and judge pictures. */
abstract class Fixture {
    static final int WIDTH = 101, HEIGHT = 75; // of small.* and turned*.jpg
    static final int LARGE_WIDTH = 528, LARGE_HEIGHT = 648; // of large*.jpg and progressive.jpg
    static final int RGBA = Options.RGBA_8888, RGB565 = Options.RGB_565;
    static final int PADDING = 7;

    private static final int ALTERNATIVE_IDCT = 0x20000;

    @AfterEach
    void noBitmapStaysLocked() {
        assertEquals(0, Bitmap.openLockCount());
    }

    /** A name that is a whole path is left as it is. */
    static String path(String name) {
        return Path.of(System.getProperty("korvo.fixtures")).resolve(name).toString();
    }

    static byte[] file(String name) {
        try {
            return Files.readAllBytes(Path.of(path(name)));
        } catch (IOException error) {
            throw new UncheckedIOException(error);
        }
    }

    /** With PADDING zeros before and after. */
    static byte[] padded(byte[] bytes) {
        return ByteBuffer.allocate(bytes.length + 2 * PADDING).put(PADDING, bytes).array();
    }

    static Options options(int format, int sampleSize) {
        Options options = new Options();
        options.inPreferredConfig = format;
        options.inSampleSize = sampleSize;
        return options;
    }

    static long open(String name, int format) {
        Options options = options(format, 1);
        assertEquals(1, KorvoBitmapFactory.nativeCreateDecFileInfo(path(name), options, 1));
        return options.mDecodeHandle;
    }

    /** Whether the handle was still alive; it no longer is. */
    static boolean close(long handle) { return KorvoBitmapFactory.AbortJPEGFromFileIter(handle) != 0; }

    /** What the native API gives with the flags of a handle. */
    static Picture handleDecode(String name, int format, int width, int height) {
        return Picture.of(
            width, height, NativeSide.decodeJpeg(file(name), format, ALTERNATIVE_IDCT, width, height));
    }

    static Bitmap bitmap(int width, int height) { return bitmap(width, height, RGBA); }

    static Bitmap bitmap(int width, int height, int format) {
        return Bitmap.createBitmap(width, height, config(format));
    }

    static Bitmap.Config config(int format) {
        return format == RGB565 ? Bitmap.Config.RGB_565 : Bitmap.Config.ARGB_8888;
    }

    static Bitmap recycled(int width, int height) {
        Bitmap bitmap = bitmap(width, height);
        bitmap.recycle();
        return bitmap;
    }

    static Bitmap rgbaBitmap(int width, int height, byte[] pixels) {
        Bitmap bitmap = bitmap(width, height);
        bitmap.copyPixelsFromBuffer(ByteBuffer.wrap(pixels));
        return bitmap;
    }

    /** Reads and frees a native buffer. */
    static byte[] take(long buffer, int size) {
        byte[] bytes = NativeSide.read(buffer, size);
        KorvoBitmapFactory.recycleNativeBuffer(buffer);
        return bytes;
    }

    static void assertPicture(Picture expected, Bitmap actual) {
        assertNotNull(actual);
        assertSize(expected.width(), expected.height(), actual.getWidth(), actual.getHeight());
        assertArrayEquals(expected.bytes(), Picture.of(actual).bytes());
    }

    static void assertSize(int width, int height, int actualWidth, int actualHeight) {
        assertEquals(width + " x " + height, actualWidth + " x " + actualHeight);
    }

    static void assertLogs(String line, Runnable action) {
        String log = NativeSide.logOf(action);
        assertTrue(log.contains(line + "\n"), () -> "expected \"" + line + "\" in \"" + log + "\"");
    }

    /** A direct buffer of an exact size, with bytes behind it that must stay untouched. */
    static final class Guarded {
        private static final int GUARD = 4096;

        private final ByteBuffer memory;
        final ByteBuffer buffer;

        Guarded(int size) {
            memory = ByteBuffer.allocateDirect(size + GUARD);
            buffer = memory.slice(0, size);
        }

        byte[] bytes() {
            byte[] all = new byte[memory.capacity()];
            memory.get(0, all);
            assertArrayEquals(new byte[GUARD], Arrays.copyOfRange(all, buffer.capacity(), all.length));
            return Arrays.copyOf(all, buffer.capacity());
        }
    }
}
