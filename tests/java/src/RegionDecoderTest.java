import static com.korvolabs.images.KorvoBitmapRegionDecoderNative.*;
import static org.junit.jupiter.api.Assertions.*;

import android.graphics.Bitmap;
import com.korvolabs.images.KorvoBitmapFactory;
import com.korvolabs.images.KorvoBitmapRegionDecoderInternal;
import com.korvolabs.images.KvBitmapFactory.Options;
import java.nio.ByteBuffer;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.function.ToIntFunction;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.ValueSource;

class RegionDecoderTest extends Fixture {
    private static final int W = LARGE_WIDTH, H = LARGE_HEIGHT;

    private static KorvoBitmapRegionDecoderInternal instance(String name, boolean fromArray, Options found) {
        byte[] file = file(name);
        return fromArray ? nativeNewInstanceBuffer(padded(file), PADDING, file.length, false, found)
                         : nativeNewInstance(path(name), false, found);
    }

    private static void assertJpegRegions(long handle, String name, int s) {
        for (int format : new int[] {RGBA, RGB565}) {
            int selector = format == RGBA ? RGBA_8888 : RGB_565;
            Picture whole = handleDecode(name, format, W / s, H / s), inside = whole.crop(21, 37, 50, 40);
            Bitmap bitmap = bitmap(50, 40, format);
            Guarded buffer = new Guarded(inside.bytes().length);
            assertEquals(1, nativeDoDecodeRegionToBuffer(buffer.buffer, handle, 21, 37, 50, 40, selector, s));
            assertArrayEquals(inside.bytes(), buffer.bytes(), "at 1/" + s);
            assertEquals(1, nativeDoDecodeRegion(bitmap, handle, 21, 37, 50, 40, selector, s));
            assertPicture(inside, bitmap);

            int top = H / s - 25;
            Picture overhanging = whole.crop(-9, top, 50, 40);
            bitmap = bitmap(50, 40, format);
            assertEquals(1, nativeDoDecodeRegionEx(bitmap, handle, -9, top, 50, 40, selector, s));
            assertPicture(overhanging, bitmap);
            long[] result = {0};
            assertEquals(
                1, nativeDoDecodeRegionExToNativeBuffer(result, handle, -9, top, 50, 40, selector, s));
            assertArrayEquals(overhanging.bytes(), take(result[0], overhanging.bytes().length));

            // Over the right and bottom edges at odd offsets.
            Picture corner = whole.crop(W / s - 31, H / s - 17, 50, 40);
            bitmap = bitmap(50, 40, format);
            assertEquals(
                1, nativeDoDecodeRegionEx(bitmap, handle, W / s - 31, H / s - 17, 50, 40, selector, s));
            assertPicture(corner, bitmap);
        }
    }

    // The reduced regions of a progressive image have transforms of their own.
    @ParameterizedTest
    @CsvSource({"large.jpg, false, 4", "large.jpg, true, 4", "progressive.jpg, true, 1"})
    void aJpegRegionIsTheCrop(String name, boolean fromArray, int greatestSampleSize) {
        Options found = new Options();
        var decoder = instance(name, fromArray, found);
        assertEquals(List.of(1, W, H, decoder.mHandle),
            List.of(decoder.mType, found.outWidth, found.outHeight, found.mDecodeHandle));
        assertSize(W, H, nativeGetWidth(decoder.mHandle), nativeGetHeight(decoder.mHandle));
        for (int s = 1; s <= greatestSampleSize; s *= 2) assertJpegRegions(decoder.mHandle, name, s);

        KorvoBitmapFactory.DecodeCancel(found.mDecodeHandle);
        assertEquals(0, nativeDoDecodeRegion(bitmap(8, 8), decoder.mHandle, 0, 0, 8, 8, RGBA_8888, 1));
        assertEquals(1, nativeClean(decoder.mHandle));
        assertLogs("Illegal handle", () -> assertEquals(0, nativeClean(decoder.mHandle)));
    }

