/* Cuts an image into JPEG tiles at half size, as a viewer does to pan over a large photo: it opens the image
 * once, and each tile then costs little more than its own area.
 * usage: tiles IMAGE */
#include <korvo/korvo.h>
#include <stdio.h>
#include <stdlib.h>

enum { kTile = 256, kSampleSize = 2, kStep = kTile * kSampleSize, kQuality = 85 };

int main(int argc, char** argv) {
    KvDecodeParam param = {.sampleSize = kSampleSize, .colorFormat = KORVO_PIXEL_RGBA8888};
    KvRegionHandle* image = argc == 2 ? newInstanceFile(argv[1], &param) : NULL;
    if (!image) {
        fprintf(stderr, "usage: tiles IMAGE, an image that Korvo can read\n");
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
