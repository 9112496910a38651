/* Writes a JPEG thumbnail of each image into the current folder, named for the image: a/x.png gives
 * x.png.thumb.jpg. A JPEG is turned upright by its EXIF orientation, unless that mirrors it; other images are
 * left as they are stored. Of two images with the same name, the second is refused. */
#include <korvo/korvo.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kThumbnailSide = 256, kQuality = 85, kMisuse = 2 };

static const char kUsage[] =
    "usage: thumbnail [IMAGE...]    with none, it first makes a sample picture of its own\n";

static const char* const kTypeNames[] = {"", "JPEG", "BMP", "PNG", "GIF", "WBMP", "animated GIF", "DNG"};

/* The clockwise turn that a JPEG's EXIF orientation asks for. */
static int degreesToUpright(const char* path) {
    DecInfo* jpeg = getExif(path, 0);
    ExifInfo* exif = jpeg ? DRAVJ_CreatExifInfo(jpeg) : NULL;
    const uint32_t orientation = exif ? exif->orientation : 0;
    DRAVJ_DestroyExifInfo(exif);
    destroyExif(jpeg);
    return orientation == KORVO_ORIENTATION_ROTATE_90    ? 90
           : orientation == KORVO_ORIENTATION_ROTATE_180 ? 180
           : orientation == KORVO_ORIENTATION_ROTATE_270 ? 270
                                                         : 0;
}

static int fail(const char* path, const char* reason) {
    fprintf(stderr, "%s: %s\n", path, reason);
    return EXIT_FAILURE;
}

/* The library's own opener, which refuses a folder, a FIFO or a device at once, where fopen could wait. */
static int canBeRead(const char* path) {
    FILE* file = ZIRUDEROR_OpenFile(path);
    if (file == KORVO_INVALID_FILE) return 0;
    ZIRUDEROR_CloseFile(file);
    return 1;
}

static const char* fileName(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

static int makeThumbnail(const char* path) {
    if (!canBeRead(path)) return fail(path, "cannot be opened");
    int width, height;
    const int type = KvParserImageCodec(path, 0, &width, &height);
    if (type == KORVO_IMAGE_UNKNOWN) return fail(path, "not an image that Korvo can read");

    /* The decoder does the shrinking, which is far cheaper than decoding in full. */
    KvDecodeParam param = {.sampleSize = 1, .colorFormat = KORVO_PIXEL_RGBA8888};
    const int longer = width > height ? width : height, shorter = width > height ? height : width;
    while (longer / param.sampleSize >= 2 * kThumbnailSide && shorter / param.sampleSize >= 2)
        param.sampleSize *= 2;
    void* pixels = decodeFile(path, &param);
    if (!pixels) return fail(path, "damaged, or of a kind that Korvo does not decode");
    width = (int)roundf((float)param.width / (float)param.sampleSize);
    height = (int)roundf((float)param.height / (float)param.sampleSize);

    char target[FILENAME_MAX];
    snprintf(target, sizeof target, "%s.thumb.jpg", fileName(path));
    const int degrees = degreesToUpright(path);
    const int written =
        encodeJPEGToFile2(pixels, width, height, KORVO_PIXEL_RGBA8888, target, kQuality, degrees);
    free(pixels);
    if (!written) return fail(target, "cannot be written");

    printf("%s: %s, %d x %d -> %s, %d x %d\n", path, kTypeNames[type], param.width, param.height, target,
           degrees % 180 ? height : width, degrees % 180 ? width : height);
    return EXIT_SUCCESS;
}

static int makeSample(const char* path) {
    RawInfo* raw = ZIRUDEROR_CreateRawInfo(1600, 1200, KORVO_PIXEL_RGB888);
    for (int i = 0; raw && i < raw->width * raw->height; ++i) {
        const int x = i % raw->width, y = i / raw->width;
        const uint8_t color[] = {x * 255 / raw->width, y * 255 / raw->height, (x / 200 + y / 200) % 2 * 160};
        memcpy(raw->pixels + 3 * i, color, sizeof color);
    }
    const int written = ZIRUDEROR_EncodeJpegToFile(raw, path, kQuality);
    ZIRUDEROR_DestroyRawInfo(raw);
    return written ? makeThumbnail(path) : fail(path, "cannot be written");
}

/* The earlier image whose thumbnail has the same name, or NULL. */
static const char* sameName(char** paths, int count, const char* path) {
    for (int i = 0; i < count; ++i) {
        if (strcmp(fileName(paths[i]), fileName(path)) == 0) return paths[i];
    }
    return NULL;
}

/* The status to end with at once, for --help or an option; -1 when every argument names an image. */
static int misused(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            fputs(kUsage, stdout);
            return EXIT_SUCCESS;
        }
    }
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') {
            fprintf(stderr, "thumbnail: no option %s; write ./%s for an image of that name\n%s", argv[i],
                    argv[i], kUsage);
            return kMisuse;
        }
    }
    return -1;
}

int main(int argc, char** argv) {
    const int misuse = misused(argc, argv);
    if (misuse >= 0) return misuse;
    int status = argc > 1 ? EXIT_SUCCESS : makeSample("korvo-sample.jpg");
    for (int i = 1; i < argc; ++i) {
        const char* earlier = sameName(argv + 1, i - 1, argv[i]);
        if (earlier) {
            fprintf(stderr, "%s: refused, since its thumbnail would replace that of %s\n", argv[i], earlier);
            status = EXIT_FAILURE;
        } else {
            status |= makeThumbnail(argv[i]);
        }
    }
    return status;
}
