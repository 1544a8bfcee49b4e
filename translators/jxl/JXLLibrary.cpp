/*
 * Expands the table's definition from the same function list as its declaration.
 */
#include "JXLLibrary.h"

#include <Errors.h>

QX_LIBRARY_TABLE_DEFINITION(JXLLibrary, QX_JXL_FUNCTIONS)
