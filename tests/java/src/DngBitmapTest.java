import static com.korvolabs.images.KorvoDngBitmap.*;
import static org.junit.jupiter.api.Assertions.*;

import android.graphics.Bitmap;
import com.korvolabs.images.KorvoDngBitmap.Options;
import com.korvolabs.images.KorvoDngExif;
import com.korvolabs.images.KorvoDngMetadata;
import com.tav.halvern.gallery.decoder.KorvoCodecInterface;
import java.lang.reflect.Field;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import org.junit.jupiter.api.Test;

class DngBitmapTest extends Fixture {
    private static final int CROP_WIDTH = 80, CROP_HEIGHT = 60;

    private final byte[] camera = file("camera.dng");
    private final Picture whole = Picture.of(CROP_WIDTH, CROP_HEIGHT, NativeSide.decode(camera, RGBA, 1));
    private final double[] black = new double[BLACK_LEVELS], white = new double[WHITE_LEVELS];

    private Options parse(byte[] file, boolean byRegion) {
        Options options = new Options();
        options.bRegionDecoder = byRegion;
        assertEquals(1, parseDNGImageBufferJNI(file, file.length, black, white, options));
        return options;
    }

    private int decode(byte[] file, Bitmap bitmap, Options options) {
        return DecodeDNGImageBufferJNI(file, bitmap, file.length, black, white, options);
    }

    private Bitmap develop(Options options, int width, int height) {
        Bitmap bitmap = bitmap(options.width = width, options.height = height);
        assertEquals(1, decode(camera, bitmap, options));
        return bitmap;
    }

    private static void select(Options options, int left, int top, int width, int height) {
        options.rd_l = left;
        options.rd_t = top;
        options.rd_r = left + width;
        options.rd_b = top + height;
    }

    @Test
    void aWholeDecodeHasTheNativePixelsUnlessLevelsOrNoiseReductionAreAskedFor() {
        Options o = parse(camera, false);
        assertEquals(List.of(96, 72, 5, 3, CROP_WIDTH, CROP_HEIGHT, 1, 1, 1, 0L, 64.0, 65535.0),
            List.of(o.width, o.height, o.mCropOriginX, o.mCropOriginY, o.mCropWidth, o.mCropHeight,
                o.SamplesPerPixel, o.FileBlackLevelRepeatRows, o.FileBlackLevelRepeatCols, o.handle, black[0],
                white[0]));
        Bitmap plain = develop(o, CROP_WIDTH, CROP_HEIGHT);
        assertPicture(whole, plain);
        assertEquals(0, o.handle);

        o.UseInfo = o.UserBlackLevelRepeatRows = o.UserBlackLevelRepeatCols = 1;
        assertPicture(whole, develop(o, CROP_WIDTH, CROP_HEIGHT));
        white[0] /= 2;
        assertTrue(Psnr(plain, develop(o, CROP_WIDTH, CROP_HEIGHT), CROP_WIDTH, CROP_HEIGHT) < 30);
        o.UseInfo = 0;
        o.count_nr = 1;
        assertTrue(Psnr(plain, develop(o, CROP_WIDTH, CROP_HEIGHT), CROP_WIDTH, CROP_HEIGHT) < 100);
    }

    @Test
    void aRegionIsTheCropWithAndWithoutARegionDecoder() {
        for (boolean byRegion : new boolean[] {false, true}) {
            Options options = parse(camera, byRegion);
            for (int[] corner : new int[][] {{0, 0}, {21, 7}, {50, 40}}) {
                select(options, corner[0], corner[1], 30, 20);
                assertPicture(whole.crop(corner[0], corner[1], 30, 20), develop(options, 30, 20));
            }
            assertEquals(byRegion ? 0 : -1, cancelDecodingDNGImageBufferJNI(options));
            // A cancelled region decoder fails, where a blank tile would pass for the picture.
            if (byRegion)
                assertEquals(-1, decode(camera, bitmap(options.width = 30, options.height = 20), options));
            assertEquals(0, finalizeRegionDecoderHandle(options));
            assertEquals(0, options.handle);
            assertEquals(byRegion ? -1 : 1, decode(camera, bitmap(30, 20), options));
        }
    }

    @Test
    void aWholeDecodeCanBeCancelled() {
        byte[] file = file("large.dng");
        Options options = parse(file, false);
        Bitmap bitmap = bitmap(options.width, options.height);
        int answer = 1;
        for (int attempt = 0; attempt < 100 && answer == 1; attempt++) {
            var running = CompletableFuture.supplyAsync(() -> decode(file, bitmap, options));
            while (!running.isDone()) cancelDecodingDNGImageBufferJNI(options);
            answer = running.join();
        }
        assertEquals(List.of(-1, 0L), List.of(answer, options.handle));
    }

