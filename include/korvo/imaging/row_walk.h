/* The stepping state shared by the four-point resizers.
 *
 * A four-point resizer makes each output sample from four source samples, taken a quarter and three
 * quarters of the way across its area. Each is divided by 4 before they are added, so no result
 * exceeds 252: opaque alpha becomes 252 too. */
#pragma once

#include <korvo/constants.h>

/* How far a walk down the rows of one source plane has come. With sh source rows and mh output
 * rows, output row j samples source rows (j * sh + sh / 4) / mh and (j * sh + 3 * sh / 4) / mh;
 * the walk compares those numerators with `product` instead of dividing. */
typedef struct KorvoRowWalk {
    int32_t row;              /* the next source row */
    int64_t first_numerator;  /* of the next output row that waits for its first sample row */
    int64_t second_numerator; /* of the next that waits for its second */
    int64_t product;          /* row * mh */
    int64_t first_offset;     /* where those two output rows start in the target, in bytes */
    int64_t second_offset;
} KorvoRowWalk;
