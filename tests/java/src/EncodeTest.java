import static com.korvolabs.images.KorvoBitmapFactory.*;
import static org.junit.jupiter.api.Assertions.*;

import android.graphics.Bitmap;
import com.korvolabs.images.KvBitmapFactory.Options;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;
import java.util.Random;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

class EncodeTest extends Fixture {
    private static final int QUALITY = 98;

    private final Bitmap source = nativeDecodeFile(path("small.jpg"), new Options());
    private Path folder;
    private String out;

    @BeforeEach
    void chooseOutput(@TempDir Path temporary) {
        folder = temporary;
        out = folder.resolve("out.jpg").toString();
    }

    private static byte[] encode(Bitmap bitmap, Options options) {
        byte[] array = new byte[1 << 16];
        return Arrays.copyOf(array, nativeEncodeByteArray(bitmap, array, 0, QUALITY, options));
    }

    private void assertOutputResemblesSource() {
        Bitmap decoded = nativeDecodeFile(out, new Options());
        double psnr = CompareJPEG(source, decoded, "", source.getByteCount(), 0, 0, 0, 0, 0);
        assertTrue(psnr > 33, () -> psnr + " dB");
    }

    @ParameterizedTest
    @ValueSource(ints = {RGBA, RGB565})
    void theThreeEncodersAgree(int format) {
        Bitmap bitmap = nativeDecodeFile(path("small.jpg"), options(format, 1));
        byte[] jpeg = encode(bitmap, null);
        assertEquals(1, nativeEncodeFile(bitmap, out, 0, 0, QUALITY, null));
        assertArrayEquals(jpeg, file(out));
        assertOutputResemblesSource();
        Options options = format == RGBA ? null : options(format, 1);
        assertEquals(
            1, nativeEncodeFileFromByte(Picture.of(bitmap).bytes(), out, WIDTH, HEIGHT, QUALITY, options));
        assertArrayEquals(jpeg, file(out));

        byte[] tooShort = new byte[100];
        assertEquals(jpeg.length, nativeEncodeByteArray(bitmap, tooShort, 0, QUALITY, null));
        assertArrayEquals(Arrays.copyOf(jpeg, tooShort.length), tooShort);
        Options optimised = new Options();
        optimised.inOptimizeCoding = 1;
        assertTrue(encode(bitmap, optimised).length < jpeg.length);
    }

    @Test
    void anArrayMayHoldPlanesButNotTooFew() {
        byte[] planes = NativeSide.decodeJpeg(file("small.jpg"), Options.I420, 0, WIDTH, HEIGHT);
        Options i420 = options(Options.I420, 1);
        assertEquals(1, nativeEncodeFileFromByte(planes, out, WIDTH, HEIGHT, QUALITY, i420));
        assertOutputResemblesSource();
        assertEquals(0,
            nativeEncodeFileFromByte(
                Arrays.copyOf(planes, planes.length - 1), out, WIDTH, HEIGHT, QUALITY, i420));
        assertEquals(0, nativeEncodeFileFromByte(planes, out, -WIDTH, HEIGHT, QUALITY, i420));
    }

    @Test
    void aRefusedEncodeLeavesTheFileAsItWasAndASuccessReplacesIt() throws IOException {
        byte[] original = new byte[3000];
        new Random(7).nextBytes(original);
        Files.write(Path.of(out), original);
        byte[] pixels = Picture.of(source).bytes();
        int[][] badSizes = {{0, HEIGHT}, {-16, HEIGHT}, {WIDTH, 0}, {WIDTH, -16}, {50000, 1}, {0, 600}};
        for (int config : new int[] {0, 1, 2, 3, 4, 7, 8, 14, 15, 17, 18, 19}) {
            for (int[] size : badSizes) {
                assertEquals(
                    0, nativeEncodeFileFromByte(pixels, out, size[0], size[1], QUALITY, options(config, 1)));
            }
        }
        for (int config : new int[] {12345, -1, 5, 6, 9}) {
            assertEquals(
                0, nativeEncodeFileFromByte(pixels, out, WIDTH, HEIGHT, QUALITY, options(config, 1)));
        }
        assertEquals(0, nativeEncodeFile(bitmap(50000, 1), out, 0, 0, QUALITY, null));
        assertArrayEquals(original, file(out));

        assertEquals(1, nativeEncodeFile(source, out, 0, 0, QUALITY, null));
        assertArrayEquals(encode(source, null), file(out));
        try (Stream<Path> entries = Files.list(folder)) {
            assertEquals(List.of(Path.of(out)), entries.toList());
        }
    }

