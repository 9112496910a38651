/* Korvo, the still-image codec library: every public header. */
#pragma once

#include <korvo/bmp.h>
#include <korvo/constants.h>
#include <korvo/convenience.h>
#include <korvo/dec_handle.h>
#include <korvo/dec_info.h>
#include <korvo/dng.h>
#include <korvo/dng_metadata.h>
#include <korvo/exif.h>
#include <korvo/gif.h>
#include <korvo/image_util.h>
#include <korvo/imaging.h>
#include <korvo/jpeg_decode.h>
#include <korvo/jpeg_encode.h>
#include <korvo/jpeg_encode_advanced.h>
#include <korvo/kv.h>
#include <korvo/kv_param.h>
#include <korvo/os.h>
#include <korvo/png.h>
#include <korvo/probe.h>
#include <korvo/profiling.h>
#include <korvo/source.h>
#include <korvo/threadpool.h>
