import static org.junit.jupiter.api.Assertions.*;

import android.graphics.Bitmap;
import android.graphics.BitmapFactory;
import android.graphics.Rect;
import com.korvolabs.images.KorvoBitmapFactory;
import com.korvolabs.images.KorvoBitmapRegionDecoderInternal;
import com.korvolabs.images.KorvoBitmapRegionDecoderNative;
import com.korvolabs.images.KorvoDngBitmap;
import com.korvolabs.images.KvBitmapFactory.Options;
import com.tav.halvern.gallery.decoder.regiondecoder.KorvoCodecRegionDecoder;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.function.IntSupplier;
import java.util.stream.IntStream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

/** Handles released on one thread while another decodes with them, and handles shared by a thread pool. */
class SharedHandleTest extends Fixture {
    private static final int ROUNDS = 30;

    /**
     * Runs `decode` on another thread until it fails (below 0), and `release` here once it has begun;
     * each decode that succeeds must answer 1 for the expected picture.
     */
    private static void releaseWhileDecoding(IntSupplier decode, Runnable release) {
        AtomicBoolean started = new AtomicBoolean();
        var decodes = CompletableFuture.runAsync(() -> {
            for (;;) {
                started.set(true);
                int answer = decode.getAsInt();
                if (answer < 0)
                    return;
                assertEquals(1, answer, "a wrong picture");
            }
        });
        while (!started.get()) Thread.onSpinWait();
        release.run();
        decodes.join();
    }

    private static BitmapFactory.Options rgba() {
        BitmapFactory.Options options = new BitmapFactory.Options();
        options.inPreferredConfig = Bitmap.Config.ARGB_8888;
        options.inSampleSize = 2;
        return options;
    }

    @ParameterizedTest
    @ValueSource(strings = {"small.jpg", "small.png", "small.bmp", "small.gif", "small.wbmp", "small.dng"})
    void theGallerysRecycleWaitsForARunningDecode(String name) {
        byte[] file = file(name);
        Rect rect = new Rect(3, 5, 99, 71);
        long first = KorvoCodecRegionDecoder.nativeNewInstanceByteArray(file, 0, file.length, null);
        Bitmap expected = KorvoCodecRegionDecoder.nativeDecodeRegion(first, rect, rgba());
        assertNotNull(expected);
        KorvoCodecRegionDecoder.nativeRecycle(first);
        byte[] tile = Picture.of(expected).bytes();
        for (int round = 0; round < ROUNDS; round++) {
            long handle = KorvoCodecRegionDecoder.nativeNewInstanceByteArray(file, 0, file.length, null);
            assertNotEquals(0, handle);
            releaseWhileDecoding(
                ()
                    -> {
                    Bitmap bitmap = KorvoCodecRegionDecoder.nativeDecodeRegion(handle, rect, rgba());
                    return bitmap == null ? -1 : Arrays.equals(Picture.of(bitmap).bytes(), tile) ? 1 : 0;
                },
                ()
                    -> assertEquals(
                        name.endsWith("dng") ? 0 : 1, KorvoCodecRegionDecoder.nativeRecycle(handle)));
        }
    }

    @Test
    void anAbortWaitsForTheDecodeOfItsHandle() {
        Picture expected = handleDecode("large.jpg", RGBA, LARGE_WIDTH / 2, LARGE_HEIGHT / 2);
        for (int round = 0; round < ROUNDS; round++) {
            long handle = open("large.jpg", RGBA);
            Bitmap bitmap = bitmap(LARGE_WIDTH / 2, LARGE_HEIGHT / 2);
            AtomicBoolean once = new AtomicBoolean();
            releaseWhileDecoding(() -> {
                if (once.getAndSet(true))
                    return -1;
                int answer =
                    KorvoBitmapFactory.nativeDecodeJPEG(handle, bitmap, LARGE_WIDTH / 2, LARGE_HEIGHT / 2, 2);
                return answer == 0 ? -1 : Arrays.equals(Picture.of(bitmap).bytes(), expected.bytes()) ? 1 : 0;
            }, () -> KorvoBitmapFactory.AbortJPEGFromFileIter(handle));
            assertFalse(close(handle));
        }
    }

