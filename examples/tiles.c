/* Cuts an image into JPEG tiles at half size, as a viewer does to pan over a large photo: it opens the image
 * once, and each tile then costs little more than its own area. */
#include <korvo/korvo.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kTile = 256, kSampleSize = 2, kStep = kTile * kSampleSize, kQuality = 85, kMisuse = 2 };

static const char kUsage[] = "usage: tiles IMAGE    writes tile-ROW-COLUMN.jpg into the current folder\n";

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            fputs(kUsage, stdout);
            return EXIT_SUCCESS;
        }
    }
    if (argc != 2 || argv[1][0] == '-') {
        fputs(kUsage, stderr);
        return kMisuse;
    }
    KvDecodeParam param = {.sampleSize = kSampleSize, .colorFormat = KORVO_PIXEL_RGBA8888};
    KvRegionHandle* image = newInstanceFile(argv[1], &param);
    if (!image) {
        fprintf(stderr, "%s: not an image that Korvo can read\n", argv[1]);
        return EXIT_FAILURE;
    }
    /* The rectangles of a DNG lie in its default crop. */
    const int isDng = image->type == KORVO_IMAGE_DNG;
    const int width = isDng ? getCropSizeWidth(image) : getWidth(image);
    const int height = isDng ? getCropSizeHeight(image) : getHeight(image);

    int ok = 1;
    for (int y = 0; ok && y + kSampleSize <= height; y += kStep) {
        for (int x = 0; ok && x + kSampleSize <= width; x += kStep) {
            char name[64];
            snprintf(name, sizeof name, "tile-%d-%d.jpg", y / kStep, x / kStep);
            void* pixels =
                decodeRegion(image, x, x + kStep, y, y + kStep, &param); /* black beyond the edges */
            ok = pixels && compressToFile(name, pixels, kTile, kTile, KORVO_PIXEL_RGBA8888, kQuality);
            printf("%s%s\n", name, ok ? "" : ": failed");
            free(pixels);
        }
    }
    recycle(image);
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
