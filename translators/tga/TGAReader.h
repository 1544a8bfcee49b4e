// Reading TGA files into the native bitmap format: uncompressed and run-length encoded,
// true-colour (15, 16, 24 and 32-bit), grey (8-bit, 16-bit with alpha) and colour-mapped
// (palette entries of 15, 16, 24 or 32 bits), in any of the four pixel orders. Pictures with
// alpha bits give B_RGBA32, the others B_RGB32.
#pragma once

#include <TranslationDefs.h>

class BPositionIO;

// TGA has no signature: the header's fields must agree with each other and with the file's size.
status_t tga_identify(BPositionIO* source, translator_info* outInfo);
status_t tga_read(BPositionIO* source, BPositionIO* destination);