    @Test
    void aRegionDecoderIsCleanedOnceItsTileDecodeHasReturned() {
        Picture expected = handleDecode("large.jpg", RGBA, LARGE_WIDTH, LARGE_HEIGHT).crop(40, 60, 200, 150);
        for (int round = 0; round < ROUNDS; round++) {
            KorvoBitmapRegionDecoderInternal decoder =
                KorvoBitmapRegionDecoderNative.nativeNewInstance(path("large.jpg"), false, new Options());
            long handle = decoder.mHandle;
            releaseWhileDecoding(() -> {
                Bitmap bitmap = bitmap(200, 150);
                int answer = KorvoBitmapRegionDecoderNative.nativeDoDecodeRegion(
                    bitmap, handle, 40, 60, 200, 150, KorvoBitmapRegionDecoderNative.RGBA_8888, 1);
                return answer != 1 ? -1 : Arrays.equals(Picture.of(bitmap).bytes(), expected.bytes()) ? 1 : 0;
            }, () -> assertEquals(1, KorvoBitmapRegionDecoderNative.nativeClean(handle)));
        }
    }

    /** What one thread decodes alone, eight give at once. */
    @Test
    void aPngIndexServesAThreadPool() {
        KorvoBitmapRegionDecoderInternal decoder =
            KorvoBitmapRegionDecoderNative.nativeNewInstance(path("small.png"), false, new Options());
        long index = decoder.mHandle;
        record Tile(int x, int y, int width, int height, int s) {
            Bitmap decode(long index) {
                Bitmap bitmap = bitmap(width / s, height / s);
                assertEquals(0,
                    KorvoBitmapRegionDecoderNative.nativeDoDecodeRegionPNG(
                        bitmap, index, x, y, width, height, 0, s));
                return bitmap;
            }
        }
        List<Tile> tiles = new ArrayList<>();
        List<byte[]> expected = new ArrayList<>();
        for (int i = 0; i < 16; i++) {
            Tile tile =
                new Tile((i * 7) % 50, (i * 11) % 40, 16 + (i * 5) % 40, 16 + (i * 3) % 30, 1 << (i % 4));
            tiles.add(tile);
            expected.add(Picture.of(tile.decode(index)).bytes());
        }
        List<CompletableFuture<Void>> threads =
            IntStream.range(0, 8)
                .mapToObj(t
                    -> CompletableFuture.runAsync(
                        ()
                            -> {
                            for (int round = 0; round < 4; round++) {
                                for (int i = 0; i < tiles.size(); i++) {
                                    int at = (i + 3 * t) % tiles.size();
                                    assertArrayEquals(
                                        expected.get(at), Picture.of(tiles.get(at).decode(index)).bytes());
                                }
                            }
                        },
                        command -> new Thread(command).start()))
                .toList();
        threads.forEach(CompletableFuture::join);
        assertEquals(1, KorvoBitmapRegionDecoderNative.nativePNGClean(index));
    }

    /** Options.handle is only used while it names a live region decoder. */
    @Test
    void aDngRegionDecodeRefusesAHandleThatIsNotALiveRegionDecoder() {
        byte[] camera = file("camera.dng");
        double[] black = new double[KorvoDngBitmap.BLACK_LEVELS],
                 white = new double[KorvoDngBitmap.WHITE_LEVELS];
        KorvoDngBitmap.Options finalized = new KorvoDngBitmap.Options();
        finalized.bRegionDecoder = true;
        assertEquals(
            1, KorvoDngBitmap.parseDNGImageBufferJNI(camera, camera.length, black, white, finalized));
        long stale = finalized.handle;
        assertEquals(0, KorvoDngBitmap.finalizeRegionDecoderHandle(finalized));
        long gallery = KorvoCodecRegionDecoder.nativeNewInstance(path("small.png"), null);

        for (long foreign : new long[] {stale, gallery, 12345}) {
            KorvoDngBitmap.Options options = new KorvoDngBitmap.Options();
            options.bRegionDecoder = true;
            options.handle = foreign;
            options.width = options.height = 16;
            options.rd_r = options.rd_b = 16;
            Bitmap bitmap = bitmap(16, 16);
            assertEquals(-1,
                KorvoDngBitmap.DecodeDNGImageBufferJNI(camera, bitmap, camera.length, black, white, options));
            assertArrayEquals(Picture.of(bitmap(16, 16)).bytes(), Picture.of(bitmap).bytes());
        }
        assertEquals(1, KorvoCodecRegionDecoder.nativeRecycle(gallery));
    }
}
