/* A plain C caller of the shared library, which sees nothing of it but the umbrella header.
 * It puts one image through every kind of call, and writes its RGBA pixels to standard output.
 *
 * usage: client IMAGE TYPE WIDTH HEIGHT */
#include <korvo/korvo.h>

#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Unlike assert(), this stays in every build, and it has to: many of the conditions are themselves
   the library calls under test. The condition is evaluated once, and its text is what fail()
   prints. */
#define CHECK(condition) ((condition) ? (void)0 : fail(#condition, __LINE__))

enum { kRgba = KORVO_PIXEL_RGBA8888, kRgbaBytes = 4, kQuality = 90, kTileSide = 24, kJobs = 3 };

/* In memory, or at `path` when size is 0. */
typedef struct Source {
    const char* path;
    uint8_t* bytes;
    int size;
} Source;

/* The reference picture: `type` and the sides come from the command line, and `pixels` is tightly
   packed RGBA that later decodes are compared with. */
typedef struct Image {
    int type, width, height;
    uint8_t* pixels;
} Image;

/* Leaves the process at once, so callers need no cleanup or return path after a failed check. */
static _Noreturn void fail(const char* condition, int line) {
    fprintf(stderr, "client.c:%d: %s\n", line, condition);
    exit(EXIT_FAILURE);
}

/* The cast comes first, so the whole product is computed in size_t. It also serves as an offset:
   rgbaSize(width, y) is the number of bytes in the y rows above a row. */
static size_t rgbaSize(int width, int height) { return (size_t)width * height * kRgbaBytes; }

/* The caller owns `bytes`. The file is read as one item of `size` bytes, so fread() answers 1 only
   when all of it arrived; an empty file fails the check. */
static Source readWhole(const char* path) {
    const int size = KorvoGetFileSize(path);
    const Source source = {NULL, malloc(size), size};
    FILE* file = fopen(path, "rb");
    CHECK(file && source.bytes && fread(source.bytes, size, 1, file) == 1);
    fclose(file);
    return source;
}

static void checkProbe(Source source, int type, int width, int height) {
    /* A size of 0 tells the library that the pointer is a path, as it tells the rest of this
       program. */
    const void* pathOrBytes = source.size ? (const void*)source.bytes : source.path;
    int foundWidth = 0, foundHeight = 0;
    CHECK(KvParserImageCodec(pathOrBytes, source.size, &foundWidth, &foundHeight) == type);
    CHECK(foundWidth == width && foundHeight == height);
}

static uint8_t* decode(Source source, KvDecodeParam* param) {
    return source.size ? decodeByteArray(source.bytes, source.size, param) : decodeFile(source.path, param);
}

/* For these types a cancel may end a whole decode with NULL and makes later region decodes fail;
   for the others both must succeed in spite of it. */
static int canBeStopped(const Image* image) {
    return image->type == KORVO_IMAGE_JPEG || image->type == KORVO_IMAGE_DNG;
}

/* Shared by two threads: one decodes with `param` while the other cancels through it, until
   `finished` is set. */
typedef struct Canceller {
    KvDecodeParam param;
    atomic_int finished;
} Canceller;

static void* cancelUntilFinished(void* argument) {
    Canceller* canceller = argument;
    for (; !canceller->finished; ZIRUDEROR_OsSleep(50)) decodeCancel(&canceller->param);
    return NULL;
}

/* A cancel may come too late, but it never spoils the picture or the next decode. */
static void checkDecodes(Source source, const Image* image) {
    const size_t size = rgbaSize(image->width, image->height);
    Canceller canceller = {.param = {.sampleSize = 1, .colorFormat = kRgba}};
    pthread_t thread;
    CHECK(ZIRUDEROR_OsThreadCreate(cancelUntilFinished, &canceller, &thread));
    uint8_t* pixels = decode(source, &canceller.param);
    /* The thread uses `canceller` on this stack, so it must be told to stop and waited for before
       the block is used again or the function returns. */
    canceller.finished = 1;
    ZIRUDEROR_OsThreadWait(thread, 0);
    /* NULL is accepted only from a type that can be stopped; any picture that does come back must
       be exact. */
    CHECK(pixels ? memcmp(pixels, image->pixels, size) == 0 : canBeStopped(image));
    free(pixels);

    /* With no decode running the cancel reaches nothing and answers 0. It must not be remembered
       either: the decode that follows has to succeed for every type. */
    CHECK(decodeCancel(&canceller.param) == 0);
    pixels = decode(source, &canceller.param);
    CHECK(pixels && memcmp(pixels, image->pixels, size) == 0);
    free(pixels);
}

static void checkRegions(Source source, const Image* image) {
    KvDecodeParam param = {.sampleSize = 1, .colorFormat = kRgba};
    KvRegionHandle* handle = source.size ? newInstanceByteArray(source.bytes, source.size, &param)
                                         : newInstanceFile(source.path, &param);
    CHECK(handle && getWidth(handle) == image->width && getHeight(handle) == image->height);

    /* The tile starts at the middle, so each side of the image must be at least 47 pixels: 47 / 2
       = 23, and 23 + 24 just reaches the edge. */
    const int left = image->width / 2, top = image->height / 2;
    uint8_t* tile = decodeRegion(handle, left, left + kTileSide, top, top + kTileSide, &param);
    CHECK(tile);
    for (int y = 0; y < kTileSide; ++y) {
        /* The full rows above the tile row, then the pixels to the left of it, both in bytes. The
           tile has rows of its own of 24 * 4 = 96 bytes. */
        const uint8_t* row = image->pixels + rgbaSize(image->width, top + y) + rgbaSize(left, 1);
        CHECK(memcmp(tile + rgbaSize(kTileSide, y), row, rgbaSize(kTileSide, 1)) == 0);
    }

    /* After a cancel, no tile passes for the picture. */
    CHECK(decodeRegionCancel(handle) == canBeStopped(image));
    const int result = decodeRegion2(handle, tile, kTileSide, kTileSide, 0, kTileSide, 0, kTileSide, &param);
    CHECK((result == 1) == !canBeStopped(image));
    free(tile);
    recycle(handle);
}

