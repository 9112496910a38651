import static com.korvolabs.images.KorvoBitmapFactory.*;
import static org.junit.jupiter.api.Assertions.*;

import android.graphics.Bitmap;
import com.korvolabs.images.KvBitmapFactory.Options;
import java.nio.ByteBuffer;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.function.Consumer;
import java.util.function.Supplier;
import java.util.function.ToIntFunction;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

class OneShotTest extends Fixture {
    private final byte[] jpeg = file("small.jpg");

    private static Options with(Consumer<Options> change) {
        Options options = new Options();
        change.accept(options);
        return options;
    }

    private static Options upright(int format) {
        Options options = options(format, 1);
        options.orientation = Options.APPLY_EXIF_ORIENTATION;
        return options;
    }

    @ParameterizedTest
    @CsvSource({"jpg, jpeg", "png, png", "bmp, bmp", "gif, gif", "wbmp, wbmp"})
    void everyOutputHasTheNativePixels(String suffix, String mime) {
        String path = path("small." + suffix);
        byte[] file = file(path), array = padded(file);
        for (int format : new int[] {RGBA, RGB565}) {
            for (int[] size : new int[][] {{-3, WIDTH, HEIGHT}, {2, 51, 38}, {3, 34, 25}}) {
                int s = size[0];
                Picture expected =
                    Picture.of(size[1], size[2], NativeSide.decode(file, format, Math.max(s, 1)));
                Options found = options(format, s);
                assertPicture(expected, nativeDecodeByteArray(array, PADDING, file.length, found));
                assertSize(WIDTH, HEIGHT, found.mWidth, found.mHeight);
                assertSize(WIDTH, HEIGHT, found.outWidth, found.outHeight);
                assertEquals("image/" + mime, found.outMimeType);
                assertPicture(expected, nativeDecodeFile(path, options(format, s)));
                assertPicture(expected, nativeDecodeFile2(path, options(format, s)));

                int answer = suffix.matches("jpg|bmp") ? 1 : 0;
                Guarded a = new Guarded(expected.bytes().length), b = new Guarded(expected.bytes().length);
                assertEquals(answer,
                    nativeDecodeByteArrayToBuffer(array, a.buffer, PADDING, file.length, options(format, s)));
                assertEquals(answer, nativeDecodeFileToBuffer(path, b.buffer, options(format, s)));
                assertArrayEquals(answer == 1 ? expected.bytes() : new byte[a.buffer.capacity()], a.bytes());
                assertArrayEquals(a.bytes(), b.bytes());
            }
        }
    }

    @ParameterizedTest
    @CsvSource({"jpg", "png", "bmp", "gif", "wbmp"})
    void everySampleSizeFillsTheWholePicture(String suffix) {
        byte[] file = file("small." + suffix);
        for (int s = 1; s <= 8; s++) {
            int width = (2 * WIDTH + s) / (2 * s), height = (2 * HEIGHT + s) / (2 * s);
            byte[] expected = Picture.of(width, height, NativeSide.decode(file, RGBA, s)).bytes();
            byte[] actual = Picture.of(nativeDecodeByteArray(file, 0, file.length, options(RGBA, s))).bytes();
            assertArrayEquals(expected, actual, "sample size " + s);
            for (int alpha = 3; alpha < actual.length; alpha += 4)
                assertEquals((byte) 0xFF, actual[alpha], "sample size " + s);

            // A buffer's earlier content shows through wherever nothing is written.
            if (!suffix.matches("jpg|bmp"))
                continue;
            Guarded zeros = new Guarded(actual.length), ones = new Guarded(actual.length);
            for (int i = 0; i < actual.length; i++) ones.buffer.put(i, (byte) 0xFF);
            for (Guarded out : new Guarded[] {zeros, ones})
                assertEquals(
                    1, nativeDecodeByteArrayToBuffer(file, out.buffer, 0, file.length, options(RGBA, s)));
            assertArrayEquals(actual, zeros.bytes());
            assertArrayEquals(actual, ones.bytes());
        }
    }

