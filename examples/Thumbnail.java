import android.graphics.Bitmap;
import com.korvolabs.images.KorvoBitmapFactory;
import com.korvolabs.images.KvBitmapFactory.Options;
import java.util.Arrays;

/**
 * Writes an upright JPEG thumbnail of a JPEG, PNG, GIF, BMP or WBMP image, whose shorter side is at least
 * LEAST_SIDE pixels where the image has that many. It reads no DNG: {@code
 * com.korvolabs.images.KorvoDngBitmap} develops those. With Korvo installed under $PREFIX, it runs from its
 * source:
 *
 * <pre>
 * java -cp "$PREFIX/share/java/korvo.jar:$PREFIX/share/java/korvo-host.jar" \
 *     -Djava.library.path="$PREFIX/lib" Thumbnail.java IN OUT LEAST_SIDE
 * </pre>
 */
public final class Thumbnail {
    private static final int QUALITY = 85;
    private static final int MISUSE = 2;
    private static final String USAGE = "usage: Thumbnail IN OUT LEAST_SIDE";

    private Thumbnail() {}

    public static void main(String[] arguments) {
        int status = run(arguments);
        if (status != 0)
            System.exit(status);
    }

    /** The status that the program ends with: 0 once OUT is written, 1 when it cannot be, 2 for misuse. */
    static int run(String[] arguments) {
        if (Arrays.asList(arguments).contains("--help") || Arrays.asList(arguments).contains("-h")) {
            System.out.println(USAGE);
            return 0;
        }
        if (arguments.length != 3)
            return misuse("three arguments, not " + arguments.length);
        String in = arguments[0], out = arguments[1];
        int leastSide;
        try {
            leastSide = Integer.parseInt(arguments[2]);
        } catch (NumberFormatException notANumber) {
            leastSide = 0;
        }
        if (leastSide < 1)
            return misuse("LEAST_SIDE is a whole number above 0, not " + arguments[2]);

        Options info = new Options();
        if (KorvoBitmapFactory.nativeGetImageInfoFromFile(in, info) == 0)
            return fail(in, "not an image that Korvo can read");

        // Powers of two are the fastest reductions.
        Options request = new Options();
        request.inSampleSize = Integer.highestOneBit(Math.min(info.outWidth, info.outHeight) / leastSide);
        request.orientation = Options.APPLY_EXIF_ORIENTATION;
        Bitmap bitmap = KorvoBitmapFactory.nativeDecodeFile2(in, request);
        if (bitmap == null)
            return fail(in, "damaged, or of a kind that Korvo does not decode");

        int written = KorvoBitmapFactory.nativeEncodeFile(bitmap, out, 0, 0, QUALITY, null);
        bitmap.recycle();
        return written == 0 ? fail(out, "cannot be written") : 0;
    }

    private static int misuse(String reason) {
        System.err.println("Thumbnail: " + reason);
        System.err.println(USAGE);
        return MISUSE;
    }

    private static int fail(String path, String reason) {
        System.err.println(path + ": " + reason);
        return 1;
    }
}
