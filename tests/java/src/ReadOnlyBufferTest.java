import static com.korvolabs.images.KorvoBitmapFactory.*;
import static org.junit.jupiter.api.Assertions.*;

import com.korvolabs.images.KorvoBitmapRegionDecoderNative;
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

/** A buffer that Java may only read is refused untouched, as one that is too small is, by every method. */
class ReadOnlyBufferTest extends Fixture {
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

    /** A strip that is refused keeps its handle. */
    private static int stripOf(ToIntFunction<Long> decode) {
        long handle = prepared();
        int answer = decode.applyAsInt(handle);
        close(handle);
        return answer;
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
                assertNotEquals(0, decode.applyAsInt(ByteBuffer.allocateDirect(SIZE)), "method " + i);
                assertEquals(0, decode.applyAsInt(ByteBuffer.allocateDirect(1)), "method " + i);
                ByteBuffer view = stale(ByteBuffer.allocateDirect(SIZE)).asReadOnlyBuffer();
                for (ByteBuffer readOnly : List.of(view, mapped)) {
                    int answer = decode.applyAsInt(readOnly);
                    if (answer != 0 || !isStale(readOnly))
                        written.add("method " + i + (readOnly == view ? " into a view" : " into a mapping"));
                }
            }
            assertEquals(List.of(), written);
        }
    }
}
