import static com.korvolabs.images.KorvoBitmapFactory.*;
import static org.junit.jupiter.api.Assertions.*;

import android.graphics.Bitmap;
import com.korvolabs.images.KorvoBitmapRegionDecoderNative;
import com.korvolabs.images.KvBitmapFactory.Options;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.util.Arrays;
import java.util.List;
import java.util.function.LongToIntFunction;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.ValueSource;

class StripTest extends Fixture {
    private static final int W = LARGE_WIDTH, H = LARGE_HEIGHT, ROWS = 32;

    private final Picture whole = handleDecode("large.jpg", RGBA, W, H);

    private static long prepared(String name, int format, int width, int height) {
        long handle = open(name, format);
        int answer = MORE;
        while (answer == MORE) answer = PrepareJPEGFromFileIter(handle, width, height);
        assertEquals(FINISHED, answer);
        return handle;
    }

    private static long prepared() { return prepared("large.jpg", RGBA, W, H); }

    private static int answerAt(int top, int height) { return top + ROWS < height ? MORE : FINISHED; }

    // Compares the strip at that row, with those of its margins that lie inside the picture.
    private static void assertMarginStrip(Picture expected, int top, int margin, byte[] strip) {
        int first = Math.max(top - margin, 0),
            count = Math.min(top + ROWS + margin, expected.height()) - first;
        Picture actual = new Picture(expected.width(), ROWS + 2 * margin, expected.pixelBytes(), strip);
        assertArrayEquals(expected.rows(first, count), actual.rows(first - top + margin, count));
    }

    @ParameterizedTest
    @CsvSource({"large.jpg, 7, 1", "large.jpg, 0, 2", "progressive.jpg, 7, 4"})
    void stripsJoinToTheWhole(String name, int format, int s) {
        int w = W / s, h = H / s;
        Picture expected = handleDecode(name, format, w, h);
        long[] handles = new long[4];
        Arrays.setAll(handles, i -> prepared(name, format, w, h));
        Bitmap full = bitmap(w, h, format), margins = bitmap(w, ROWS + 2, format);
        for (int top = 0; top < h; top += ROWS) {
            int rows = Math.min(ROWS, h - top), answer = answerAt(top, h);
            assertEquals(answer, DecodeJPEGFromFileIter(handles[0], full, w, h, 0, ROWS));

            Guarded strip = new Guarded(w * rows * expected.pixelBytes());
            assertEquals(answer,
                DecodeJPEGFromFileIterToBuffer(handles[1], strip.buffer, rows, w, h, STRIP_BUFFER, ROWS));
            assertArrayEquals(expected.rows(top, rows), strip.bytes());

            assertEquals(answer, DecodeJPEGFromFileIter4PXN(handles[2], margins, w, h, STRIP_BUFFER));
            assertMarginStrip(expected, top, 1, Picture.of(margins).bytes());

            strip = new Guarded(margins.getByteCount());
            assertEquals(answer,
                DecodeJPEGFromFileIter4PXNToBuffer(handles[3], strip.buffer, 0, w, h, STRIP_BUFFER, ROWS));
            assertMarginStrip(expected, top, 1, strip.bytes());
        }
        assertPicture(expected, full);
        for (long handle : handles) assertFalse(close(handle));
    }

    @ParameterizedTest
    @ValueSource(ints = {176, 101})
    void tilesOverlapAndGatherIntoThePicture(int step) {
        long handle = prepared(), gathered = createNativeBuffer(W, H, 4);
        int[] edges = {0, step + 1, step - 1, 2 * step + 1, 2 * step - 1, W};
        for (int top = 0; top < H; top += ROWS) {
            long[] tiles = {gathered, top, 0};
            assertEquals(answerAt(top, H),
                DecodeJPEGFromFileIter4PXNToNativeBufferArray(
                    handle, STRIP_BUFFER, W, H, tiles, step, ROWS, 0));
            for (int i = 0; i < tiles.length; i++) {
                int left = edges[2 * i], columns = edges[2 * i + 1] - left;
                assertMarginStrip(
                    whole.crop(left, 0, columns, H), top, 1, take(tiles[i], columns * (ROWS + 2) * 4));
            }
        }
        assertArrayEquals(whole.bytes(), take(gathered, W * H * 4));
        assertTrue(close(handle));
    }

