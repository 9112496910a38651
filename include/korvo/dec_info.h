/* DecInfo, the handle of one image to probe or decode. One thread at a time uses a handle; another may only
 * cancel it, by an atomic store of KORVO_STATUS_CANCELLED into its status.
 *
 * The releases of a handle or of what it holds (ZIRUDEROR_DestroyDecInfo, ZIRUDEROR_DestroyJpegInfo,
 * ZIRUDEROR_DestroyInputBuffer, destroyExif, ZIRUDEROR_AbortJPEGIter, ZIRUDERORI_DeleteGIFInfo,
 * ZIRUDERORI_AbortBMPIter and ZIRUDEROR_CloseDecHandle) are refused from inside a call on the handle, as from
 * its stream's callbacks, its progress report or its checkFn: they answer 0, and the handle stays as it was.
 * One on another thread waits until the calls that use the handle have returned; of two at once, one
 * releases, and the other answers 0 once it has. */
#pragma once

#include <korvo/constants.h>
#include <korvo/source.h>
#include <korvo/threadpool.h>
#include <pthread.h>

enum { KORVO_STATUS_CANCELLED = 6 };

enum {
    KORVO_MAX_DECODE_MODE = 4,
    KORVO_MAX_CHILDREN = 32,
    KORVO_MAX_MIDPOINTS = 5,
    KORVO_MAX_MIDPOINT_DECODERS = 4,
    KORVO_HANDOFF_WORDS = 18
};

/* Values of DecInfo.decodeStarted. */
enum { KORVO_AUTOSAVE_OFF = 0, KORVO_AUTOSAVE_ON = 1, KORVO_AUTOSAVE_DONE = 2 };

typedef struct DecInfo DecInfo;
typedef struct DecoderInfo DecoderInfo;
typedef struct MidPoint MidPoint;
typedef struct RDJob RDJob;

typedef int (*KorvoCheckFn)(DecInfo* info, uint32_t rowsDone);

/* For progress reports, store a malloc'ed one in DecInfo.progress; the handle frees it. */
typedef struct KorvoProgress {
    void* context;
    int (*report)(void* context, uint32_t percent); /* answers 0 to stop the decode */
} KorvoProgress;

struct DecInfo {
    /* The request */
    InputIO* source; /* owned */
    PixelFormat outputFormat;
    uint32_t options; /* KORVO_OPTION_... */
    int32_t decodeMode;

    /* What the probes and decoders found */
    uint32_t imageWidth, imageHeight;
    uint32_t outputWidth, outputHeight;
    uint32_t bmpReady;
    ImageTypeCode imageType;

    KorvoCheckFn checkFn;    /* null in the DecInfo of an integer handle */
    KorvoProgress* progress; /* owned */

    /* State that decoders keep between calls, and release through their own functions */
    uint32_t gifTransparent;
    void* formatState;
    DecoderInfo* midpointDecoders[KORVO_MAX_MIDPOINT_DECODERS];
    DecoderInfo* keptDecoder;
    uint32_t gifDuration; /* ms: of all frames after a probe, of the next frame while decoding */
    void* agifBuffer1;    /* owned */
    void* agifBuffer2;    /* owned */

    /* The region, or the part of a split decode */
    uint32_t sampleSize;
    uint32_t* regionMapCell; /* owned; exists, and holds 1, once the region index is built */
    uint32_t regionFlag;
    uint32_t regionX, regionY, regionWidth, regionHeight;
    uint32_t splitPart;

    /* Buffers of the front ends, freed by them */
    void* frontBuffer1;
    void* frontBuffer2;

    /* Cancellation, which reaches the handles that work for this one */
    uint32_t status;
    DecInfo* children[KORVO_MAX_CHILDREN];
    DecInfo* parent;
    uint32_t childCount; /* children ever registered */
    uint32_t childSlot;

    /* Midpoints and the midpoint split */
    MidPoint* midpoints[KORVO_MAX_MIDPOINTS]; /* the first midpointCount are owned malloc blocks */
    uint32_t decodeStarted;                   /* KORVO_AUTOSAVE_...: whether a decode saves midpoints */
    int32_t midpointCount;
    uint8_t* splitOutput;
    void* splitThreadTable;
    uint32_t splitThreads, splitJobs, splitNextJob;
    uint32_t splitRowsDone; /* the slot that takes the next saved midpoint */
    RDJob* splitJobTable;
    MidPoint* splitJobStart; /* owned: the midpoint of the next job, or the one that a child starts from */
    uint32_t splitActive;    /* a midpoint split is running; in a child, its midpoint is still to be loaded */

    /* The hand-off between two parts, which the library never enables */
    uint32_t splitRole;
    DecInfo* partner;
    uint32_t partnerBusy;
    pthread_mutex_t jobMutex; /* guards children, handoff and the job list */
    uint32_t handoff[KORVO_HANDOFF_WORDS];

    /* The job list of the greedy region split */
    RDJob* rdJobList; /* an owned malloc block */
    uint32_t rdJobCount, rdNextJob, rdJobsDone;

    /* JPEG summary */
    int32_t jpegOffset;
    uint32_t progressive, restartInterval;
    uint32_t maxVSampling, maxHSampling, components;

    /* Parallel JPEG decoding */
    korvo_threadpool* splitPool;
    korvo_threadpool* segmentPool;
    int32_t lastResult; /* of the last split decode; -1 before the first */
    uint32_t largeSource;
    uint32_t requestWidth, requestHeight;
    uint32_t segmentInfo; /* the number of segments */
    uint32_t secondDecoder;
    uint32_t multiscanInterval;
};

/* A handle over a new source (see ZIRUDEROR_Open_IO), or null with the reason in gZIRUDEROR_Error. */
KORVO_API DecInfo* ZIRUDEROR_CreateDecInfo(InputSourceType sourceType, const void* pathOrBuffer, int32_t size,
                                           PixelFormat outputFormat, uint32_t options);
KORVO_API DecInfo* ZIRUDEROR_CreateDecInfoWithStream(void* context, int32_t size, KorvoStreamCallback read,
                                                     KorvoStreamCallback skip, KorvoStreamCallback rewind,
                                                     PixelFormat outputFormat, uint32_t options);

/* Frees the handle and what it owns: 1, or 0 for null, a handle released already or a refused release.
 * Release a kept JPEG decoder or a GIF's state first. */
KORVO_API int ZIRUDEROR_DestroyDecInfo(DecInfo* info);
/* Releases the JPEG decoder kept under KORVO_OPTION_KEEP_DECODER, if any: 1, or 0 for null or a refused
 * release. */
KORVO_API int ZIRUDEROR_DestroyJpegInfo(DecInfo* info);
/* Frees the caller's malloc block behind a KORVO_SOURCE_MEMORY source: 1, or 0 when there is none. */
KORVO_API int ZIRUDEROR_DestroyInputBuffer(DecInfo* info);

/* Both answer 1, or 0 for null. The mode is clamped to 0..KORVO_MAX_DECODE_MODE. */
KORVO_API int ZIRUDEROR_SetDecOption(DecInfo* info, uint32_t options);
KORVO_API int ZIRUDEROR_SetDecMode(DecInfo* info, int32_t mode);

/* Every new handle's checkFn: reports progress on every third call, counted over all handles, and answers 0
 * when the report asks to stop, else 1. */
KORVO_API int ZIRUDEROR_CheckFn(DecInfo* info, uint32_t rowsDone);
/* Always 1. */
KORVO_API int ZIRUDEROR_ZoomCheckFn(void);
