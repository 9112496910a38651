import static com.korvolabs.images.KorvoBitmapFactory.*;
import static org.junit.jupiter.api.Assertions.*;

import android.graphics.Bitmap;
import com.korvolabs.images.KorvoBitmapRegionDecoderNative;
import com.korvolabs.images.KorvoDngBitmap;
import com.korvolabs.images.KvBitmapFactory.Options;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.function.ToIntFunction;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * A buffer that Java may only read, or an immutable bitmap, is refused untouched by every method that would
 * write into it, as one that is too small is; what is only read may be either.
 */
class UnwritableOutputTest extends Fixture {
    private static final int SIZE = 1 << 16, ROWS = 16;
    private static final byte STALE = 0x5A;

    private final byte[] jpeg = file("small.jpg");

    private static long prepared() {
        long handle = open("small.jpg", RGBA);
        assertEquals(FINISHED, PrepareJPEGFromFileIter(handle, WIDTH, HEIGHT));
        return handle;
    }

    /** Each opens what it needs, decodes into the buffer and lets go of what is left. */
    private List<ToIntFunction<ByteBuffer>> decodes() {
        String path = path("small.jpg");
        return List.of(buffer
            -> nativeDecodeByteArrayToBuffer(jpeg, buffer, 0, jpeg.length, options(RGBA, 1)),
            buffer
            -> nativeDecodeFileToBuffer(path, buffer, options(RGBA, 1)),
            buffer
            -> nativePartialDecodeByteArrayToBuffer(
                jpeg, buffer, 0, jpeg.length, 3, 2, 50, 40, options(RGBA, 1)),
            buffer
            -> DecodeJPEGThumbnailToBuffer((int) open("small.jpg", RGBA), buffer, WIDTH, HEIGHT, 1),
            buffer
            -> PartialDecodeJPEGToBuffer(open("small.jpg", RGBA), buffer, 3, 2, 50, 40, 1),
            buffer
            -> stripOf(
                h -> DecodeJPEGFromFileIterToBuffer(h, buffer, ROWS, WIDTH, HEIGHT, STRIP_BUFFER, ROWS)),
            buffer
            -> stripOf(
                h -> DecodeJPEGFromFileIter4PXNToBuffer(h, buffer, 0, WIDTH, HEIGHT, STRIP_BUFFER, ROWS)),
            buffer
            -> stripOf(h
                -> DecodeJPEGFromFileIter4PXNToBufferMidpoint(
                    h, buffer, 1, 0, WIDTH, HEIGHT, STRIP_BUFFER, ROWS)),
            buffer -> {
                long handle =
                    KorvoBitmapRegionDecoderNative.nativeNewInstance(path, false, new Options()).mHandle;
                int answer = KorvoBitmapRegionDecoderNative.nativeDoDecodeRegionToBuffer(
                    buffer, handle, 3, 2, 50, 40, KorvoBitmapRegionDecoderNative.RGBA_8888, 1);
                assertEquals(1, KorvoBitmapRegionDecoderNative.nativeClean(handle));
                return answer;
            });
    }

    /** A strip that is refused keeps its handle, and the answer tells so: 16 more. */
    private static int stripOf(ToIntFunction<Long> decode) {
        long handle = prepared();
        int answer = decode.applyAsInt(handle);
        return close(handle) ? answer + 16 : answer;
    }

    private static ByteBuffer stale(ByteBuffer buffer) {
        for (int i = 0; i < buffer.capacity(); i++) buffer.put(i, STALE);
        return buffer;
    }

    private static boolean isStale(ByteBuffer buffer) {
        for (int i = 0; i < buffer.capacity(); i++) {
            if (buffer.get(i) != STALE)
                return false;
        }
        return true;
    }

    @Test
    void aReadOnlyBufferIsRefusedUntouched(@TempDir Path folder) throws IOException {
        Path file = folder.resolve("mapped");
        byte[] contents = new byte[SIZE];
        Arrays.fill(contents, STALE);
        Files.write(file, contents);
        try (FileChannel channel = FileChannel.open(file, StandardOpenOption.READ)) {
            ByteBuffer mapped = channel.map(FileChannel.MapMode.READ_ONLY, 0, SIZE);
            List<ToIntFunction<ByteBuffer>> decodes = decodes();
            List<String> written = new ArrayList<>();
            for (int i = 0; i < decodes.size(); i++) {
                ToIntFunction<ByteBuffer> decode = decodes.get(i);
                int refusal = decode.applyAsInt(ByteBuffer.allocateDirect(1));
                assertNotEquals(refusal, decode.applyAsInt(ByteBuffer.allocateDirect(SIZE)), "method " + i);
                ByteBuffer view = stale(ByteBuffer.allocateDirect(SIZE)).asReadOnlyBuffer();
                for (ByteBuffer readOnly : List.of(view, mapped)) {
                    int answer = decode.applyAsInt(readOnly);
                    if (answer != refusal || !isStale(readOnly))
                        written.add("method " + i + (readOnly == view ? " into a view" : " into a mapping"));
                }
            }
            assertEquals(List.of(), written);
        }
    }

    /** A bitmap writer: the size of bitmap that it fills, and the call that fills it. */
    private record BitmapDecode(int width, int height, ToIntFunction<Bitmap> run) {}