    @Test
    void anNv12TileAtAnOddColumnKeepsItsChromaPairs() {
        int rows = ROWS + 4, step = 201, left = step - 2, columns = W - left;
        long plain = prepared("large.jpg", Options.NV12, W, H),
             tiled = prepared("large.jpg", Options.NV12, W, H);
        Guarded strip = new Guarded(W * rows * 3 / 2);
        assertEquals(
            MORE, DecodeJPEGFromFileIter4PXNToBuffer(plain, strip.buffer, 0, W, H, STRIP_BUFFER, ROWS));
        Picture planes = Picture.of(W, rows * 3 / 2, strip.bytes());
        byte[] luma = planes.crop(left, 0, columns, rows).bytes();
        byte[] chroma = planes.crop(left - 1, rows, columns + 1, rows / 2).bytes();

        long[] tiles = new long[2];
        assertEquals(MORE,
            DecodeJPEGFromFileIter4PXNToNativeBufferArray(tiled, STRIP_BUFFER, W, H, tiles, step, ROWS, 0));
        recycleNativeBuffer(tiles[0]);
        int size = luma.length + chroma.length;
        assertArrayEquals(ByteBuffer.allocate(size).put(luma).put(chroma).array(), take(tiles[1], size));
        assertEquals(
            List.of(MORE, MORE), List.of(AbortJPEGFromFileIter(plain), AbortJPEGFromFileIter(tiled)));
    }

    @Test
    void tilesEndAtTheFirstThatLeavesTheStrip() {
        long handle = prepared();
        long[] tiles = new long[5];
        assertEquals(FAILED,
            DecodeJPEGFromFileIter4PXNToNativeBufferArray(handle, STRIP_BUFFER, W, H, tiles, 200, ROWS, 0));
        assertEquals(List.of(true, true, false, false, false),
            Arrays.stream(tiles).mapToObj(tile -> tile != 0).toList());

        // A tile that is left in element 0 is not mistaken for a buffer of the whole picture.
        long[] again = {tiles[0], ROWS};
        assertEquals(MORE,
            DecodeJPEGFromFileIter4PXNToNativeBufferArray(handle, STRIP_BUFFER, W, H, again, 200, ROWS, 0));
        assertMarginStrip(whole.crop(0, 0, 201, H), 0, 1, take(tiles[0], 201 * (ROWS + 2) * 4));
        for (long tile : new long[] {tiles[1], again[0], again[1]}) recycleNativeBuffer(tile);
        assertTrue(close(handle));
    }

    private static byte[] saveMidpoints(String name, int width, int height, int count) {
        byte[] stored = new byte[4 + count * MIDPOINT_BYTES];
        Bitmap bitmap = bitmap(width, height);
        assertEquals(1, DecodeJPEGGetMidpoint(open(name, RGBA), bitmap, stored, count, width, height, 1));
        assertPicture(handleDecode(name, RGBA, width, height), bitmap);
        return stored;
    }

    @Test
    void midpointsResumeAtTheSameRows() {
        byte[] stored = padded(saveMidpoints("large.jpg", W, H, 3));
        assertEquals(3, GetMidPointCount(stored, PADDING));
        long handle = open("large.jpg", RGBA);
        assertEquals(FINISHED, PrepareJPEGFromFileIterMidpoint(handle, stored, PADDING, W, H));
        Guarded strip = new Guarded(W * (ROWS + 2) * 4);
        int[] starts = {0, 0, 0, 0, H};
        for (int i = 1; i <= 3; i++) starts[i] = (GetJPEGMidPoint(handle, 1, i) + ROWS - 1) / ROWS * ROWS;
        // In any order, except that the last strip ends the handle.
        for (int part : new int[] {2, 0, 1, 3}) {
            assertTrue(starts[part] < starts[part + 1]);
            for (int top = starts[part]; top < starts[part + 1]; top += ROWS) {
                assertEquals(answerAt(top, H),
                    DecodeJPEGFromFileIter4PXNToBufferMidpoint(
                        handle, strip.buffer, part + 1, 0, W, H, STRIP_BUFFER, ROWS));
                int rows = Math.min(ROWS, H - top);
                assertArrayEquals(
                    whole.rows(top, rows), Picture.of(W, ROWS + 2, strip.bytes()).rows(1, rows));
            }
        }
        assertFalse(close(handle));
    }

