import static com.tav.halvern.gallery.decoder.KorvoCodecInterface.*;
import static com.tav.halvern.gallery.decoder.regiondecoder.KorvoCodecRegionDecoder.*;
import static org.junit.jupiter.api.Assertions.*;

import android.graphics.Bitmap;
import android.graphics.BitmapFactory;
import android.graphics.Rect;
import com.tav.halvern.gallery.decoder.KorvoCodecMetadata;
import java.lang.management.BufferPoolMXBean;
import java.lang.management.ManagementFactory;
import java.nio.ByteBuffer;
import java.util.Arrays;
import java.util.List;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.ValueSource;

class GalleryTest extends Fixture {
    /** Of camera.dng, with a question mark for each byte that is not modified UTF-8. */
    static final String MAKE = "Caf\u00e9 ??? ????";

    static BitmapFactory.Options request(int format, int sampleSize) {
        BitmapFactory.Options options = new BitmapFactory.Options();
        options.inPreferredConfig = config(format);
        options.inSampleSize = sampleSize;
        return options;
    }

    @ParameterizedTest
    @CsvSource({"small.jpg, 101, 75", "small.png, 101, 75", "small.bmp, 101, 75", "small.gif, 101, 75",
        "small.wbmp, 101, 75", "camera.dng, 80, 60"})
    void
    everyTypeHasTheNativePixels(String name, int width, int height) {
        byte[] file = file(name);
        for (int format : new int[] {RGBA, RGB565}) {
            for (int asked : new int[] {0, 2, 3}) {
                int s = Math.max(asked, 1);
                Picture expected = Picture.of(Math.round((float) width / s), Math.round((float) height / s),
                    NativeSide.decode(file, format, s));
                assertPicture(expected, nativeDecodeFile(path(name), request(format, asked)));
                assertPicture(expected,
                    nativeDecodeByteArray(padded(file), PADDING, file.length, request(format, asked)));
            }
        }
        var bounds = request(RGBA, 2);
        bounds.inJustDecodeBounds = true;
        assertNull(nativeDecodeByteArray(file, 0, file.length, bounds));
        assertSize(width, height, bounds.outWidth, bounds.outHeight);
    }

    @ParameterizedTest
    @ValueSource(strings = {"small.jpg", "small.png", "small.bmp", "small.gif", "small.wbmp", "small.dng"})
    void aTileIsTheCrop(String name) {
        byte[] file = file(name);
        Picture whole = Picture.of(WIDTH, HEIGHT, NativeSide.decode(file, RGBA, 1));
        var found = request(RGBA, 1);
        for (long handle : new long[] {nativeNewInstance(path(name), null),
                 nativeNewInstanceByteArray(padded(file), PADDING, file.length, found)}) {
            assertSize(WIDTH, HEIGHT, nativeGetWidth(handle), nativeGetHeight(handle));
            assertPicture(whole.crop(21, 7, 50, 40),
                nativeDecodeRegion(handle, new Rect(21, 7, 71, 47), request(RGBA, 1)));
            assertPicture(whole.crop(80, 60, 32, 32),
                nativeDecodeRegion(handle, new Rect(80, 60, 112, 92), request(RGBA, 1)));
            Bitmap reduced = nativeDecodeRegion(handle, new Rect(0, 0, 67, 35), request(RGB565, 4));
            assertEquals(List.of(16, 8, config(RGB565)),
                List.of(reduced.getWidth(), reduced.getHeight(), reduced.getConfig()));

            assertNull(nativeDecodeRegion(handle, new Rect(96, 0, 99, 32), request(RGBA, 4)));
            assertNull(nativeDecodeRegion(
                handle, new Rect(Integer.MIN_VALUE, 0, Integer.MAX_VALUE, 1), request(RGBA, 1)));
            for (int s : new int[] {0, 3})
                assertNull(nativeDecodeRegion(handle, new Rect(0, 0, 30, 30), request(RGBA, s)));
            assertEquals(name.matches(".*(jpg|dng)") ? 1 : 0, nativeRegionCancel(handle));
            // No blank tile passes for the picture once the handle is cancelled.
            assertEquals(name.matches(".*(jpg|dng)"),
                nativeDecodeRegion(handle, new Rect(0, 0, 30, 30), request(RGBA, 1)) == null);
            assertEquals(name.endsWith("dng") ? 0 : 1, nativeRecycle(handle));

            // Recycled once explicitly and again when finalised, the handle is refused untouched.
            assertEquals(0, nativeRecycle(handle));
            assertSize(0, 0, nativeGetWidth(handle), nativeGetHeight(handle));
            assertNull(nativeDecodeRegion(handle, new Rect(21, 7, 71, 47), request(RGBA, 1)));
        }
        assertSize(WIDTH, HEIGHT, found.outWidth, found.outHeight);
    }

