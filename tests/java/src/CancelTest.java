import static org.junit.jupiter.api.Assertions.*;

import com.korvolabs.images.KorvoBitmapFactory;
import com.korvolabs.images.KorvoBitmapRegionDecoderInternal;
import com.korvolabs.images.KorvoBitmapRegionDecoderNative;
import com.korvolabs.images.KorvoDngBitmap;
import com.korvolabs.images.KvBitmapFactory;
import com.tav.halvern.gallery.decoder.regiondecoder.KorvoCodecRegionDecoder;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicLong;
import java.util.function.LongConsumer;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

/** Each cancel method on three threads, beside the method that releases what it cancels. */
class CancelTest extends Fixture {
    private static final int ROUNDS = 300;

    /** Runs `cancel` on what `current` holds, when it holds anything, until `rounds` ends. */
    private static void besideCancels(AtomicLong current, LongConsumer cancel, Runnable rounds)
        throws Exception {
        AtomicBoolean done = new AtomicBoolean();
        List<Thread> threads = new ArrayList<>();
        for (int i = 0; i < 3; i++) {
            threads.add(new Thread(() -> {
                while (!done.get()) {
                    long handle = current.get();
                    if (handle != 0)
                        cancel.accept(handle);
                }
            }));
        }
        threads.forEach(Thread::start);
        try {
            rounds.run();
        } finally {
            done.set(true);
            for (Thread thread : threads) thread.join();
        }
    }

    @ParameterizedTest
    @ValueSource(strings = {"small.jpg", "small.png", "small.bmp", "small.gif", "small.dng"})
    void theGallerysRegionDecoder(String name) throws Exception {
        byte[] file = file(name);
        AtomicLong current = new AtomicLong();
        besideCancels(current, h -> KorvoCodecRegionDecoder.nativeRegionCancel(h), () -> {
            for (int round = 0; round < ROUNDS; round++) {
                current.set(KorvoCodecRegionDecoder.nativeNewInstanceByteArray(file, 0, file.length, null));
                assertNotEquals(0, current.get());
                assertEquals(
                    name.endsWith("dng") ? 0 : 1, KorvoCodecRegionDecoder.nativeRecycle(current.get()));
                current.set(0);
            }
        });
    }

    @Test
    void aDecodeHandleOfTheRegionDecoder() throws Exception {
        byte[] file = file("small.jpg");
        AtomicLong current = new AtomicLong();
        besideCancels(current,
            h
            -> {
                KorvoBitmapFactory.DecodeCancel(h);
                KorvoBitmapFactory.RegionMapCancel(h);
            },
            () -> {
                int opened = 0;
                for (int round = 0; round < ROUNDS; round++) {
                    // A late cancel of the last handle reaches a new one at its address, and may stop its
                    // index.
                    KorvoBitmapRegionDecoderInternal decoder =
                        KorvoBitmapRegionDecoderNative.nativeNewInstanceBuffer(
                            file, 0, file.length, false, new KvBitmapFactory.Options());
                    if (decoder == null)
                        continue;
                    opened++;
                    current.set(decoder.mHandle);
                    assertEquals(1, KorvoBitmapRegionDecoderNative.nativeClean(decoder.mHandle));
                    current.set(0);
                }
                assertTrue(opened > 0);
            });
    }

    @Test
    void aDngRegionDecoder() throws Exception {
        byte[] file = file("camera.dng");
        double[] black = new double[KorvoDngBitmap.BLACK_LEVELS],
                 white = new double[KorvoDngBitmap.WHITE_LEVELS];
        AtomicLong current = new AtomicLong();
        besideCancels(current,
            h
            -> {
                KorvoDngBitmap.Options options = new KorvoDngBitmap.Options();
                options.bRegionDecoder = true;
                options.handle = h;
                KorvoDngBitmap.cancelDecodingDNGImageBufferJNI(options);
            },
            () -> {
                for (int round = 0; round < ROUNDS; round++) {
                    KorvoDngBitmap.Options options = new KorvoDngBitmap.Options();
                    options.bRegionDecoder = true;
                    assertEquals(
                        1, KorvoDngBitmap.parseDNGImageBufferJNI(file, file.length, black, white, options));
                    current.set(options.handle);
                    assertEquals(0, KorvoDngBitmap.finalizeRegionDecoderHandle(options));
                    assertEquals(0, options.handle);
                    current.set(0);
                }
            });
    }
}
