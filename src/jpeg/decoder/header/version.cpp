/*
 * Returns a static string, joined from two literals at compile time.
 */
#include <korvo/jpeg_decode.h>

const char* DRAVJ_GetVersion() { return KORVO_VERSION ".0"; }