    /**
     * Pixel (i, j) of a tile at 1/s is pixel (floor(left / s) + i, floor(top / s) + j) of the whole picture.
     */
    @ParameterizedTest
    @ValueSource(strings = {"small.jpg", "small.png", "small.bmp", "small.gif", "transparent.gif",
                     "animated.gif", "small.wbmp", "small.dng"})
    void
    aTileIsTheCropOfTheWholePictureInEitherFormatAtEverySize(String name) {
        byte[] file = file(name);
        long handle = nativeNewInstance(path(name), null);
        for (int format : new int[] {RGBA, RGB565}) {
            for (int s : new int[] {1, 2, 4, 9}) {
                Picture whole = Picture.of(Math.round((float) WIDTH / s), Math.round((float) HEIGHT / s),
                    NativeSide.decode(file, format, s));
                // Tiles at odd and even offsets, and over the right and bottom edges.
                int right = (WIDTH - 1) / s * s + s, bottom = (HEIGHT - 1) / s * s + s;
                for (Rect rect : List.of(new Rect(21, 7, 21 + 5 * s, 7 + 4 * s),
                         new Rect(2 * s, 4 * s, 7 * s, 7 * s), new Rect(0, 0, right, bottom),
                         new Rect(right - 3 * s + 1, bottom - 2 * s - 1, right + s, bottom + s))) {
                    Picture expected = whole.crop(Math.floorDiv(rect.left, s), Math.floorDiv(rect.top, s),
                        (rect.right - rect.left) / s, (rect.bottom - rect.top) / s);
                    assertPicture(expected, nativeDecodeRegion(handle, rect, request(format, s)));
                }
            }
        }
        nativeRecycle(handle);
    }

    @ParameterizedTest
    @CsvSource({"small.jpg, 1", "small.jpg, 2", "small.png, 1", "small.png, 4", "small.bmp, 1",
        "small.gif, 2", "small.wbmp, 1", "small.dng, 1", "small.dng, 2"})
    void
    aReusedBitmapShowsNothingOfItsLastPictureBeyondTheImage(String name, int s) {
        long handle = nativeNewInstance(path(name), null);
        for (int format : new int[] {RGBA, RGB565}) {
            for (Rect rect :
                List.of(new Rect(-5, -3, 27, 21), new Rect(WIDTH - 20, HEIGHT - 12, WIDTH + 8, HEIGHT))) {
                Bitmap fresh = nativeDecodeRegion(handle, rect, request(format, s));
                assertNotNull(fresh);
                for (int stale : new int[] {0x11, 0xEE}) {
                    var options = request(format, s);
                    options.inBitmap = bitmap(fresh.getWidth(), fresh.getHeight(), format);
                    byte[] old = new byte[options.inBitmap.getByteCount()];
                    Arrays.fill(old, (byte) stale);
                    options.inBitmap.copyPixelsFromBuffer(ByteBuffer.wrap(old));
                    assertPicture(Picture.of(fresh), nativeDecodeRegion(handle, rect, options));
                }
            }
        }
        nativeRecycle(handle);
    }

    @Test
    void anInBitmapIsReusedWhenItFitsAndNeverRecycled() {
        byte[] jpeg = file("small.jpg");
        Picture expected = Picture.of(WIDTH, HEIGHT, NativeSide.decode(jpeg, RGB565, 1));
        var options = request(RGB565, 1);
        Bitmap fit = bitmap(HEIGHT, WIDTH, RGB565);
        for (Bitmap offered : List.of(fit, bitmap(WIDTH, HEIGHT - 1, RGB565), bitmap(WIDTH, HEIGHT))) {
            options.inBitmap = offered;
            Bitmap decoded = nativeDecodeFile(path("small.jpg"), options);
            assertPicture(expected, decoded);
            assertEquals(offered == fit, offered == decoded);
            assertNull(nativeDecodeByteArray(jpeg, 0, jpeg.length / 3, options));
            assertFalse(offered.isRecycled());
        }
    }

