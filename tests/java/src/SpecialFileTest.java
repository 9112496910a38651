import static org.junit.jupiter.api.Assertions.*;

import android.graphics.BitmapFactory;
import com.korvolabs.images.KorvoBitmapFactory;
import com.korvolabs.images.KorvoBitmapRegionDecoderNative;
import com.korvolabs.images.KvBitmapFactory.Options;
import com.tav.halvern.gallery.decoder.KorvoCodecInterface;
import com.tav.halvern.gallery.decoder.KorvoCodecMetadata;
import com.tav.halvern.gallery.decoder.regiondecoder.KorvoCodecRegionDecoder;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Duration;
import java.util.Map;
import java.util.function.Predicate;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** Paths that name a FIFO without a writer, a device or a folder are refused at once. */
class SpecialFileTest extends Fixture {
    @TempDir Path folder;

    private Path fifo() throws IOException, InterruptedException {
        Path fifo = folder.resolve("fifo");
        assertEquals(0, new ProcessBuilder("mkfifo", fifo.toString()).start().waitFor());
        return fifo;
    }

    @Test
    void everyMethodThatTakesAPathRefusesThemAtOnce() throws Exception {
        ByteBuffer buffer = ByteBuffer.allocateDirect(WIDTH * HEIGHT * 4);
        Map<String, Predicate<String>> refuses = Map.ofEntries(
            Map.entry("nativeDecodeFile", p -> KorvoBitmapFactory.nativeDecodeFile(p, new Options()) == null),
            Map.entry(
                "nativeDecodeFile2", p -> KorvoBitmapFactory.nativeDecodeFile2(p, new Options()) == null),
            Map.entry("nativeDecodeFileToBuffer",
                p -> KorvoBitmapFactory.nativeDecodeFileToBuffer(p, buffer, new Options()) == 0),
            Map.entry("nativePartialDecodeFile",
                p -> KorvoBitmapFactory.nativePartialDecodeFile(p, 0, 0, 8, 8, new Options()) == null),
            Map.entry("nativeGetImageInfoFromFile",
                p -> KorvoBitmapFactory.nativeGetImageInfoFromFile(p, new Options()) == 0),
            Map.entry(
                "GetImageInfoFromFile", p -> KorvoBitmapFactory.GetImageInfoFromFile(p, new Options()) == 0),
            Map.entry("nativeCreateDecFileInfo",
                p
                -> KorvoBitmapFactory.nativeCreateDecFileInfo(p, new Options(), 1) == 0
                    && KorvoBitmapFactory.nativeCreateDecFileInfo(p, new Options(), 0) == 0),
            Map.entry(
                "nativeGetExifData", p -> KorvoBitmapFactory.nativeGetExifData(p, 0, new Options()) == 0),
            Map.entry("GetJpegOffsetFromVRWFile",
                p -> KorvoBitmapFactory.GetJpegOffsetFromVRWFile(p, new int[2]) != 1),
            Map.entry("KorvoBitmapRegionDecoderNative.nativeNewInstance",
                p -> KorvoBitmapRegionDecoderNative.nativeNewInstance(p, false, new Options()) == null),
            Map.entry("KorvoCodecInterface.nativeDecodeFile",
                p -> KorvoCodecInterface.nativeDecodeFile(p, new BitmapFactory.Options()) == null),
            Map.entry("nativeDecodePreview", p -> KorvoCodecInterface.nativeDecodePreview(p) == null),
            Map.entry("nativeParseMetadata",
                p -> KorvoCodecInterface.nativeParseMetadata(p, new KorvoCodecMetadata()) <= 0),
            Map.entry("KorvoCodecRegionDecoder.nativeNewInstance",
                p -> KorvoCodecRegionDecoder.nativeNewInstance(p, null) == 0));
        for (String path : new String[] {fifo().toString(), "/dev/zero", folder.toString()}) {
            refuses.forEach((name, call)
                                -> assertTimeoutPreemptively(Duration.ofSeconds(2),
                                    () -> assertTrue(call.test(path), name + " " + path), name + " " + path));
        }
    }
}
