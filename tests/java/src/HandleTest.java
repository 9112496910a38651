import static com.korvolabs.images.KorvoBitmapFactory.*;
import static org.junit.jupiter.api.Assertions.*;

import android.graphics.Bitmap;
import com.korvolabs.images.KvBitmapFactory.Options;
import java.nio.ByteBuffer;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.function.LongToIntFunction;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

class HandleTest extends Fixture {
    private static void assertConsumes(int answer, long handle, LongToIntFunction call) {
        assertEquals(answer, call.applyAsInt(handle));
        assertFalse(close(handle));
    }

    private interface BitmapDecode {
        int run(long handle, Bitmap bitmap, int width, int height, int sampleSize);
    }

    private static final List<BitmapDecode> BITMAP_DECODES =
        List.of((handle, bitmap, w, h, s)
                    -> nativeDecodeJPEG(handle, bitmap, w, h, s),
            (handle, bitmap, w, h, s)
                -> DecodeJPEGThumbnail(handle, bitmap, w, h, s),
            (handle, bitmap, w, h, s)
                -> DecodeJPEGFromFile((int) handle, bitmap, w, h, s),
            (handle, bitmap, w, h, s)
                -> DecodeJPEGGetMidpoint(handle, bitmap, null, 0, w, h, s),
            (handle, bitmap, w, h, s) -> PartialDecodeJPEGFromFile(handle, bitmap, 0, 0, w* s, h* s, s));

    @ParameterizedTest
    @CsvSource({"large.jpg, 7, 1", "large.jpg, 0, 2", "large.jpg, 7, 8", "progressive.jpg, 7, 4",
        "large.jpg, 19, 2"})
    void
    everyOutputHasTheNativePixels(String name, int format, int s) {
        int w = LARGE_WIDTH / s, h = LARGE_HEIGHT / s;
        Picture expected = handleDecode(name, format, w, h);
        for (BitmapDecode decode : format == Options.NV12 ? List.<BitmapDecode>of() : BITMAP_DECODES) {
            Bitmap bitmap = bitmap(w, h, format);
            assertConsumes(1, open(name, format), handle -> decode.run(handle, bitmap, w, h, s));
            assertPicture(expected, bitmap);
        }
        Guarded out = new Guarded(expected.bytes().length);
        assertConsumes(
            1, open(name, format), handle -> DecodeJPEGThumbnailToBuffer((int) handle, out.buffer, w, h, s));
        assertArrayEquals(expected.bytes(), out.bytes());
        long[] result = {0};
        assertConsumes(
            1, open(name, format), handle -> DecodeJPEGThumbnailToNativeBuffer(handle, result, w, h, s));
        assertArrayEquals(expected.bytes(), take(result[0], expected.bytes().length));
    }

    @ParameterizedTest
    @CsvSource({"21, 37, 1", "21, 37, 2", "21, 37, 4", "100, 150, 4"})
    void aRectangleIsTheCrop(int x, int y, int s) {
        Picture expected =
            handleDecode("large.jpg", RGBA, LARGE_WIDTH / s, LARGE_HEIGHT / s).crop(x, y, 50, 40);
        Guarded out = new Guarded(expected.bytes().length);
        assertConsumes(1, open("large.jpg", RGBA),
            handle -> PartialDecodeJPEGToBuffer(handle, out.buffer, x * s, y * s, 50 * s, 40 * s, s));
        assertArrayEquals(expected.bytes(), out.bytes());
    }

    /** Its luma, and the picture's 4:2:0 chroma from (x / 2, y / 2) on; the rectangle lies inside. */
    private static byte[] yuvCrop(
        byte[] picture, int format, int width, int height, int x, int y, int columns, int rows) {
        int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
        int partWidth = (columns + 1) / 2, partHeight = (rows + 1) / 2;
        byte[] part = new byte[columns * rows + 2 * partWidth * partHeight];
        for (int row = 0; row < rows; row++)
            System.arraycopy(picture, (y + row) * width + x, part, row * columns, columns);
        boolean paired = format != Options.I420;
        int planes = paired ? 1 : 2, sampleBytes = paired ? 2 : 1;
        for (int p = 0; p < planes; p++) {
            int from = width * height + p * chromaWidth * chromaHeight;
            int to = columns * rows + p * partWidth * partHeight;
            for (int row = 0; row < partHeight; row++) {
                System.arraycopy(picture, from + ((y / 2 + row) * chromaWidth + x / 2) * sampleBytes, part,
                    to + row * partWidth * sampleBytes, partWidth * sampleBytes);
            }
        }
        return part;
    }

    @ParameterizedTest
    @CsvSource({"large.jpg, 2, 21, 37, 1", "large.jpg, 18, 20, 37, 2", "large.jpg, 19, 21, 36, 4",
        "progressive.jpg, 2, 21, 37, 2", "large444.jpg, 2, 21, 37, 1", "large444.jpg, 19, 21, 36, 1",
        "large444.jpg, 18, 20, 37, 2", "large444.jpg, 2, 11, 35, 8"})
    void
    aYuvRectangleHasTheChromaOfTheWhole(String name, int format, int x, int y, int s) {
        int w = LARGE_WIDTH / s, h = LARGE_HEIGHT / s, columns = 50, rows = 39;
        byte[] expected =
            yuvCrop(handleDecode(name, format, w, h).bytes(), format, w, h, x, y, columns, rows);
        Guarded out = new Guarded(expected.length);
        assertConsumes(1, open(name, format),
            handle -> PartialDecodeJPEGToBuffer(handle, out.buffer, x * s, y * s, columns * s, rows * s, s));
        assertArrayEquals(expected, out.bytes());
    }