    @Test
    void aBufferTakesAnyFormatAndSizeThatFits() {
        byte[] large = file("large.jpg");
        for (int format : new int[] {Options.BGRA_8888, Options.I420, Options.NV21, Options.NV12}) {
            for (int[] size : new int[][] {{LARGE_WIDTH, LARGE_HEIGHT}, {99, 121}}) {
                byte[] expected = NativeSide.decodeJpeg(large, format, 0, size[0], size[1]);
                for (int missing = 0; missing <= 1; missing++) {
                    Options options = options(format, 1);
                    options.mWidth = size[0];
                    options.mHeight = size[1];
                    Guarded out = new Guarded(expected.length - missing);
                    assertEquals(1 - missing,
                        nativeDecodeByteArrayToBuffer(large, out.buffer, 0, large.length, options));
                    assertArrayEquals(missing == 0 ? expected : new byte[expected.length - 1], out.bytes());
                }
            }
        }
    }

    @ParameterizedTest
    @CsvSource({"turned6.jpg, 1", "turned3.jpg, 2", "turned8.jpg, 3", "small.jpg, 0"})
    void theOrientationIsAppliedOnRequest(String name, int quarters) {
        byte[] file = file(name);
        Picture stored = Picture.of(WIDTH, HEIGHT, NativeSide.decode(file, RGBA, 1)),
                expected = stored.turned(quarters);
        Options found = upright(RGBA);
        assertPicture(expected, nativeDecodeFile2(path(name), found));
        assertSize(expected.width(), expected.height(), found.outWidth, found.outHeight);
        // This bitmap has four bytes to the pixel whatever is asked for.
        assertPicture(expected, nativeDecodeByteArray2(file, 0, file.length, upright(RGB565)));
        Guarded out = new Guarded(expected.bytes().length);
        assertEquals(1, nativeDecodeFileToBuffer(path(name), out.buffer, upright(RGBA)));
        assertArrayEquals(expected.bytes(), out.bytes());

        assertPicture(stored, nativeDecodeFile(path(name), upright(RGBA)));
        assertPicture(stored, nativeDecodeFile2(path(name), new Options()));
        // A planar layout stands upright plane by plane.
        int i444 = 15, planeSize = WIDTH * HEIGHT;
        byte[] planes = NativeSide.decode(file, i444, 1);
        Guarded planesOut = new Guarded(planes.length);
        assertEquals(1, nativeDecodeFileToBuffer(path(name), planesOut.buffer, upright(i444)));
        byte[] uprightPlanes = planesOut.bytes();
        for (int p = 0; p < 3; p++) {
            Picture plane =
                new Picture(WIDTH, HEIGHT, 1, Arrays.copyOfRange(planes, p * planeSize, (p + 1) * planeSize));
            assertArrayEquals(plane.turned(quarters).bytes(),
                Arrays.copyOfRange(uprightPlanes, p * planeSize, (p + 1) * planeSize));
        }
        // Chroma halved both ways is that of the upright picture, each sample the mean, rounded down, of the
        // pair of pixels in the first row that it covers; the sides are odd, so a last sample covers one.
        int width = quarters % 2 == 1 ? HEIGHT : WIDTH, height = quarters % 2 == 1 ? WIDTH : HEIGHT;
        int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2,
            chromaSize = chromaWidth * chromaHeight;
        for (int format : new int[] {Options.I420, Options.NV21, Options.NV12}) {
            byte[] subsampled = Arrays.copyOf(uprightPlanes, planeSize + 2 * chromaSize);
            for (int p = 1; p < 3; p++) {
                for (int j = 0; j < chromaHeight; j++) {
                    for (int i = 0; i < chromaWidth; i++) {
                        int at = p * planeSize + 2 * j * width + 2 * i;
                        int mean = 2 * i + 1 < width
                            ? ((uprightPlanes[at] & 0xFF) + (uprightPlanes[at + 1] & 0xFF)) / 2
                            : uprightPlanes[at] & 0xFF;
                        int index = j * chromaWidth + i;
                        int place = format == Options.I420
                            ? planeSize + (p - 1) * chromaSize + index
                            : planeSize + 2 * index + ((p == 2) == (format == Options.NV12) ? 1 : 0);
                        subsampled[place] = (byte) mean;
                    }
                }
            }
            Guarded yuv = new Guarded(subsampled.length);
            assertEquals(
                1, nativeDecodeFileToBuffer(path(name), yuv.buffer, upright(format)), "format " + format);
            assertArrayEquals(subsampled, yuv.bytes(), "format " + format);
        }
    }