    @ParameterizedTest
    @ValueSource(booleans = {false, true})
    void aStripDecodeCanBeTakenOver(boolean finished) {
        long handle = open("large.jpg", RGBA);
        assertNull(nativeNewInstanceWithOpt(null, handle));
        assertEquals(1, KorvoBitmapFactory.PrepareJPEGFromFileIter(handle, W / 2, H / 2));
        int flags = KorvoBitmapFactory.STRIP_BUFFER | KorvoBitmapFactory.BUILD_INDEX;
        Bitmap strip = bitmap(W / 2, finished ? H / 2 + 2 : 34);
        assertEquals(finished ? 1 : 4,
            KorvoBitmapFactory.DecodeJPEGFromFileIter4PXN(handle, strip, W / 2, H / 2, flags));

        var decoder = nativeNewInstanceWithOpt(null, handle);
        assertEquals(List.of(0, handle), List.of(decoder.mType, decoder.mHandle));
        for (int s : new int[] {1, 4}) assertJpegRegions(handle, "large.jpg", s);
        assertEquals(1, nativeClean(handle));
    }

    // 101 x 75 is reduced to 51 x 38, 25 x 19 and 13 x 9, as a whole picture is.
    @ParameterizedTest
    @ValueSource(ints = {2, 4, 8})
    void theLastRowAndColumnOfAReducedImageAreDecoded(int s) {
        long handle = instance("small.jpg", false, new Options()).mHandle;
        int width = Math.round((float) WIDTH / s), height = Math.round((float) HEIGHT / s);
        int x = width - 6, y = height - 5;
        for (int[] selector :
            new int[][] {{RGBA_8888, 6 * 5 * 4}, {RGB_565, 6 * 5 * 2}, {I420, 30 + 2 * 9}}) {
            long[] result = {0};
            assertEquals(1, nativeDoDecodeRegionExToNativeBuffer(result, handle, x, y, 6, 5, selector[0], s));
            byte[] clipped = take(result[0], selector[1]);
            for (int stale : new int[] {0x11, 0xEE}) {
                Guarded out = new Guarded(selector[1]);
                for (int i = 0; i < selector[1]; i++) out.buffer.put(i, (byte) stale);
                assertEquals(1, nativeDoDecodeRegionToBuffer(out.buffer, handle, x, y, 6, 5, selector[0], s));
                assertArrayEquals(clipped, out.bytes(), "selector " + selector[0]);
            }
        }
        nativeClean(handle);
    }

    @Test
    void yuvRegionsOfOddSizesKeepTheirPlanesApart() {
        long handle = instance("large.jpg", false, new Options()).mHandle;
        long[] result = {0};
        assertEquals(1, nativeDoDecodeRegionToNativeBuffer(result, handle, 21, 37, 3, 3, 0, 1));
        byte[] rgba = take(result[0], 3 * 3 * 4);
        assertArrayEquals(handleDecode("large.jpg", RGBA, W, H).crop(21, 37, 3, 3).bytes(), rgba);
        assertEquals(1, nativeDoDecodeRegionToNativeBuffer(result, handle, 21, 37, 3, 3, 1, 1));
        byte[] yuv = take(result[0], 9 + 4 + 4);
        int red = rgba[32] & 255, green = rgba[33] & 255, blue = rgba[34] & 255;
        assertEquals(16 + (66 * red + 129 * green + 25 * blue >> 8), yuv[8] & 255);
        assertEquals(128 + (112 * red - 94 * green - 18 * blue >> 8), yuv[16] & 255);

        Picture luma = Picture.of(W, H, handleDecode("large.jpg", Options.I420, W, H).bytes());
        Guarded planes = new Guarded(9 * 7 + 2 * 5 * 4);
        assertEquals(1, nativeDoDecodeRegionToBuffer(planes.buffer, handle, 20, 36, 9, 7, I420, 1));
        assertArrayEquals(luma.crop(20, 36, 9, 7).bytes(), Arrays.copyOf(planes.bytes(), 9 * 7));
        assertEquals(1, nativeDoDecodeRegionExToNativeBuffer(result, handle, 20, 36, 9, 7, I420, 1));
        assertArrayEquals(planes.bytes(), take(result[0], planes.buffer.capacity()));
        nativeClean(handle);
    }