    private static byte[] withInt(byte[] bytes, int offset, int value) {
        return ByteBuffer.wrap(bytes.clone()).order(ByteOrder.LITTLE_ENDIAN).putInt(offset, value).array();
    }

    @Test
    void storedMidpointsEndAtTheFirstBadOne() {
        byte[] good = saveMidpoints("large.jpg", W, H, 3);
        int second = 4 + MIDPOINT_BYTES, position = 8, bitCount = 32, blockRow = 52;
        record Case(byte[] stored, int offset, int usable) {}
        for (Case c : List.of(new Case(null, 0, 0), new Case(good, -1, 0), new Case(good, good.length - 2, 0),
                 new Case(withInt(good, 0, -5), 0, 0), new Case(withInt(good, 0, 1 << 30), 0, 3),
                 new Case(withInt(new byte[good.length], 0, 3), 0, 0),
                 new Case(saveMidpoints("small.jpg", WIDTH, HEIGHT, 2), 0, 0),
                 new Case(Arrays.copyOf(good, good.length - 1), 0, 2),
                 new Case(withInt(good, second + position, 1 << 30), 0, 1),
                 new Case(withInt(good, second + bitCount, 200), 0, 1),
                 new Case(withInt(good, second + blockRow, H / 16 + 1), 0, 1))) {
            long handle = open("large.jpg", RGBA);
            assertEquals(FINISHED, PrepareJPEGFromFileIterMidpoint(handle, c.stored, c.offset, W, H));
            for (int index = 1; index <= 4; index++)
                assertEquals(index <= c.usable, GetJPEGMidPoint(handle, 1, index) != 0);
            assertTrue(close(handle));
        }
        for (int count : new int[] {-1, 4, 5}) {
            assertEquals(
                0, DecodeJPEGGetMidpoint(open("large.jpg", RGBA), bitmap(W, H), good, count, W, H, 1));
        }
    }

    private static void assertFails(boolean keepsHandle, String message, LongToIntFunction call) {
        long handle = prepared();
        Runnable failure = () -> assertEquals(FAILED, call.applyAsInt(handle));
        if (message == null) {
            failure.run();
        } else {
            assertLogs(message, failure);
        }
        assertEquals(keepsHandle, close(handle));
    }

