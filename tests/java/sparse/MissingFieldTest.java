import static com.korvolabs.images.KorvoBitmapFactory.*;
import static org.junit.jupiter.api.Assertions.*;

import com.korvolabs.images.KorvoBitmapRegionDecoderNative;
import com.korvolabs.images.KvBitmapFactory.Options;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;

class MissingFieldTest extends Fixture {
    private final byte[] jpeg = file("small.jpg");
    private final Options options = new Options();

    private static void assertMisses(String message, Executable call) {
        assertLogs("KvBitmapDecoder: " + message, () -> assertThrows(NoSuchFieldError.class, call));
    }

    @Test
    void theFirstMissingFieldIsLoggedAndThrown() {
        assertMisses("illegal option field inDecodeFromOption",
            () -> nativeDecodeByteArray(jpeg, 0, jpeg.length, options));
        assertMisses("Illegal option field inDecodeFromOption",
            () -> nativeCreateDecFileInfo(path("small.jpg"), options, 1));
        assertMisses("illegal option field outWidth",
            () -> nativeGetImageInfoFromBuffer(jpeg, 0, jpeg.length, options));
        assertMisses("illegal option field outWidth",
            () -> KorvoBitmapRegionDecoderNative.nativeNewInstance(path("small.jpg"), false, options));
        assertThrows(NoSuchFieldError.class, () -> nativeGetExifData(path("turned6.jpg"), 0, options));
        assertEquals(0, options.mDecodeHandle);
    }

    @Test
    void methodsThatNeedNoneOfThemWork() {
        assertEquals(1, GetImageInfoFromBuffer(jpeg, 0, jpeg.length, options));
        assertNotEquals(0, nativeEncodeByteArray(bitmap(8, 8), new byte[1000], 0, 80, options));
    }
}
