// Reading GIF files into the native bitmap format: the first picture of the file, interlaced or
// not, placed on the file's logical screen. The result is B_RGBA32 when the picture has a
// transparent colour or does not cover the whole screen (the rest is transparent), otherwise
// B_RGB32.
#pragma once

#include <TranslationDefs.h>

class BPositionIO;

// Checks the signature without decoding; fills outInfo for a GIF.
status_t gif_identify(BPositionIO* source, translator_info* outInfo);
status_t gif_read(BPositionIO* source, BPositionIO* destination);