    @Test
    void aHandleNeedsNothingOfTheCallThatMadeIt() {
        byte[] file = file("small.jpg"), array = padded(file);
        Options[] made = {new Options(), new Options(), new Options()};
        assertEquals(1, nativeCreateDecBufferInfo(array, PADDING, file.length, made[0]));
        assertEquals(1, CreateDecodeInfoFromBuffer(array, PADDING, file.length, made[1]));
        assertEquals(1, CreateDecodeInfoFromFile(path("small.jpg"), made[2], 0));
        Arrays.fill(array, (byte) 0);
        for (Options found : made) {
            assertEquals(List.of(WIDTH, HEIGHT, 0, "image/jpeg"),
                List.of(found.mWidth, found.mHeight, found.outWidth, found.outMimeType));
            Bitmap bitmap = bitmap(WIDTH, HEIGHT);
            assertEquals(1, nativeDecodeJPEG(found.mDecodeHandle, bitmap, WIDTH, HEIGHT, 1));
            assertPicture(handleDecode("small.jpg", RGBA, WIDTH, HEIGHT), bitmap);
        }
        assertLogs("notes.txt isn't a jpeg file",
            () -> assertEquals(0, nativeCreateDecFileInfo(path("notes.txt"), made[0], 1)));
        assertEquals(0, made[0].mDecodeHandle);
    }

    @Test
    void aFailedDecodeDestroysItsHandleUnlessTheOutputIsNull() {
        for (BitmapDecode decode : BITMAP_DECODES) {
            for (Bitmap unfit : List.of(bitmap(WIDTH, HEIGHT - 1), bitmap(WIDTH, HEIGHT, RGB565))) {
                assertConsumes(
                    0, open("small.jpg", RGBA), handle -> decode.run(handle, unfit, WIDTH, HEIGHT, 1));
            }
            assertLogs("DecodeJPEGFromFile : AndroidBitmap_lockPixels() failed ! error=-1",
                ()
                    -> assertConsumes(
                        0, open("small.jpg", RGBA), handle -> decode.run(handle, recycled(8, 8), 8, 8, 1)));
            assertConsumes(0, open("small.bmp", RGBA), handle -> decode.run(handle, bitmap(8, 8), 8, 8, 1));

            long kept = open("small.jpg", RGBA);
            assertEquals(0, decode.run(kept, null, 8, 8, 1));
            assertTrue(close(kept));
            assertEquals(0, decode.run(kept, bitmap(8, 8), 8, 8, 1));
        }
        ByteBuffer buffer = ByteBuffer.allocateDirect(1 << 16);
        for (int s : new int[] {0, 16}) {
            assertLogs("Width and Height coudn't be Zero",
                ()
                    -> assertConsumes(0, open("small.jpg", RGBA),
                        handle -> PartialDecodeJPEGToBuffer(handle, buffer, 0, 0, 8, 8, s)));
        }
        assertLogs("DecodeJPEGThumbnailToNativeBuffer : Out of memory.",
            ()
                -> assertConsumes(0, open("small.jpg", RGBA),
                    handle -> DecodeJPEGThumbnailToNativeBuffer(handle, new long[1], -1, 8, 1)));
        long kept = open("small.jpg", RGBA);
        assertLogs("nativeHandleArray is wrong !",
            () -> assertEquals(0, DecodeJPEGThumbnailToNativeBuffer(kept, new long[0], 8, 8, 1)));
        assertTrue(close(kept));
    }

    @Test
    void cancelsMayRaceWithTheDecodeThatDestroysTheHandle() {
        Bitmap bitmap = bitmap(LARGE_WIDTH, LARGE_HEIGHT);
        int stopped = 0;
        for (int round = 0; round < 50 || (stopped == 0 && round < 5000); round++) {
            long handle = open("large.jpg", RGBA);
            var decode = CompletableFuture.supplyAsync(
                () -> nativeDecodeJPEG(handle, bitmap, LARGE_WIDTH, LARGE_HEIGHT, 1));
            while (!decode.isDone()) assertEquals(CANCELLED, DecodeCancel(handle));
            if (decode.join() == 0)
                stopped++;
        }
        assertNotEquals(0, stopped);
    }

    @Test
    void nativeBuffersHaveTheirSize() {
        assertNotNull(take(createNativeBuffer(30, 20, 4), 30 * 20 * 4));
        int huge = Integer.MAX_VALUE;
        for (int[] size : new int[][] {{0, 9, 4}, {9, 9, 0}, {9, -1, 4}, {huge, huge, huge}}) {
            assertEquals(0, createNativeBuffer(size[0], size[1], size[2]));
        }
    }
}