    /**
     * A recycled bitmap still tells its size and format, but has no pixels to give; an immutable one may be
     * shared, and the platform refuses to reconfigure it. Either is left as it is.
     */
    @ParameterizedTest
    @ValueSource(strings = {"small.jpg", "small.png", "small.dng"})
    void anUnfitInBitmapIsPassedOver(String name) {
        byte[] file = file(name);
        long handle = nativeNewInstance(path(name), null);
        Rect rect = new Rect(3, 2, 40, 30);
        for (int format : new int[] {RGBA, RGB565}) {
            Bitmap[] expected = {nativeDecodeFile(path(name), request(format, 2)),
                nativeDecodeRegion(handle, rect, request(format, 1))};
            Bitmap recycled = bitmap(WIDTH, HEIGHT, format);
            recycled.recycle();
            Bitmap immutable = bitmap(WIDTH, HEIGHT, format).copy(config(format), false);
            for (Bitmap unfit : List.of(recycled, immutable)) {
                var options = request(format, 2);
                options.inBitmap = unfit;
                var tileOptions = request(format, 1);
                tileOptions.inBitmap = unfit;
                Bitmap[] decoded = {nativeDecodeFile(path(name), options),
                    nativeDecodeByteArray(file, 0, file.length, options),
                    nativeDecodeRegion(handle, rect, tileOptions)};
                for (int i = 0; i < decoded.length; ++i) {
                    assertNotSame(unfit, decoded[i]);
                    assertPicture(Picture.of(expected[i == 2 ? 1 : 0]), decoded[i]);
                }
                assertNull(nativeDecodeByteArray(file, 0, 40, options));
            }
            assertPicture(Picture.of(WIDTH, HEIGHT, new byte[immutable.getByteCount()]), immutable);
        }
        nativeRecycle(handle);
    }

    @Test
    void aDngTellsItsCropAndMake() {
        byte[] file = file("camera.dng");
        KorvoCodecMetadata[] found = {new KorvoCodecMetadata(), new KorvoCodecMetadata()};
        assertEquals(1, nativeParseMetadata(path("camera.dng"), found[0]));
        assertEquals(1, nativeParseMetadataBA(file, file.length, found[1]));
        List<Object> expected = List.of(MAKE, 96, 72, 5, 3, 80, 60);
        for (KorvoCodecMetadata m : found) {
            assertEquals(expected,
                List.of(m.make, m.imageWidth, m.imageHeight, m.cropOriginX, m.cropOriginY, m.cropSizeWidth,
                    m.cropSizeHeight));
        }
        long h = nativeNewInstance(path("camera.dng"), null);
        assertEquals(expected,
            List.of(nativeGetMake(h), nativeGetWidth(h), nativeGetHeight(h), nativeGetCropOriginX(h),
                nativeGetCropOriginY(h), nativeGetCropSizeWidth(h), nativeGetCropSizeHeight(h)));
        nativeRecycle(h);

        assertEquals(1, nativeParseMetadataBA(file, file.length, null));
        assertEquals(0, nativeParseMetadataBA(file, file.length + 1, found[0]));
        assertEquals(0, nativeParseMetadata(path("small.jpg"), found[0]));
        assertEquals(MAKE, found[0].make);
    }

    /** Bitmaps are direct buffers here, and stay in the pool until they are collected. */
    static long directBytes() {
        return ManagementFactory.getPlatformMXBeans(BufferPoolMXBean.class)
            .stream()
            .filter(pool -> pool.getName().equals("direct"))
            .mapToLong(BufferPoolMXBean::getMemoryUsed)
            .sum();
    }

    @Test
    void aDngThatClaimsMoreThanItsBytesHoldGetsNoBitmap() {
        // Either picture would take 144 MB.
        long before = directBytes();
        assertNull(nativeDecodeFile(path("claiming.dng"), request(RGBA, 1)));
        byte[] file = file("claiming.dng");
        assertNull(nativeDecodeByteArray(file, 0, file.length, request(RGBA, 1)));
        assertNull(nativeDecodePreview(path("claiming-preview.dng")));
        assertTrue(directBytes() - before < (1 << 20), () -> (directBytes() - before) + " bytes were taken");
    }

    @Test
    void badRequestsGiveNothing() {
        for (String name : List.of("small.jpg", "small.dng", "notes.txt", "absent"))
            assertNull(nativeDecodePreview(path(name)));
        for (Bitmap.Config config : Arrays.asList(Bitmap.Config.ALPHA_8, null)) {
            var options = request(RGBA, 1);
            options.inPreferredConfig = config;
            assertNull(nativeDecodeFile(path("small.jpg"), options));
        }
        assertLogs("KvBitampFactory: not supported decoding size - width : -51, height : -38",
            () -> assertNull(nativeDecodeFile(path("small.jpg"), request(RGBA, -2))));
        byte[] jpeg = file("small.jpg"), text = file("notes.txt");
        for (int offset : new int[] {-1, 1}) {
            assertNull(nativeDecodeByteArray(jpeg, offset, jpeg.length, request(RGBA, 1)));
            assertEquals(0, nativeNewInstanceByteArray(jpeg, offset, jpeg.length, null));
        }
        assertNull(nativeDecodeByteArray(text, 0, text.length, request(RGBA, 1)));
        assertEquals(0, nativeNewInstanceByteArray(text, 0, text.length, null));
    }
}