    // Either field, or both, turns the picture upright once, and the bitmap and the sizes reported with it.
    @ParameterizedTest
    @CsvSource({"turned6.jpg, 1", "turned3.jpg, 2", "turned8.jpg, 3", "small.jpg, 0"})
    void theDecoderFlagMakesAnUprightBitmapToo(String name, int quarters) {
        byte[] file = file(name);
        for (int s : new int[] {1, 2, 3}) {
            int width = (2 * WIDTH + s) / (2 * s), height = (2 * HEIGHT + s) / (2 * s);
            Picture expected = Picture.of(width, height, NativeSide.decode(file, RGBA, s)).turned(quarters);
            String trace = name + " at 1/" + s;
            for (int field : new int[] {0, Options.APPLY_EXIF_ORIENTATION}) {
                Supplier<Options> flagged = () -> with(options -> {
                    options.inPreferredConfig = RGBA;
                    options.inSampleSize = s;
                    options.inDecodeFromOption = Options.APPLY_EXIF_ORIENTATION;
                    options.orientation = field;
                });
                Options found = flagged.get();
                assertPicture(expected, nativeDecodeFile(path(name), found));
                boolean sideways = quarters % 2 == 1;
                assertSize(
                    sideways ? HEIGHT : WIDTH, sideways ? WIDTH : HEIGHT, found.outWidth, found.outHeight);
                assertPicture(expected, nativeDecodeByteArray(file, 0, file.length, flagged.get()));
                assertPicture(expected, nativeDecodeFile2(path(name), flagged.get()));
                assertPicture(expected, nativeDecodeByteArray2(file, 0, file.length, flagged.get()));
                Guarded fromFile = new Guarded(expected.bytes().length),
                        fromArray = new Guarded(expected.bytes().length);
                assertEquals(1, nativeDecodeFileToBuffer(path(name), fromFile.buffer, flagged.get()), trace);
                assertEquals(1,
                    nativeDecodeByteArrayToBuffer(file, fromArray.buffer, 0, file.length, flagged.get()),
                    trace);
                assertArrayEquals(expected.bytes(), fromFile.bytes(), trace);
                assertArrayEquals(expected.bytes(), fromArray.bytes(), trace);
            }
        }
        // The decoder turns no YUV picture, and the flag alone asks nothing more.
        byte[] stored = NativeSide.decodeJpeg(file, Options.I420, 0, WIDTH, HEIGHT);
        Guarded yuv = new Guarded(stored.length);
        Options flagged = options(Options.I420, 1);
        flagged.inDecodeFromOption = Options.APPLY_EXIF_ORIENTATION;
        assertEquals(1, nativeDecodeByteArrayToBuffer(file, yuv.buffer, 0, file.length, flagged));
        assertArrayEquals(stored, yuv.bytes());
        assertSize(WIDTH, HEIGHT, flagged.outWidth, flagged.outHeight);
    }

    private interface WholeDecode {
        byte[] run(String name, Options options);
    }

    private static byte[] bytesOf(Bitmap bitmap) {
        return bitmap == null ? null : Picture.of(bitmap).bytes();
    }

