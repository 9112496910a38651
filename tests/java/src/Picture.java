import android.graphics.Bitmap;
import java.nio.ByteBuffer;

/** Packed pixels, or one plane of them. */
record Picture(int width, int height, int pixelBytes, byte[] bytes) {
    static Picture of(Bitmap bitmap) {
        ByteBuffer copy = ByteBuffer.allocate(bitmap.getByteCount());
        bitmap.copyPixelsToBuffer(copy);
        return of(bitmap.getWidth(), bitmap.getHeight(), copy.array());
    }

    static Picture of(int width, int height, byte[] bytes) {
        return new Picture(width, height, bytes.length / (width * height), bytes);
    }

    /** Zero where the rectangle leaves the picture. */
    Picture crop(int left, int top, int columns, int rows) {
        byte[] part = new byte[columns * rows * pixelBytes];
        int first = Math.max(left, 0), end = Math.min(left + columns, width);
        for (int y = Math.max(top, 0); y < Math.min(top + rows, height); y++) {
            System.arraycopy(bytes, (y * width + first) * pixelBytes, part,
                ((y - top) * columns + first - left) * pixelBytes, (end - first) * pixelBytes);
        }
        return new Picture(columns, rows, pixelBytes, part);
    }

    byte[] rows(int top, int count) { return crop(0, top, width, count).bytes; }

    /** By quarter turns clockwise. */
    Picture turned(int quarters) {
        if (quarters == 0)
            return this;
        byte[] out = new byte[bytes.length];
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                System.arraycopy(bytes, (y * width + x) * pixelBytes, out,
                    (x * height + height - 1 - y) * pixelBytes, pixelBytes);
            }
        }
        return new Picture(height, width, pixelBytes, out).turned(quarters - 1);
    }
}
