// Reading BMP files into the native bitmap format: 1, 4 and 8-bit palette pictures, 16 and 32-bit
// pictures with or without bit fields, 24-bit, RLE8 and RLE4, bottom-up and top-down, OS/2 and
// Windows headers up to version 5. 32-bit pictures whose header names an alpha mask give
// B_RGBA32, the others B_RGB32.
#pragma once

#include <TranslationDefs.h>

class BPositionIO;

status_t bmp_identify(BPositionIO* source, translator_info* outInfo);
status_t bmp_read(BPositionIO* source, BPositionIO* destination);