    @ParameterizedTest
    @ValueSource(booleans = {false, true})
    void aPngRegionIsTheCrop(boolean fromArray) {
        Options found = new Options();
        found.mDecodeHandle = 1;
        var decoder = instance("small.png", fromArray, found);
        long index = decoder.mHandle;
        assertEquals(List.of(3, WIDTH, HEIGHT, 0L),
            List.of(decoder.mType, found.outWidth, found.outHeight, found.mDecodeHandle));
        assertSize(WIDTH, HEIGHT, nativeGetPNGWidth(index), nativeGetPNGHeight(index));

        Bitmap bitmap = bitmap(50, 40);
        assertEquals(0, nativeDoDecodeRegionPNG(bitmap, index, 21, 7, 50, 40, 0, 1));
        assertPicture(
            Picture.of(WIDTH, HEIGHT, NativeSide.decode(file("small.png"), RGBA, 1)).crop(21, 7, 50, 40),
            bitmap);
        Bitmap packed = bitmap(50, 40, RGB565);
        assertEquals(1, nativeDoDecodeRegionPNGEx(packed, index, -9, 50, 50, 40, RGB_565, 1));
        assertPicture(
            Picture.of(WIDTH, HEIGHT, NativeSide.decode(file("small.png"), RGB565, 1)).crop(-9, 50, 50, 40),
            packed);

        // Reduced, at odd offsets and over the right and bottom edges, where 101 x 75 halves to 51 x 38.
        for (int format : new int[] {RGBA, RGB565}) {
            Picture half = Picture.of(51, 38, NativeSide.decode(file("small.png"), format, 2));
            for (int[] at : new int[][] {{21, 7}, {-9, 51}, {77, 47}}) {
                Bitmap tile = bitmap(25, 20, format);
                assertEquals(1,
                    nativeDoDecodeRegionPNGEx(
                        tile, index, at[0], at[1], 50, 40, format == RGBA ? RGBA_8888 : RGB_565, 2));
                assertPicture(half.crop(Math.floorDiv(at[0], 2), Math.floorDiv(at[1], 2), 25, 20), tile);
            }
        }

        assertEquals(-1, nativeDoDecodeRegionPNG(bitmap, index, 0, 2 * HEIGHT, 50, 40, 0, 1));
        assertEquals(-1, nativeDoDecodeRegionPNG(recycled(50, 40), index, 0, 0, 50, 40, 0, 1));
        assertEquals(-1, nativeDoDecodeRegionPNGEx(recycled(50, 40), index, 0, 0, 50, 40, RGBA_8888, 1));
        assertEquals(-1, nativeDoDecodeRegionPNG(packed, index, 0, 0, 50, 40, RGB_565, 1));
        assertEquals(-1, nativeDoDecodeRegionPNGEx(packed, index, 0, 0, 50, 40, RGBA_8888, 1));
        assertEquals(1, nativeDoDecodeRegionPNGEx(packed, index, 0, 0, 50, 40, RGBA_8888, 2));
        assertEquals(1, nativePNGClean(index));

        // Cleaned, say once explicitly and again when finalised, the index is refused untouched.
        assertEquals(0, nativePNGClean(index));
        assertSize(-1, -1, nativeGetPNGWidth(index), nativeGetPNGHeight(index));
        assertEquals(-1, nativeDoDecodeRegionPNG(bitmap, index, 0, 0, 50, 40, 0, 1));
        assertEquals(-1, nativeDoDecodeRegionPNGEx(packed, index, 0, 0, 50, 40, RGB_565, 1));
    }

    private interface RegionDecode {
        int run(ByteBuffer out, long handle, int selector);
    }

    /** An 8 x 8 bitmap whose pixels are seen through a buffer. */
    private static int intoBitmap(ByteBuffer out, ToIntFunction<Bitmap> decode) {
        Bitmap bitmap = bitmap(8, 8);
        bitmap.copyPixelsFromBuffer(out.duplicate());
        int answer = decode.applyAsInt(bitmap);
        bitmap.copyPixelsToBuffer(out.duplicate());
        return answer;
    }

