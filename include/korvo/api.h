/* What every public header starts from. */
#pragma once

#include <stddef.h>
#include <stdint.h>

/* Declares a function or an object that the library exports under its plain C name. */
#ifdef __cplusplus
#define KORVO_API extern "C" __attribute__((visibility("default")))
#else
#define KORVO_API extern __attribute__((visibility("default")))
#endif