    @Test
    void metadataArrivesInItsFields() throws Exception {
        KorvoDngMetadata m = new KorvoDngMetadata();
        KorvoDngExif defaults = new KorvoDngExif();
        KorvoDngExif[] found = {new KorvoDngExif(), new KorvoDngExif(), new KorvoDngExif()};
        long[] xmpOffset = {-1};
        int[] xmpSize = {-1};
        assertEquals(1, parseMetadataJNI(camera, camera.length, m, defaults, found[0]));
        assertEquals(1, parseExifInfoJNI(camera, camera.length, found[1]));
        assertEquals(1, parseXMPBufferJNI(camera, camera.length, xmpOffset, xmpSize, found[2]));

        assertEquals(List.of(true, 1L, 96, 72, 5, 3, CROP_WIDTH, CROP_HEIGHT, 6L, "a note", ""),
            List.of(m.mHasBaseOrientation, m.mBaseOrientation, m.mImageWidth, m.mImageHeight, m.mCropOriginX,
                m.mCropOriginY, m.mCropWidth, m.mCropHeight, m.mMakerNoteSize, new String(m.mMakerNote),
                m.mSourceMIME));
        assertEquals("<xmp/>", new String(camera, (int) xmpOffset[0], xmpSize[0]));
        assertEquals(List.of("", "0/0"), List.of(defaults.mMake, defaults.mExposureTime));
        for (KorvoDngExif e : found) {
            assertEquals(List.of(GalleryTest.MAKE, "One", "1/250", 200L, -1L, "2021-05-17T09:41:07-15:01",
                             "N", (byte) 15),
                List.of(e.mMake, e.mModel, e.mExposureTime, e.mISOSpeedRatings0, e.mMeteringMode,
                    e.mDateTimeOriginal, e.mGPSLatitudeRef, e.mImageUniqueID[15]));
            for (Field field : KorvoDngExif.class.getFields()) assertNotNull(field.get(e), field.getName());
        }

        byte[] plain = file("small.dng");
        assertEquals(0, parseXMPBufferJNI(plain, plain.length, xmpOffset, xmpSize, found[2]));
        assertEquals(List.of(0L, 0, ""), List.of(xmpOffset[0], xmpSize[0], found[2].mMake));
        assertEquals(1, parseMetadataJNI(plain, plain.length, m, null, null));
        assertEquals(0, m.mMakerNote.length);
    }

    @Test
    void thePreviewIsTheGallerys() {
        Options options = new Options();
        assertEquals(1, parseDNGPreviewImageBufferJNI(camera, camera.length, options));
        assertSize(32, 24, options.width, options.height);
        Bitmap bitmap = bitmap(32, 24);
        assertEquals(1, DecodeDNGPreviewImageBufferJNI(camera, bitmap, camera.length, options));
        assertPicture(Picture.of(bitmap), KorvoCodecInterface.nativeDecodePreview(path("camera.dng")));
        assertNotEquals(100, Psnr(bitmap, bitmap(32, 24), 32, 24));

        byte[] without = file("small.dng");
        assertEquals(-1, parseDNGPreviewImageBufferJNI(without, without.length, options));
        assertEquals(-1, DecodeDNGPreviewImageBufferJNI(without, bitmap, without.length, options));
        assertEquals(-1, DecodeDNGPreviewImageBufferJNI(camera, bitmap(32, 23), camera.length, options));
        assertEquals(-1, DecodeDNGPreviewImageBufferJNI(camera, recycled(32, 24), camera.length, options));
    }

    @Test
    void whatIsTooSmallOrNoDngIsRefused() {
        Options options = parse(camera, false);
        for (Bitmap unfit : Arrays.asList(null, recycled(96, 72), bitmap(96, 71), bitmap(200, 200, RGB565))) {
            assertEquals(-1, decode(camera, unfit, options));
        }
        options.width = options.height = 8;
        select(options, 0, 0, 9, 8);
        assertEquals(-1, decode(camera, bitmap(8, 8), options));
        for (int length : new int[] {-1, camera.length + 1})
            assertEquals(-1, parseExifInfoJNI(camera, length, null));
        assertEquals(
            -1, parseDNGImageBufferJNI(camera, camera.length, new double[BLACK_LEVELS - 1], white, options));
        assertEquals(-1,
            DecodeDNGImageBufferJNI(camera, bitmap(96, 72), camera.length, black, new double[3], options));
        assertEquals(-1, parseXMPBufferJNI(camera, camera.length, new long[0], new int[1], null));
        KorvoDngExif cramped = new KorvoDngExif();
        cramped.mCFAPattern = new byte[63];
        assertEquals(-1, parseExifInfoJNI(camera, camera.length, cramped));

        byte[] text = file("notes.txt"), warped = file("warped.dng");
        assertEquals(1, parseDNGImageBufferJNI(camera, camera.length, null, null, null));
        assertEquals(0, parseDNGImageBufferJNI(text, text.length, black, white, options));
        options.bRegionDecoder = true;
        assertEquals(-1, parseDNGImageBufferJNI(text, text.length, black, white, options));
        assertEquals(-9983, parseDNGImageBufferJNI(warped, warped.length, black, white, options));
        assertEquals(0, options.handle);
    }

    @Test
    void psnrLeavesAlphaOut() {
        Bitmap dark = bitmap(1, 2);
        assertEquals(100, Psnr(dark, rgbaBitmap(1, 2, new byte[] {0, 0, 0, 9, 0, 0, 0, 9}), 1, 2));
        assertEquals(48.1308, Psnr(dark, rgbaBitmap(1, 2, new byte[] {1, 1, 1, 0, 1, 1, 1, 0}), 1, 2), 1e-4);
        assertEquals(0, Psnr(dark, bitmap(1, 1), 1, 2));
        assertEquals(0, Psnr(dark, recycled(1, 2), 1, 2));
    }
}