    private static WholeDecode intoBuffer(boolean fromFile, int size) {
        return (name, options) -> {
            byte[] file = file(name);
            Guarded out = new Guarded(size);
            int answer = fromFile ? nativeDecodeFileToBuffer(path(name), out.buffer, options)
                                  : nativeDecodeByteArrayToBuffer(file, out.buffer, 0, file.length, options);
            return answer == 1 ? out.bytes() : null;
        };
    }

    // A size asked for is that of the upright picture, whichever field asks for the turn: its canvas is
    // placed as the decoder places it on the turned picture, in every form.
    @ParameterizedTest
    @CsvSource({"turned6.jpg", "turned3.jpg", "turned8.jpg", "small.jpg"})
    void aRequestedSizeIsThatOfTheUprightPicture(String name) {
        byte[] file = file(name);
        List<String> wrong = new ArrayList<>();
        int cases = 0;
        for (int format : new int[] {RGBA, RGB565, Options.BGRA_8888}) {
            for (int[] size : new int[][] {{HEIGHT, WIDTH}, {WIDTH, HEIGHT}, {40, 61}, {61, 30}, {50, 51}}) {
                byte[] expected =
                    NativeSide.decodeJpeg(file, format, Options.APPLY_EXIF_ORIENTATION, size[0], size[1]);
                List<WholeDecode> decodes = new ArrayList<>(
                    List.of(intoBuffer(true, expected.length), intoBuffer(false, expected.length)));
                if (format != Options.BGRA_8888)
                    decodes.add((n, options) -> bytesOf(nativeDecodeFile2(path(n), options)));
                if (format != RGB565) {
                    decodes.add(
                        (n, options) -> bytesOf(nativeDecodeByteArray2(file(n), 0, file(n).length, options)));
                }
                for (boolean byField : new boolean[] {false, true}) {
                    for (int d = 0; d < decodes.size(); d++, cases++) {
                        Options options = options(format, 1);
                        options.mWidth = size[0];
                        options.mHeight = size[1];
                        if (byField) {
                            options.orientation = Options.APPLY_EXIF_ORIENTATION;
                        } else {
                            options.inDecodeFromOption = Options.APPLY_EXIF_ORIENTATION;
                        }
                        if (!Arrays.equals(expected, decodes.get(d).run(name, options)))
                            wrong.add("format " + format + " " + size[0] + " x " + size[1] + " form " + d
                                + (byField ? " by the field" : " by the flag"));
                    }
                }
            }
        }
        // The decoder turns no YUV picture, which is turned after it: the upright size is the natural one.
        boolean sideways = !name.equals("turned3.jpg") && !name.equals("small.jpg");
        for (int format : new int[] {Options.I420, Options.NV21, Options.NV12}) {
            Options natural = upright(format), asked = upright(format);
            asked.mWidth = sideways ? HEIGHT : WIDTH;
            asked.mHeight = sideways ? WIDTH : HEIGHT;
            byte[] expected = intoBuffer(true, WIDTH * HEIGHT + 2 * ((WIDTH + 1) / 2) * ((HEIGHT + 1) / 2))
                                  .run(name, natural);
            assertNotNull(expected);
            for (boolean fromFile : new boolean[] {false, true}) {
                if (!Arrays.equals(expected, intoBuffer(fromFile, expected.length).run(name, asked)))
                    wrong.add("format " + format + (fromFile ? " from the file" : " from the array"));
            }
        }
        assertEquals(List.of(), wrong, wrong.size() + " of " + cases);
    }

