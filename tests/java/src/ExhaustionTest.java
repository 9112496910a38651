import static com.korvolabs.images.KorvoBitmapFactory.*;
import static com.korvolabs.images.KorvoBitmapRegionDecoderNative.*;
import static org.junit.jupiter.api.Assertions.*;

import android.graphics.Bitmap;
import android.graphics.BitmapFactory;
import android.graphics.Rect;
import com.korvolabs.images.KorvoDngBitmap;
import com.korvolabs.images.KorvoDngExif;
import com.korvolabs.images.KorvoDngMetadata;
import com.korvolabs.images.KvBitmapFactory.Options;
import com.tav.halvern.gallery.decoder.KorvoCodecInterface;
import com.tav.halvern.gallery.decoder.regiondecoder.KorvoCodecRegionDecoder;
import java.util.function.Supplier;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

/** Runs against the library of failing_library.cpp. NativeSide would load the real one beside it. */
class ExhaustionTest extends Fixture {
    static { System.loadLibrary("KorvoCodecVX"); }

    private static native void failNth(boolean ofThreads, int n);

    /** Whether the request was reached. */
    private static native boolean stopFailing();

    // Whichever allocation or thread is refused, the road answers null or its usual bytes.
    private static void assertSurvives(Supplier<byte[]> road) {
        byte[] usual = road.get();
        assertNotNull(usual);
        int failures = 0;
        for (boolean ofThreads : new boolean[] {false, true}) {
            boolean disturbed = true;
            for (int n = 0; disturbed; n++) {
                failNth(ofThreads, n);
                byte[] result = road.get();
                disturbed = stopFailing();
                if (result == null && disturbed) {
                    failures++;
                } else {
                    assertArrayEquals(usual, result, "request " + n);
                }
            }
        }
        assertNotEquals(0, failures);
    }

    private static byte[] pixels(Bitmap bitmap) { return bitmap == null ? null : Picture.of(bitmap).bytes(); }

    // 0 on failure, which every method refuses.
    private static long tryOpen(byte[] file) {
        Options options = new Options();
        nativeCreateDecBufferInfo(file, 0, file.length, options);
        return options.mDecodeHandle;
    }

    @ParameterizedTest
    @ValueSource(strings = {"small.jpg", "small.png", "small.gif", "small.bmp"})
    void oneShotDecodes(String name) {
        assertSurvives(() -> pixels(nativeDecodeFile(path(name), new Options())));
    }

    @Test
    void aDecodeOnSeveralThreads() {
        byte[] file = file("large.jpg");
        assertSurvives(() -> {
            Bitmap bitmap = bitmap(LARGE_WIDTH, LARGE_HEIGHT);
            int result = nativeDecodeJPEG(tryOpen(file), bitmap, LARGE_WIDTH, LARGE_HEIGHT, 1);
            return result == 1 ? pixels(bitmap) : null;
        });
    }

    @Test
    void tilesFromStoredMidpoints() {
        byte[] file = file("small.jpg"), midpoints = new byte[4 + MIDPOINT_BYTES];
        Bitmap bitmap = bitmap(WIDTH, HEIGHT);
        assertEquals(1, DecodeJPEGGetMidpoint(tryOpen(file), bitmap, midpoints, 1, WIDTH, HEIGHT, 1));
        assertSurvives(() -> {
            long handle = tryOpen(file);
            long[] tiles = new long[2];
            PrepareJPEGFromFileIterMidpoint(handle, midpoints, 0, WIDTH, HEIGHT);
            int answer = DecodeJPEGFromFileIter4PXNToNativeBufferArray(
                handle, STRIP_BUFFER, WIDTH, HEIGHT, tiles, 40, 8, 2);
            assertEquals(answer == MORE, tiles[1] != 0);
            for (long tile : tiles) recycleNativeBuffer(tile);
            close(handle);
            return answer == MORE ? new byte[0] : null;
        });
    }

    @ParameterizedTest
    @ValueSource(strings = {"small.jpg", "small.png"})
    void overhangingRegions(String name) {
        byte[] file = file(name);
        assertSurvives(() -> {
            var decoder = nativeNewInstanceBuffer(file, 0, file.length, false, new Options());
            if (decoder == null)
                return null;
            Bitmap bitmap = bitmap(32, 32);
            boolean isPng = name.endsWith("png");
            int result = isPng
                ? nativeDoDecodeRegionPNGEx(bitmap, decoder.mHandle, -5, 9, 32, 32, RGBA_8888, 1)
                : nativeDoDecodeRegionEx(bitmap, decoder.mHandle, -5, 9, 32, 32, RGBA_8888, 1);
            assertEquals(1, isPng ? nativePNGClean(decoder.mHandle) : nativeClean(decoder.mHandle));
            return result == 1 ? pixels(bitmap) : null;
        });
    }

    @Test
    void anEncode() {
        Bitmap bitmap = nativeDecodeFile(path("small.jpg"), new Options());
        assertSurvives(() -> {
            byte[] jpeg = new byte[1 << 14];
            return nativeEncodeByteArray(bitmap, jpeg, 0, 80, null) != 0 ? jpeg : null;
        });
    }

    @ParameterizedTest
    @ValueSource(strings = {"small.jpg", "small.dng"})
    void theGallerysPicturesAndTiles(String name) {
        byte[] file = file(name);
        var request = new BitmapFactory.Options();
        request.inSampleSize = 2;
        assertSurvives(() -> pixels(KorvoCodecInterface.nativeDecodeFile(path(name), request)));
        assertSurvives(() -> {
            long handle = KorvoCodecRegionDecoder.nativeNewInstanceByteArray(file, 0, file.length, null);
            Bitmap tile = KorvoCodecRegionDecoder.nativeDecodeRegion(handle, new Rect(8, 8, 40, 40), request);
            KorvoCodecRegionDecoder.nativeRecycle(handle);
            return pixels(tile);
        });
    }

    @Test
    void dngMetadata() {
        byte[] file = file("camera.dng");
        assertSurvives(() -> {
            var exif = new KorvoDngExif();
            int result =
                KorvoDngBitmap.parseMetadataJNI(file, file.length, new KorvoDngMetadata(), null, exif);
            return result == 1 ? (exif.mMake + exif.mModel + exif.mExposureTime).getBytes() : null;
        });
    }
}