/* Takes over the encoder's buffer. Only the type and the sides are checked, as JPEG does not keep
   the exact pixels. */
static void checkAndFreeJpeg(Source jpeg, int width, int height) {
    checkProbe(jpeg, KORVO_IMAGE_JPEG, width, height);
    free(jpeg.bytes);
}

static void checkRotatedEncode(const Image* image) {
    Source jpeg = {0};
    CHECK(encodeJPEGToBuffer2(image->pixels, image->width, image->height, kRgba, &jpeg.bytes, &jpeg.size,
                              kQuality, 90));
    /* A quarter turn swaps the sides, so the probe expects height by width. */
    checkAndFreeJpeg(jpeg, image->height, image->width);
}

/* Goes from RGBA to JPEG, to NV21, to a JPEG of half the size, so that each step feeds on the
   output of the one before. */
static void checkScaledEncode(const Image* image) {
    const int width = image->width, height = image->height;
    /* Four bytes for each pixel, more than NV21 takes up. */
    uint8_t* yuv = malloc(rgbaSize(width, height));
    Source full = {0}, half = {0};
    CHECK(encodeJPEGToBuffer(image->pixels, width, height, kRgba, &full.bytes, &full.size, kQuality));
    CHECK(decodeJPEG(full.bytes, full.size, yuv, width, height, KORVO_PIXEL_NV21));
    CHECK(encodeScaledJPEGToBuffer(yuv, width, height, width / 2, height / 2, KORVO_PIXEL_NV21, &half.bytes,
                                   &half.size, kQuality));
    checkAndFreeJpeg(half, width / 2, height / 2);
    free(full.bytes);
    free(yuv);
}

/* The encoder gets the pixels as they are with an orientation of 90 degrees beside them. The probe
   of swapped sides therefore comes from the decode, which is asked to honour the orientation. */
static void checkExifEncode(const Image* image) {
    ExifInfo exif = {.orientation = KORVO_ORIENTATION_ROTATE_90};
    RawInfo raw = {.width = image->width, .height = image->height, .format = kRgba, .exif = &exif};
    raw.pixels = image->pixels;
    Source jpeg = {0};
    CHECK(ZIRUDEROR_PEncodeJpegToBuffer(&raw, &jpeg.bytes, &jpeg.size, kQuality));

    uint8_t* upright = malloc(rgbaSize(image->height, image->width));
    KjpgDecodeOpt opt = {.options = KORVO_OPTION_EXIF_ORIENTATION};
    CHECK(KjpgDecodeBufferOpt(jpeg.bytes, upright, jpeg.size, kRgba, 1, &opt));
    CHECK(opt.width == image->height && opt.height == image->width);
    free(upright);
    free(jpeg.bytes);
}

/* Each job leaves out one row more than the one before. */
static void checkBackgroundEncodes(const Image* image) {
    Source jpegs[kJobs] = {{0}};
    korvo_threadpool* pool = initTask(2);
    for (int i = 0; i < kJobs; ++i) {
        CHECK(encodeJPEGToBufferAsync(image->pixels, image->width, image->height - i, kRgba, &jpegs[i].bytes,
                                      &jpegs[i].size, kQuality, pool) == KORVO_POOL_POSTED);
    }
    /* The jobs write to `jpegs` and read the image in the background, so neither may be looked at
       or freed before this returns. The differing heights then show that each result landed in its
       own slot. */
    waitTask(pool);
    for (int i = 0; i < kJobs; ++i) checkAndFreeJpeg(jpegs[i], image->width, image->height - i);
}

int main(int argc, char** argv) {
    CHECK(argc == 5);
    const Source file = {.path = argv[1]};
    const Source memory = readWhole(file.path);
    KvDecodeParam param = {.sampleSize = 1, .colorFormat = kRgba};
    /* This first decode, from the path, is the reference for everything after it, and it is also
       what the program writes out at the end. */
    const Image image = {atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), decode(file, &param)};
    CHECK(image.pixels);

    for (int inMemory = 0; inMemory <= 1; ++inMemory) {
        const Source source = inMemory ? memory : file;
        checkProbe(source, image.type, image.width, image.height);
        checkDecodes(source, &image);
        checkRegions(source, &image);
    }
    checkRotatedEncode(&image);
    checkScaledEncode(&image);
    checkExifEncode(&image);
    checkBackgroundEncodes(&image);

    /* Standard output carries nothing but the pixels, since failures are printed to standard
       error; whoever runs the program can compare the bytes directly. */
    CHECK(fwrite(image.pixels, rgbaSize(image.width, image.height), 1, stdout) == 1);
    free(image.pixels);
    free(memory.bytes);
    return EXIT_SUCCESS;
}