    // 0x1004 asks for the EXIF turn and a quarter turn more. PNG and WBMP pictures are never turned.
    @ParameterizedTest
    @CsvSource({"small.jpg, 4, 1", "small.jpg, 8, 2", "small.bmp, 4, 1", "small.bmp, 12, 3",
        "turned6.jpg, 0x1004, 2", "turned8.jpg, 0x1004, 0"})
    void
    aRequestedTurnGivesABitmapOfTheTurnedSize(String name, String flags, int quarters) {
        byte[] file = file(name);
        Picture expected = Picture.of(WIDTH, HEIGHT, NativeSide.decode(file, RGBA, 1)).turned(quarters);
        Supplier<Options> turning = () -> with(options -> {
            options.inPreferredConfig = RGBA;
            options.inDecodeFromOption = Integer.decode(flags);
        });
        assertPicture(expected, nativeDecodeFile(path(name), turning.get()));
        assertPicture(expected, nativeDecodeByteArray(file, 0, file.length, turning.get()));
        assertPicture(expected, nativeDecodeFile2(path(name), turning.get()));
    }

    // The fitted-size option packs a picture in rows of its fitted width. A bitmap of another width would
    // show it sheared, and is refused; one that the picture fills, as its natural canvas, is as without the
    // option.
    @ParameterizedTest
    @CsvSource({"small.jpg, 0", "small.jpg, 4", "small.bmp, 0", "small.bmp, 12", "small.gif, 0"})
    void aFittedPictureNarrowerThanItsBitmapIsRefused(String name, int turn) {
        final int fitTight = 0x100;
        byte[] file = file(name);
        for (int[] canvas : new int[][] {{0, 0}, {300, 300}, {WIDTH + 20, 0}, {0, HEIGHT / 2}}) {
            Supplier<Options> fitted = () -> with(options -> {
                options.inPreferredConfig = RGBA;
                options.inDecodeFromOption = fitTight | turn;
                options.mWidth = canvas[0];
                options.mHeight = canvas[1];
            });
            String trace = name + " turn " + turn + " canvas " + canvas[0] + " x " + canvas[1];
            List<Bitmap> bitmaps = Arrays.asList(nativeDecodeFile(path(name), fitted.get()),
                nativeDecodeByteArray(file, 0, file.length, fitted.get()),
                nativeDecodeFile2(path(name), fitted.get()),
                nativeDecodeByteArray2(file, 0, file.length, fitted.get()));
            Options plain = with(options -> {
                options.inPreferredConfig = RGBA;
                options.inDecodeFromOption = turn;
            });
            Bitmap natural = canvas[0] == 0 && canvas[1] == 0 ? nativeDecodeFile(path(name), plain) : null;
            for (Bitmap bitmap : bitmaps) {
                if (natural == null) {
                    assertNull(bitmap, trace);
                } else {
                    assertPicture(Picture.of(natural), bitmap);
                }
            }
            // A JPEG handle that asks for it decodes into the caller's bitmap as the one-shot decodes do.
            if (name.endsWith(".jpg")) {
                Options opened = fitted.get();
                assertEquals(1, nativeCreateDecFileInfo(path(name), opened, 1), trace);
                int width = canvas[0] != 0 ? canvas[0] : turn == 0 ? WIDTH : HEIGHT;
                int height = canvas[1] != 0 ? canvas[1] : turn == 0 ? HEIGHT : WIDTH;
                assertEquals(natural == null ? 0 : 1,
                    nativeDecodeJPEG(opened.mDecodeHandle, bitmap(width, height), width, height, 1), trace);
            }
        }
    }

    // The decoders that have no turn refuse one, as the C calls beneath them do, rather than give the picture
    // unturned; without a turn they decode.
    @ParameterizedTest
    @CsvSource({"small.png, 4", "small.png, 0x70C", "small.wbmp, 12", "small.wbmp, 0x708", "small.gif, 4",
        "small.gif, 0x108"})
    void
    aTurnOfADecoderWithoutOneIsRefused(String name, String flags) {
        byte[] file = file(name);
        for (int turn : new int[] {Integer.decode(flags), Integer.decode(flags) & ~0xC}) {
            Supplier<Options> turning = () -> with(options -> {
                options.inPreferredConfig = RGBA;
                options.inDecodeFromOption = turn;
            });
            boolean refused = (turn & 0xC) != 0;
            assertEquals(refused, nativeDecodeFile(path(name), turning.get()) == null, name + " " + turn);
            assertEquals(refused, nativeDecodeByteArray(file, 0, file.length, turning.get()) == null,
                name + " " + turn);
        }
    }

