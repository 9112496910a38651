import static com.korvolabs.images.KorvoBitmapFactory.*;
import static org.junit.jupiter.api.Assertions.*;

import android.graphics.Bitmap;
import com.korvolabs.images.KvBitmapFactory.Options;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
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

    /** What each method gives, and what the model says it should. */
    private record Outcome(String method, byte[] actual, byte[] expected) {}

    private static byte[] bytesOf(Bitmap bitmap, int width, int height) {
        if (bitmap == null)
            return null;
        Picture picture = Picture.of(bitmap);
        return picture.width() == width && picture.height() == height ? picture.bytes() :
                new byte[0];
        }

        @Test
        void everyMethodGivesTheTurnedCrop() {
            int[][] rects = {{20, 10, 60, 50}, {0, 0, WIDTH, HEIGHT}};
            List<String> failures = new ArrayList<>();
            int cases = 0;
            for (int orientation : new int[] {1, 3, 6, 8}) {
                String name = orientation == 1 ? "small.jpg" : "turned" + orientation + ".jpg";
                byte[] file = file(name);
                for (int flags : new int[] {0x4, 0xC, 0x1000, 0x1004}) {
                    int quarters = (flags & 0xC) / 4 + ((flags & 0x1000) != 0 ? quartersOf(orientation) : 0);
                    for (int s : new int[] {1, 2}) {
                        int width = (2 * WIDTH + s) / (2 * s), height = (2 * HEIGHT + s) / (2 * s);
                        Picture whole = Picture.of(width, height, NativeSide.decode(file, RGBA, s));
                        Picture handleWhole = Picture.of(width, height,
                            NativeSide.decodeJpeg(file, RGBA, ALTERNATIVE_IDCT, width, height));
                        for (int[] r : rects) {
                            int columns = r[2] / s, rows = r[3] / s;
                            Picture expected =
                                whole.crop(r[0] / s, r[1] / s, columns, rows).turned(quarters % 4);
                            byte[] fromHandle = handleWhole.crop(r[0] / s, r[1] / s, columns, rows)
                                                    .turned(quarters % 4)
                                                    .bytes();
                            int w = expected.width(), h = expected.height();

                            Guarded buffer = new Guarded(expected.bytes().length);
                            int answer = nativePartialDecodeByteArrayToBuffer(file, buffer.buffer, 0,
                                file.length, r[0], r[1], r[2], r[3], flagged(s, flags));
                            Options options = flagged(1, flags);
                            assertEquals(1, nativeCreateDecFileInfo(path(name), options, 1));
                            Guarded handleBuffer = new Guarded(expected.bytes().length);
                            int handleAnswer = PartialDecodeJPEGToBuffer(
                                options.mDecodeHandle, handleBuffer.buffer, r[0], r[1], r[2], r[3], s);
                            List<Outcome> outcomes =
                                List.of(new Outcome("nativePartialDecodeByteArray",
                                            bytesOf(nativePartialDecodeByteArray(file, 0, file.length, r[0],
                                                        r[1], r[2], r[3], flagged(s, flags)),
                                                w, h),
                                            expected.bytes()),
                                    new Outcome("nativePartialDecodeFile",
                                        bytesOf(nativePartialDecodeFile(
                                                    path(name), r[0], r[1], r[2], r[3], flagged(s, flags)),
                                            w, h),
                                        expected.bytes()),
                                    new Outcome("nativePartialDecodeByteArrayToBuffer",
                                        answer == 1 ? buffer.bytes() : null, expected.bytes()),
                                    new Outcome("PartialDecodeJPEGToBuffer",
                                        handleAnswer == 1 ? handleBuffer.bytes() : null, fromHandle));
                            for (Outcome outcome : outcomes) {
                                cases++;
                                if (!Arrays.equals(outcome.actual(), outcome.expected()))
                                    failures.add(outcome.method() + " of " + name + ", flags " + flags
                                        + ", 1/" + s + ", at " + r[0]);
                            }
                        }
                    }
                }
            }
            assertTrue(failures.isEmpty(), failures.size() + " of " + cases + " differ, first " + failures);
        }
    }