    // NV12 is for the clipping JPEG decodes, and no PNG has a YUV layout.
    @Test
    void aSelectorOfNoLayoutIsRefusedUntouched() {
        List<RegionDecode> jpegPlain =
            List.of((out, h, selector)
                        -> intoBitmap(out, b -> nativeDoDecodeRegion(b, h, 0, 0, 8, 8, selector, 1)),
                (out, h, selector) -> nativeDoDecodeRegionToBuffer(out, h, 0, 0, 8, 8, selector, 1));
        List<RegionDecode> jpegClipping =
            List.of((out, h, selector)
                        -> intoBitmap(out, b -> nativeDoDecodeRegionEx(b, h, -3, -3, 8, 8, selector, 1)),
                (out, h, selector) -> {
                    long[] result = {0};
                    int answer = nativeDoDecodeRegionExToNativeBuffer(result, h, -3, -3, 8, 8, selector, 1);
                    if (result[0] != 0)
                        out.put(0, take(result[0], 1));
                    return answer;
                });
        List<RegionDecode> png = List.of(
            (out, index, selector)
                -> intoBitmap(out, b -> nativeDoDecodeRegionPNGEx(b, index, -3, -3, 8, 8, selector, 1)));
        int[] unknown = {3, 7, 18, 99, -1};
        long jpeg = instance("small.jpg", false, new Options()).mHandle,
             index = instance("small.png", false, new Options()).mHandle;
        List<String> answered = new ArrayList<>();
        for (Object[] row :
            new Object[][] {{jpegPlain, jpeg, new int[] {NV12}}, {jpegPlain, jpeg, unknown},
                {jpegClipping, jpeg, unknown}, {png, index, new int[] {I420, NV12}}, {png, index, unknown}}) {
            @SuppressWarnings("unchecked") List<RegionDecode> decodes = (List<RegionDecode>) row[0];
            for (int d = 0; d < decodes.size(); d++) {
                for (int selector : (int[]) row[2]) {
                    ByteBuffer out = ByteBuffer.allocateDirect(8 * 8 * 4);
                    for (int i = 0; i < out.capacity(); i++) out.put(i, (byte) 0x5A);
                    int answer = decodes.get(d).run(out, (long) row[1], selector);
                    boolean untouched = true;
                    for (int i = 0; i < out.capacity(); i++) untouched &= out.get(i) == 0x5A;
                    if (answer != 0 || !untouched)
                        answered.add((row[1].equals(jpeg) ? "JPEG " : "PNG ") + d + " selector " + selector);
                }
            }
        }
        assertEquals(List.of(), answered);
        assertEquals(1, nativeClean(jpeg));
        assertEquals(1, nativePNGClean(index));
    }

    @Test
    void unfitImagesAndOutputsAreRefused() {
        for (String name : List.of("narrow.jpg", "small.gif")) {
            assertLogs("Image File is not JPEG", () -> assertNull(instance(name, true, new Options())));
        }
        assertLogs(
            "Can't Create DecInfo", () -> assertNull(nativeNewInstance("/absent", false, new Options())));
        assertNull(instance("small.jpg", false, null));
        for (String name : List.of("large.jpg", "small.png")) {
            byte[] file = file(name);
            Options found = new Options();
            assertNull(nativeNewInstanceBuffer(file, 0, file.length / 2, false, found));
            assertEquals(0, found.mDecodeHandle);
            assertNull(nativeNewInstanceBuffer(file, 1, file.length, false, found));
        }

        long handle = instance("small.jpg", false, new Options()).mHandle;
        for (Bitmap unfit : List.of(bitmap(8, 7), bitmap(8, 8, RGB565), recycled(8, 8))) {
            assertEquals(-1, nativeDoDecodeRegion(unfit, handle, 0, 0, 8, 8, RGBA_8888, 1));
            assertEquals(-1, nativeDoDecodeRegionEx(unfit, handle, 0, 0, 8, 8, RGBA_8888, 1));
        }
        assertEquals(0,
            nativeDoDecodeRegionToBuffer(ByteBuffer.allocateDirect(255), handle, 0, 0, 8, 8, RGBA_8888, 1));
        long[] result = {0};
        for (int s : new int[] {-1, 0, 3}) {
            assertEquals(0, nativeDoDecodeRegion(bitmap(8, 8), handle, 0, 0, 8, 8, RGBA_8888, s));
            assertEquals(0, nativeDoDecodeRegionExToNativeBuffer(result, handle, 0, 0, 8, 8, RGBA_8888, s));
        }
        assertEquals(0, result[0]);
        assertLogs("nativeDoDecodeRegionToNativeBuffer : nativeHandleArray is wrong !",
            () -> assertEquals(0, nativeDoDecodeRegionToNativeBuffer(new long[0], handle, 0, 0, 8, 8, 0, 1)));
        nativeClean(handle);
    }
}
