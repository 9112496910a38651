import android.graphics.Bitmap;
import com.korvolabs.images.KorvoBitmapFactory;
import com.korvolabs.images.KvBitmapFactory.Options;
import java.io.IOException;

/**
 * Writes an upright JPEG thumbnail of a JPEG, PNG, GIF, BMP or WBMP image. It reads no DNG: {@code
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

    private Thumbnail() {}

    public static void main(String[] arguments) throws IOException {
        String in = arguments[0], out = arguments[1];
        int leastSide = Math.max(Integer.parseInt(arguments[2]), 1);

        Options info = new Options();
        if (KorvoBitmapFactory.nativeGetImageInfoFromFile(in, info) == 0)
            throw new IOException("not an image: " + in);

        // Powers of two are the fastest reductions.
        Options request = new Options();
        request.inSampleSize = Integer.highestOneBit(Math.min(info.outWidth, info.outHeight) / leastSide);
        request.orientation = Options.APPLY_EXIF_ORIENTATION;
        Bitmap bitmap = KorvoBitmapFactory.nativeDecodeFile2(in, request);
        if (bitmap == null)
            throw new IOException("cannot decode " + in);

        int written = KorvoBitmapFactory.nativeEncodeFile(bitmap, out, 0, 0, QUALITY, null);
        bitmap.recycle();
        if (written == 0)
            throw new IOException("cannot write " + out);
    }
}