    private List<BitmapDecode> bitmapDecodes() {
        String path = path("small.jpg");
        byte[] png = file("small.png"), camera = file("camera.dng");
        double[] black = new double[KorvoDngBitmap.BLACK_LEVELS],
                 white = new double[KorvoDngBitmap.WHITE_LEVELS];
        return List.of(
            new BitmapDecode(50, 40,
                bitmap
                -> regionOf(path,
                    h -> KorvoBitmapRegionDecoderNative.nativeDoDecodeRegion(bitmap, h, 3, 2, 50, 40, 0, 1))),
            new BitmapDecode(50, 40,
                bitmap
                -> regionOf(path,
                    h
                    -> KorvoBitmapRegionDecoderNative.nativeDoDecodeRegionEx(
                        bitmap, h, -3, 2, 50, 40, 0, 1))),
            new BitmapDecode(50, 40,
                bitmap -> {
                    long index = KorvoBitmapRegionDecoderNative
                                     .nativeNewInstanceBuffer(png, 0, png.length, false, new Options())
                                     .mHandle;
                    int plain = KorvoBitmapRegionDecoderNative.nativeDoDecodeRegionPNG(
                        bitmap, index, 3, 2, 50, 40, 0, 1);
                    int clipped = KorvoBitmapRegionDecoderNative.nativeDoDecodeRegionPNGEx(
                        bitmap, index, -3, 2, 50, 40, 0, 1);
                    KorvoBitmapRegionDecoderNative.nativePNGClean(index);
                    return 16 * plain + clipped;
                }),
            new BitmapDecode(50, 40,
                bitmap
                -> nativePartialDecodeByteArrayToBufferForBitmapPool(
                    jpeg, bitmap, 0, jpeg.length, 3, 2, 50, 40, options(RGBA, 1))),
            new BitmapDecode(WIDTH, HEIGHT,
                bitmap -> stripOf(h -> DecodeJPEGFromFileIter(h, bitmap, WIDTH, HEIGHT, 0, ROWS))),
            new BitmapDecode(WIDTH, ROWS + 2,
                bitmap -> stripOf(h -> DecodeJPEGFromFileIter4PXN(h, bitmap, WIDTH, HEIGHT, STRIP_BUFFER))),
            new BitmapDecode(
                WIDTH, HEIGHT, bitmap -> nativeDecodeJPEG(open("small.jpg", RGBA), bitmap, WIDTH, HEIGHT, 1)),
            new BitmapDecode(WIDTH, HEIGHT,
                bitmap -> DecodeJPEGThumbnail(open("small.jpg", RGBA), bitmap, WIDTH, HEIGHT, 1)),
            new BitmapDecode(WIDTH, HEIGHT,
                bitmap -> DecodeJPEGFromFile((int) open("small.jpg", RGBA), bitmap, WIDTH, HEIGHT, 1)),
            new BitmapDecode(50, 40,
                bitmap -> PartialDecodeJPEGFromFile(open("small.jpg", RGBA), bitmap, 3, 2, 50, 40, 1)),
            new BitmapDecode(WIDTH, HEIGHT,
                bitmap -> DecodeJPEGGetMidpoint(open("small.jpg", RGBA), bitmap, null, 0, WIDTH, HEIGHT, 1)),
            new BitmapDecode(80, 60, bitmap -> {
                var options = new KorvoDngBitmap.Options();
                assertEquals(
                    1, KorvoDngBitmap.parseDNGImageBufferJNI(camera, camera.length, black, white, options));
                options.width = 80;
                options.height = 60;
                return KorvoDngBitmap.DecodeDNGImageBufferJNI(
                    camera, bitmap, camera.length, black, white, options);
            }), new BitmapDecode(32, 24, bitmap -> {
                var options = new KorvoDngBitmap.Options();
                assertEquals(1, KorvoDngBitmap.parseDNGPreviewImageBufferJNI(camera, camera.length, options));
                return KorvoDngBitmap.DecodeDNGPreviewImageBufferJNI(camera, bitmap, camera.length, options);
            }));
    }

    private static int regionOf(String path, ToIntFunction<Long> decode) {
        long handle = KorvoBitmapRegionDecoderNative.nativeNewInstance(path, false, new Options()).mHandle;
        int answer = decode.applyAsInt(handle);
        assertEquals(1, KorvoBitmapRegionDecoderNative.nativeClean(handle));
        return answer;
    }

    private static Bitmap staleBitmap(int width, int height) {
        Bitmap bitmap = bitmap(width, height);
        bitmap.copyPixelsFromBuffer(stale(ByteBuffer.allocate(bitmap.getByteCount())));
        return bitmap;
    }

    @Test
    void anImmutableBitmapIsRefusedUntouchedAndStillRead() {
        List<BitmapDecode> decodes = bitmapDecodes();
        List<String> written = new ArrayList<>();
        for (int i = 0; i < decodes.size(); i++) {
            BitmapDecode decode = decodes.get(i);
            int refusal = decode.run().applyAsInt(bitmap(1, 1));
            assertNotEquals(
                refusal, decode.run().applyAsInt(bitmap(decode.width(), decode.height())), "method " + i);
            Bitmap immutable =
                staleBitmap(decode.width(), decode.height()).copy(Bitmap.Config.ARGB_8888, false);
            ByteBuffer pixels = ByteBuffer.allocate(immutable.getByteCount());
            int answer = decode.run().applyAsInt(immutable);
            immutable.copyPixelsToBuffer(pixels);
            if (answer != refusal || !isStale(pixels))
                written.add("method " + i);
        }
        assertEquals(List.of(), written);

        Bitmap immutable = staleBitmap(WIDTH, HEIGHT).copy(Bitmap.Config.ARGB_8888, false);
        assertEquals(100, KorvoDngBitmap.Psnr(immutable, immutable, WIDTH, HEIGHT));
        assertTrue(nativeEncodeByteArray(immutable, new byte[1 << 16], 0, 90, null) > 0);
    }
}