    @Test
    void aRefusalKeepsTheHandleAndAFailureDestroysIt() {
        Bitmap low = bitmap(W, 16);
        ByteBuffer small = ByteBuffer.allocateDirect(W * 4), heap = ByteBuffer.allocate(1);
        assertFails(true, "DecodeJPEGFromFileIter Iteration Buffer Height is error #1 : 20 16",
            h -> DecodeJPEGFromFileIter(h, low, W, 20, 1, ROWS));
        assertFails(true, "DecodeJPEGFromFileIter Iteration Buffer Height is error #2 : 32 16",
            h -> DecodeJPEGFromFileIter(h, low, W, H, 3, ROWS));
        assertFails(true, "ToBuffer Iteration Buffer Height is error #3 : 648 1",
            h -> DecodeJPEGFromFileIterToBuffer(h, small, 1, W, H, 0, ROWS));
        assertFails(true, "4PXN use FullBuffer is not supported is error #3 : 648 14",
            h -> DecodeJPEGFromFileIter4PXN(h, low, W, H, 0));
        assertFails(true, " : FullBuffer is not supported",
            h -> DecodeJPEGFromFileIter4PXNToNativeBufferArray(h, 2, W, H, new long[2], 8, ROWS, 0));
        assertFails(true, null,
            h -> DecodeJPEGFromFileIter4PXNToNativeBufferArray(h, 1, W, H, new long[1], 8, ROWS, 0));
        assertFails(true, null, h -> DecodeJPEGFromFileIterToBuffer(h, small, ROWS, W, H, 1, ROWS));
        assertFails(true, null, h -> DecodeJPEGFromFileIter4PXNToBuffer(h, small, 0, W, H, 1, ROWS));
        assertFails(
            true, null, h -> DecodeJPEGFromFileIter4PXNToBuffer(h, small, 0, W, H, 1, Integer.MAX_VALUE));
        assertFails(true, null, h -> DecodeJPEGFromFileIter(h, null, W, H, 1, ROWS));

        assertFails(false, "DecodeJPEGFromFileIter : AndroidBitmap_lockPixels() failed ! error=-1",
            h -> DecodeJPEGFromFileIter(h, recycled(W, H), W, H, 0, ROWS));
        assertFails(false, "GetDirectBufferAddress() failed ! error=0",
            h -> DecodeJPEGFromFileIterToBuffer(h, heap, H, W, H, 0, ROWS));
        // The sizes that are claimed fit the bitmap, but those that were prepared do not.
        assertFails(false, null, h -> DecodeJPEGFromFileIter(h, low, W, 16, 1, ROWS));
        assertFails(false, null, h -> DecodeJPEGFromFileIter4PXN(h, bitmap(8, 34), 8, H, 1));

        long png = open("small.png", RGBA);
        assertEquals(FAILED, PrepareJPEGFromFileIter(png, WIDTH, HEIGHT));
        assertLogs(
            "DecodeJPEGFromFileIter : pDecInfo is NULL", () -> DecodeJPEGFromFileIter(png, low, 8, 8, 0, 8));
    }

    @ParameterizedTest
    @ValueSource(ints = {0, 1})
    void stripsGoOnAfterOtherUsesOfTheirHandle(int readWhole) {
        Options options = new Options();
        assertEquals(1, nativeCreateDecFileInfo(path("large.jpg"), options, readWhole));
        long handle = options.mDecodeHandle;
        assertEquals(FINISHED, PrepareJPEGFromFileIter(handle, W, H));
        Guarded strip = new Guarded(W * ROWS * 4), half = new Guarded(W * ROWS * 2);
        for (int top = 0; top < H / 2; top += ROWS) {
            assertEquals(
                MORE, DecodeJPEGFromFileIterToBuffer(handle, strip.buffer, ROWS, W, H, STRIP_BUFFER, ROWS));
            assertArrayEquals(whole.rows(top, ROWS), strip.bytes());

            assertEquals(1, nativeGetExifData(path("large.jpg"), handle, options));
            assertEquals(1,
                KorvoBitmapRegionDecoderNative.nativeDoDecodeRegionToBuffer(
                    half.buffer, handle, 0, 0, 8, 8, KorvoBitmapRegionDecoderNative.RGB_565, 1));
            // The strips are still RGBA_8888, and too large for this buffer.
            assertEquals(
                FAILED, DecodeJPEGFromFileIterToBuffer(handle, half.buffer, ROWS, W, H, STRIP_BUFFER, ROWS));
        }
        assertTrue(close(handle));
    }

    @Test
    void aCancelStopsTheNextStrip() {
        for (LongToIntFunction cancel :
            List.<LongToIntFunction>of(h -> DecodeCancel(h), h -> RegionMapCancel(h))) {
            long handle = prepared();
            assertEquals(CANCELLED, cancel.applyAsInt(handle));
            assertEquals(CANCELLED, DecodeJPEGFromFileIter(handle, bitmap(W, H), W, H, 0, ROWS));
            assertFalse(close(handle));
        }
    }
}
