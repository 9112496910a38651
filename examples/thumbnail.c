/* Prints the type and size of each image. */
#include <korvo/korvo.h>
#include <stdio.h>

int main(int argc, char** argv) {
    static const char* const names[] = {"", "JPEG", "BMP", "PNG", "GIF", "WBMP", "animated GIF"};
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        DecInfo* info = ZIRUDEROR_CreateDecInfo(KORVO_SOURCE_PATH, argv[i], 0, KORVO_PIXEL_RGBA8888, 0);
        ParseInfo found;
        const ImageTypeCode type = ZIRUDEROR_Parser(info, &found);
        if (type == KORVO_IMAGE_UNKNOWN) {
            fprintf(stderr, "%s: not an image that Korvo reads\n", argv[i]);
            failed = 1;
        } else {
            printf("%s: %s, %u x %u\n", argv[i], names[type], found.width, found.height);
        }
        ZIRUDEROR_DestroyDecInfo(info);
    }
    return failed;
}
