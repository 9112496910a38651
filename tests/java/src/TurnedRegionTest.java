import static com.korvolabs.images.KorvoBitmapFactory.*;
import static org.junit.jupiter.api.Assertions.*;

import android.graphics.Bitmap;
import com.korvolabs.images.KvBitmapFactory.Options;
import org.junit.jupiter.api.Test;

/** A rectangle of a picture that the decoder turns is the crop of the turned whole, through every method. */
class TurnedRegionTest extends Fixture {
    private static final int ALTERNATIVE_IDCT = 0x20000;

    private static Options flagged(int sampleSize, int flags) {
        Options options = options(RGBA, sampleSize);
        options.inDecodeFromOption = flags;
        return options;
    }

    private static int quartersOf(int orientation) {
        return switch (orientation) {
            case 3 -> 2;
            case 6 -> 1;
            case 8 -> 3;
            default -> 0;
        };
    }

    @Test
    void everyMethodGivesTheTurnedCrop() {
        int[][] rects = {{20, 10, 60, 50}, {0, 0, WIDTH, HEIGHT}};
        for (int orientation : new int[] {1, 3, 6, 8}) {
                    String name = orientation == 1 ? "small.jpg" : "turned" + orientation + ".jpg";
                    byte[] file = file(name);
                    for (int flags : new int[] {0x4, 0xC, 0x1000, 0x1004}) {
                        int quarters =
                            (flags & 0xC) / 4 + ((flags & 0x1000) != 0 ? quartersOf(orientation) : 0);
                        for (int s : new int[] {1, 2}) {
                            int width = (2 * WIDTH + s) / (2 * s), height = (2 * HEIGHT + s) / (2 * s);
                            Picture whole = Picture.of(width, height, NativeSide.decode(file, RGBA, s));
                            Picture handleWhole = Picture.of(width, height,
                                NativeSide.decodeJpeg(file, RGBA, ALTERNATIVE_IDCT, width, height));
                            for (int[] r : rects) {
                                String trace = name + ", flags " + flags + ", 1/" + s + ", at " + r[0];
                                int columns = r[2] / s, rows = r[3] / s;
                                Picture expected =
                                    whole.crop(r[0] / s, r[1] / s, columns, rows).turned(quarters % 4);
                                Bitmap bitmap = nativePartialDecodeByteArray(
                                    file, 0, file.length, r[0], r[1], r[2], r[3], flagged(s, flags));
                                assertNotNull(bitmap, trace);
                                assertPicture(expected, bitmap);
                                assertPicture(expected,
                                    nativePartialDecodeFile(
                                        path(name), r[0], r[1], r[2], r[3], flagged(s, flags)));

                                Guarded out = new Guarded(expected.bytes().length);
                                assertEquals(1,
                                    nativePartialDecodeByteArrayToBuffer(file, out.buffer, 0, file.length,
                                        r[0], r[1], r[2], r[3], flagged(s, flags)),
                                    trace);
                                assertArrayEquals(expected.bytes(), out.bytes(), trace);

                                Options options = flagged(1, flags);
                                assertEquals(1, nativeCreateDecFileInfo(path(name), options, 1), trace);
                                Guarded fromHandle = new Guarded(expected.bytes().length);
                                assertEquals(1,
                                    PartialDecodeJPEGToBuffer(
                                        options.mDecodeHandle, fromHandle.buffer, r[0], r[1], r[2], r[3], s),
                                    trace);
                                assertArrayEquals(handleWhole.crop(r[0] / s, r[1] / s, columns, rows)
                                                      .turned(quarters % 4)
                                                      .bytes(),
                                    fromHandle.bytes(), trace);
                            }
                        }
                    }
                }
        }
    }
