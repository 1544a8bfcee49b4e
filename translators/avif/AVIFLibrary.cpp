/*
 * Defines the function table that the header's list of libavif functions declares.
 */
#include "AVIFLibrary.h"

#include <Errors.h>

QX_LIBRARY_TABLE_DEFINITION(AVIFLibrary, QX_AVIF_FUNCTIONS)
