/*
 * Both start as null, which App's constructor tests before setting its fallbacks.
 */
#include "AppGlobals.h"

char* gAppPath = nullptr;
char* gAppLeaf = nullptr;
