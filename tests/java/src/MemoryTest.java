import static com.korvolabs.images.KorvoBitmapFactory.*;
import static org.junit.jupiter.api.Assertions.*;

import android.graphics.Bitmap;
import android.graphics.Rect;
import com.korvolabs.images.KorvoBitmapRegionDecoderNative;
import com.korvolabs.images.KorvoDngBitmap;
import com.korvolabs.images.KorvoDngMetadata;
import com.korvolabs.images.KvBitmapFactory.Options;
import com.tav.halvern.gallery.decoder.KorvoCodecInterface;
import com.tav.halvern.gallery.decoder.regiondecoder.KorvoCodecRegionDecoder;
import java.nio.ByteBuffer;
import java.util.List;
import org.junit.jupiter.api.Test;

/** The JVM copies pinned arrays and strings to the C heap, so one that is not released shows here too. */
class MemoryTest extends Fixture {
    private static final int ROUNDS = 1000;
    // Less than the smallest block that each round could lose.
    private static final int SLACK_BYTES = 24 * ROUNDS;
    private static final int WARM_UP_ROUNDS = 20, ATTEMPTS = 3;

    // A new bitmap would take from the C heap until it is collected.
    private final Bitmap bitmap = bitmap(WIDTH, HEIGHT);
    private final ByteBuffer buffer = ByteBuffer.allocateDirect(WIDTH * HEIGHT * 4);
    private final byte[] jpeg = file("turned6.jpg"), png = file("small.png"), dng = file("camera.dng");
    private final String path = path("turned6.jpg");

    // A leak grows the heap in every attempt; the JVM's own start-up only in the first ones.
    private static void assertFlat(Runnable round) {
        long[] growth = {Long.MAX_VALUE};
        NativeSide.logOf(() -> {
            for (int i = 0; i < WARM_UP_ROUNDS; i++) round.run();
            for (int attempt = 0; attempt < ATTEMPTS && growth[0] >= SLACK_BYTES; attempt++) {
                long before = NativeSide.heapInUse();
                for (int i = 0; i < ROUNDS; i++) round.run();
                growth[0] = NativeSide.heapInUse() - before;
            }
        });
        assertTrue(growth[0] < SLACK_BYTES, () -> "the heap grew by " + growth[0] + " bytes");
    }

    @Test
    void oneShotCallsKeepNothing() {
        byte[] encoded = new byte[1 << 14];
        assertFlat(() -> {
            Options options = new Options();
            options.orientation = Options.APPLY_EXIF_ORIENTATION;
            options.inDecodeFromOption = 0x10000; // keeps a decoder in the DecInfo
            assertEquals(1, nativeDecodeFileToBuffer(path, buffer, options));
            assertEquals(0, nativeDecodeByteArrayToBuffer(jpeg, buffer, 0, jpeg.length / 3, new Options()));
            assertEquals(1,
                nativePartialDecodeByteArrayToBufferForBitmapPool(
                    jpeg, bitmap, 0, jpeg.length, 8, 8, 16, 16, new Options()));
            assertEquals(0, GetImageInfoFromBuffer(png, 0, png.length, options));
            assertNotEquals(0, nativeEncodeByteArray(bitmap, encoded, 0, 80, null));
        });
    }

    @Test
    void handlesAreFreedInEveryState() {
        byte[] midpoints = new byte[4 + 2 * MIDPOINT_BYTES];
        assertFlat(() -> {
            assertEquals(1, DecodeJPEGGetMidpoint(open(path, RGBA), bitmap, midpoints, 2, WIDTH, HEIGHT, 1));
            long handle = open(path, RGBA);
            for (int i = 0; i < 2; i++)
                assertEquals(FINISHED, PrepareJPEGFromFileIterMidpoint(handle, midpoints, 0, WIDTH, HEIGHT));
            long[] tiles = new long[2];
            assertEquals(MORE,
                DecodeJPEGFromFileIter4PXNToNativeBufferArray(handle, 3, WIDTH, HEIGHT, tiles, 40, 16, 0));
            for (long tile : tiles) recycleNativeBuffer(tile);
            DecodeCancel(handle);
            assertEquals(
                CANCELLED, DecodeJPEGFromFileIter4PXNToBuffer(handle, buffer, 0, WIDTH, HEIGHT, 3, 16));
            assertEquals(0, DecodeJPEGThumbnailToNativeBuffer(open("small.png", RGBA), tiles, 8, 8, 1));
        });
    }

    @Test
    void regionDecodersAreFreedWithTheirCopies() {
        var request = GalleryTest.request(RGBA, 1);
        assertFlat(() -> {
            long handle = KorvoBitmapRegionDecoderNative
                              .nativeNewInstanceBuffer(jpeg, 0, jpeg.length, false, new Options())
                              .mHandle;
            long[] result = {0};
            assertEquals(1,
                KorvoBitmapRegionDecoderNative.nativeDoDecodeRegionToNativeBuffer(
                    result, handle, -3, 0, 16, 16, 1, 1));
            recycleNativeBuffer(result[0]);
            KorvoBitmapRegionDecoderNative.nativeClean(handle);
            KorvoBitmapRegionDecoderNative.nativePNGClean(
                KorvoBitmapRegionDecoderNative
                    .nativeNewInstanceBuffer(png, 0, png.length, false, new Options())
                    .mHandle);

            for (byte[] file : List.of(jpeg, png, dng)) {
                assertNull(KorvoBitmapRegionDecoderNative.nativeNewInstanceBuffer(
                    file, 0, file.length / 3, false, new Options()));
                assertEquals(
                    0, KorvoCodecRegionDecoder.nativeNewInstanceByteArray(file, 0, file.length / 3, null));
                handle = KorvoCodecRegionDecoder.nativeNewInstanceByteArray(file, 0, file.length, null);
                request.inBitmap = bitmap;
                assertSame(bitmap,
                    KorvoCodecRegionDecoder.nativeDecodeRegion(handle, new Rect(0, 0, 16, 16), request));
                KorvoCodecRegionDecoder.nativeRecycle(handle);
            }
        });
    }

    @Test
    void dngCallsKeepNothing() {
        double[] levels = new double[KorvoDngBitmap.BLACK_LEVELS];
        var options = new KorvoDngBitmap.Options();
        options.bRegionDecoder = true;
        assertFlat(() -> {
            assertEquals(
                1, KorvoDngBitmap.parseMetadataJNI(dng, dng.length, new KorvoDngMetadata(), null, null));
            assertEquals(1, KorvoDngBitmap.parseDNGImageBufferJNI(dng, dng.length, levels, levels, options));
            KorvoDngBitmap.finalizeRegionDecoderHandle(options);
            assertNull(KorvoCodecInterface.nativeDecodePreview(path));
        });
    }
}
