/*
 * Defines the two process-wide error variables with their starting values.
 */
#include "foundation/error.h"

int32_t gZIRUDEROR_Error = KORVO_ERROR_NONE;
int32_t debug_DravCodecError = 0;
