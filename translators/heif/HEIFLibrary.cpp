/*
 * Supplies the definitions for the library table, expanded from the header's function list.
 */
#include "HEIFLibrary.h"

#include <Errors.h>

QX_LIBRARY_TABLE_DEFINITION(HEIFLibrary, QX_HEIF_FUNCTIONS)