    @Test
    void exifTravelsFromAFileOrAHandleIntoTheEncoders() {
        String turned = path("turned6.jpg");
        long handle = open(turned, RGBA);
        Options[] found = {new Options(), new Options(), new Options()};
        assertEquals(1, nativeGetExifData(turned, 0, found[0]));
        assertEquals(1, nativeGetExifData(path("small.png"), handle, found[1]));
        assertEquals(1, GetExifData(path("small.png"), (int) handle, found[2]));
        assertTrue(close(handle));
        assertEquals(0, nativeGetExifData(turned, handle, new Options()));
        for (Options exif : found) {
            assertEquals(1,
                exif == found[0] ? nativeEncodeFile(source, out, 0, 0, QUALITY, exif)
                                 : nativeEncodeFileFromByte(
                                     Picture.of(source).bytes(), out, WIDTH, HEIGHT, QUALITY, exif));
            exif.orientation = Options.APPLY_EXIF_ORIENTATION;
            assertEquals(HEIGHT, nativeDecodeFile2(out, exif).getWidth());
        }
        assertLogs(
            "Exif Parsing Error", () -> assertEquals(0, GetExifData(path("small.jpg"), 0, new Options())));
        assertLogs("small.png isn't a jpeg file",
            () -> assertEquals(0, GetExifData(path("small.png"), 0, new Options())));
    }

    // The record lives as long as its option object holds it: a second read replaces and frees the first,
    // whose value the encoders then refuse.
    @Test
    void aRecordReadAgainIntoTheSameOptionsReplacesTheFirst() {
        String turned = path("turned6.jpg");
        Options exif = new Options();
        assertEquals(1, nativeGetExifData(turned, 0, exif));
        long first = exif.mExifHandle;
        assertEquals(1, nativeGetExifData(turned, 0, exif));
        assertNotEquals(first, exif.mExifHandle);
        assertEquals(1, nativeEncodeFile(source, out, 0, 0, QUALITY, exif));

        Options stale = new Options();
        stale.mExifHandle = first;
        assertEquals(0, nativeEncodeFile(source, out, 0, 0, QUALITY, stale));
        assertEquals(0, encode(source, stale).length);
        assertEquals(
            0, nativeEncodeFileFromByte(Picture.of(source).bytes(), out, WIDTH, HEIGHT, QUALITY, stale));
    }

    @Test
    void unfitBitmapsAndPathsFail() {
        assertEquals(0, encode(Bitmap.createBitmap(8, 8, Bitmap.Config.ARGB_4444), null).length);
        assertEquals(0, encode(bitmap(50000, 1), null).length);
        assertLogs("AndroidBitmap_lockPixels() failed ! error=-1",
            () -> assertEquals(0, encode(recycled(8, 8), null).length));
        assertLogs("fail to load bitmap or filename",
            () -> assertEquals(0, nativeEncodeFile(source, null, 0, 0, QUALITY, null)));
        assertEquals(0, nativeEncodeFile(source, out + "/absent/out.jpg", 0, 0, QUALITY, null));
    }

    @Test
    void theComparisonCountsEveryByte() {
        Bitmap a = bitmap(2, 1), b = rgbaBitmap(2, 1, new byte[] {0, 0, 0, 2, (byte) 255, 0, 0, 0});
        assertEquals(Double.POSITIVE_INFINITY, CompareJPEG(a, b, null, 3, 0, 0, 0, 0, 0));
        assertEquals(48.1308, CompareJPEG(a, b, "", 4, 0, 0, 0, 0, 0), 1e-4);
        assertEquals(6.9894, CompareJPEG(a, b, "", 5, 0, 0, 0, 0, 0), 1e-4);
        for (int count : new int[] {-1, 0, 9}) assertEquals(-1, CompareJPEG(a, b, "", count, 0, 0, 0, 0, 0));
        assertLogs("pixels2 failed ! error=-1",
            () -> assertEquals(-1, CompareJPEG(a, recycled(2, 1), "", 4, 0, 0, 0, 0, 0)));
        // The report's folder exists only on a device.
        assertLogs("resWriter Error!", () -> assertEquals(-1, CompareJPEG(a, b, "", 4, 0, 0, 0, 0, 1)));
    }
}