    @ParameterizedTest
    @CsvSource({"21, 37, 200, 120, 1", "42, 74, 200, 120, 2", "84, 148, 200, 120, 4", "-10, -1, 9999, 64, 8",
        "480, 600, 100, 100, 2"})
    void
    aRectangleIsTheCrop(int x, int y, int width, int height, int s) {
        byte[] file = file("large.jpg");
        Picture expected =
            Picture.of(LARGE_WIDTH / s, LARGE_HEIGHT / s, NativeSide.decode(file, RGBA, s))
                .crop(Math.max(x, 0) / s, Math.max(y, 0) / s, Math.min(width, LARGE_WIDTH) / s, height / s);
        assertPicture(expected,
            nativePartialDecodeByteArray(file, 0, file.length, x, y, width, height, options(RGBA, s)));
        assertPicture(
            expected, nativePartialDecodeFile(path("large.jpg"), x, y, width, height, options(RGBA, s)));
        Bitmap pooled = bitmap(expected.width(), expected.height());
        assertEquals(1,
            nativePartialDecodeByteArrayToBufferForBitmapPool(
                file, pooled, 0, file.length, x, y, width, height, options(RGBA, s)));
        assertPicture(expected, pooled);

        Guarded out = new Guarded(expected.bytes().length);
        Options found = options(RGBA, s);
        assertEquals(1,
            nativePartialDecodeByteArrayToBuffer(
                file, out.buffer, 0, file.length, x, y, width, height, found));
        assertArrayEquals(expected.bytes(), out.bytes());
        assertEquals(List.of(LARGE_WIDTH, 0), List.of(found.mWidth, found.outWidth));
    }

    @Test
    void boundsAndInfoDecodeNothing() {
        Options bounds = upright(RGBA);
        bounds.inJustDecodeBounds = true;
        assertNull(nativeDecodeFile2(path("turned6.jpg"), bounds));
        assertEquals(List.of(WIDTH, HEIGHT, 0), List.of(bounds.outWidth, bounds.outHeight, bounds.mWidth));
        assertNull(nativeDecodeFile(path("absent"), bounds));
        assertEquals(
            List.of(0, 0, "image/jpeg"), List.of(bounds.outWidth, bounds.outHeight, bounds.outMimeType));

        byte[] png = file("small.png");
        record Query(String mime, int outWidth, ToIntFunction<Options> call) {}
        for (Query query :
            List.of(new Query("png", WIDTH, found -> nativeGetImageInfoFromBuffer(png, 0, png.length, found)),
                new Query("gif", WIDTH, found -> nativeGetImageInfoFromFile(path("small.gif"), found)),
                new Query("jpeg", 0, found -> GetImageInfoFromBuffer(jpeg, 0, jpeg.length, found)),
                new Query("jpeg", 0, found -> GetImageInfoFromFile(path("small.jpg"), found)))) {
            Options found = new Options();
            assertEquals(1, query.call.applyAsInt(found));
            assertEquals(List.of(WIDTH, HEIGHT, query.outWidth, "image/" + query.mime),
                List.of(found.mWidth, found.mHeight, found.outWidth, found.outMimeType));
        }
        assertLogs("Buffered input isn't a jpeg file",
            () -> assertEquals(0, GetImageInfoFromBuffer(png, 0, png.length, new Options())));

        int[] range = {-1, -2};
        assertEquals(0, GetJpegOffsetFromVRWBuffer(jpeg, 0, jpeg.length, range));
        assertLogs("small.dng isn't a jpeg file",
            () -> assertEquals(0, GetJpegOffsetFromVRWFile(path("small.dng"), range)));
        assertArrayEquals(new int[] {-1, -2}, range);
    }

