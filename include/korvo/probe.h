/* Probes: the type and size of an image, from its header alone. Each resets gZIRUDEROR_Error, moves the
 * source's position, and records what it finds in the handle too. */
#pragma once

#include <korvo/dec_info.h>

typedef struct ParseInfo {
    uint32_t width, height;
    uint32_t sourceSize;
    uint32_t frames;
    uint32_t progressive; /* JPEG: 1 when progressive. PNG: the interlace method. */
    uint32_t restartInterval;
    uint32_t maxHSampling, maxVSampling, components; /* sequential JPEG only */
    int32_t probeOffset;                             /* where the JPEG probe starts in the source */
} ParseInfo;

/* The type of a JPEG, BMP, PNG, GIF or WBMP image within KORVO_MAX_SIDE and KORVO_MAX_PIXELS, else
 * KORVO_IMAGE_UNKNOWN. Trust this answer rather than info->imageType, which keeps the guess made from the
 * signature even when the image is refused. */
KORVO_API ImageTypeCode ZIRUDEROR_Parser(DecInfo* info, ParseInfo* result);
/* 1 when the source holds a JPEG header, even after other bytes; else 0. The area is not limited. */
KORVO_API int ZIRUDEROR_JpgParser(DecInfo* info, ParseInfo* result);
/* Reads the source as a GIF whatever its signature, counting each frame's delay as at least minimumDelay ms
 * in info->gifDuration. result may be null. */
KORVO_API ImageTypeCode ZIRUDEROR_SimpleParserGIF(DecInfo* info, ParseInfo* result, int32_t minimumDelay);
/* The type by signature alone; every GIF is KORVO_IMAGE_GIF. */
KORVO_API ImageTypeCode ZIRUDEROR_GetImageType(DecInfo* info);

/* Answers 1 and reports a thumbnail of size 0. */
KORVO_API int ZIRUDEROR_ThumbnailParser(DecInfo* info, ParseInfo* result);
/* Answers 0 and stores 0 in both: no embedded JPEG is ever reported. */
KORVO_API int ZIRUDEROR_GetJpegOffset(DecInfo* info, int32_t* offset, int32_t* length);
