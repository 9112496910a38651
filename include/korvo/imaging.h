/* Image processing: resizing, rotating, converting and blending pixels in caller memory.
 *
 * Layouts. Images are packed, without gaps between rows or planes, and may lie at any address. For
 * a w x h image in YUV 4:2:0, let cw = (w + 1) / 2 and ch = (h + 1) / 2:
 *
 *   I420   the Y plane, then the U plane and the V plane, each cw x ch bytes
 *   NV12   the Y plane, then cw x ch byte pairs (Cb, Cr)
 *   NV21   the Y plane, then cw x ch byte pairs (Cr, Cb)
 *
 * Ownership. The caller owns every buffer and answers for its size. Source and destination must
 * not overlap. Nothing is kept, and no thread is left running, once a call returns.
 *
 * Threads. Any number of calls may run at once on different destinations. Most operations come in
 * four layers, of which applications normally want only the first:
 *
 *   name       picks one of the next two by the size of the image
 *   name_sg    does everything on the calling thread
 *   name_tps   cuts the image into strips for four workers; if they cannot be had, acts as _sg
 *   name_tp    does one strip, described by a record
 */
#pragma once

#include <korvo/imaging/bilinear.h>
#include <korvo/imaging/blend.h>
#include <korvo/imaging/chroma_repack.h>
#include <korvo/imaging/from_rgba.h>
#include <korvo/imaging/lanczos.h>
#include <korvo/imaging/resize_rgba.h>
#include <korvo/imaging/resize_yuv.h>
#include <korvo/imaging/rotate.h>
#include <korvo/imaging/transform.h>
#include <korvo/imaging/yuv_to_rgb.h>

/* Suspends the calling thread. Returns 0, or -1 if the sleep was cut short. */
KORVO_API int kv_sleep(unsigned useconds);

/* Returns `value` clamped to 0..255. */
KORVO_API int clip(int value);