    private static void assertNoBitmap(String message, Supplier<Object> call) {
        assertLogs("KvBitmapDecoder: " + message, () -> assertNull(call.get()));
    }

    @Test
    void badRequestsAreRefusedWithTheirReason() {
        String path = path("small.jpg");
        assertNoBitmap("parameter is null", () -> nativeDecodeFile(path, null));
        assertNoBitmap("illegal option object", () -> NativeSide.decodeFileWith(path, "no options"));
        assertNoBitmap("Error : can't file open in getFileSize : /absent",
            () -> nativeDecodeFile("/absent", new Options()));
        assertNoBitmap(
            "Error : Illegal file open in getFileSize", () -> nativeDecodeFile("/", new Options()));
        assertNoBitmap("not supported file type", () -> nativeDecodeFile(path("notes.txt"), new Options()));
        assertNoBitmap("not supported file type",
            () -> nativePartialDecodeFile(path("small.png"), 0, 0, 8, 8, new Options()));
        assertNoBitmap(
            "not supported decoding size", () -> nativeDecodeFile(path, with(o -> o.mWidth = 40000)));
        assertNoBitmap("not supported decoding size",
            () -> nativePartialDecodeFile(path, 0, 0, 8, 8, with(o -> o.mWidth = 9)));
        assertNoBitmap("not supported decoding size",
            () -> nativePartialDecodeFile(path, 0, 0, 8, 8, with(o -> o.mHeight = 7)));
        assertNoBitmap("createBitmap fail", () -> nativeDecodeFile(path, options(Options.BGRA_8888, 1)));
        for (int none : new int[] {99, -1, 10})
            assertNoBitmap(
                "createBitmap fail", () -> nativeDecodeByteArray2(jpeg, 0, jpeg.length, options(none, 1)));
        assertNoBitmap("incorrect rect size - x : 2, y : 0, w : 0, h : 2",
            () -> nativePartialDecodeFile(path, 8, -8, 3, 8, options(RGBA, 4)));
        for (int[] range : new int[][] {{-1, 9}, {0, -1}, {0, 0}, {1, jpeg.length}, {Integer.MAX_VALUE, 2}}) {
            assertNoBitmap("fail to create decodinf info",
                () -> nativeDecodeByteArray(jpeg, range[0], range[1], new Options()));
            assertLogs("CreateDecInfo Error",
                () -> assertEquals(0, nativeCreateDecBufferInfo(jpeg, range[0], range[1], new Options())));
        }
        assertLogs("DecodeJPEGFromFile : GetDirectBufferAddress() failed ! error=0",
            ()
                -> assertEquals(
                    0, nativeDecodeFileToBuffer(path, ByteBuffer.allocate(1 << 16), new Options())));

        assertNull(
            nativeDecodeByteArray(Arrays.copyOf(jpeg, jpeg.length / 3), 0, jpeg.length / 3, new Options()));
        assertNull(nativePartialDecodeFile(path, WIDTH, 0, 8, 8, new Options()));
        assertNull(nativePartialDecodeFile(path, 0, 0, 30, 30, options(RGBA, 3)));
        for (Bitmap unfit : new Bitmap[] {null, recycled(8, 8), bitmap(8, 7), bitmap(8, 8, RGB565)}) {
            assertEquals(0,
                nativePartialDecodeByteArrayToBufferForBitmapPool(
                    jpeg, unfit, 0, jpeg.length, 0, 0, 8, 8, new Options()));
        }
    }

    @Test
    void thePlatformsExceptionReachesTheCaller() {
        assertThrows(OutOfMemoryError.class,
            () -> nativeDecodeFile(path("small.jpg"), with(o -> o.mWidth = o.mHeight = 30000)));
    }
}
