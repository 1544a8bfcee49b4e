// Reading PNG files into the native bitmap format: every bit depth, palette, grey, alpha and
// tRNS transparency, 16-bit samples (scaled to 8), interlaced pictures. The result is B_RGBA32
// when the picture has alpha or transparency, otherwise B_RGB32.
#pragma once

#include <TranslationDefs.h>

class BMessage;
class BPositionIO;

// Checks the signature and the header chunk without decoding; fills outInfo for a PNG.
status_t png_identify(BPositionIO* source, translator_info* outInfo);
// Hands the file's metadata over in ioExtension (see PictureMetadata.h) when it is not NULL.
// Common files are decoded by our own decoder (PNGFastDecoder.h), the others by libpng.
status_t png_read(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination);
// The same through libpng alone, for every file.
status_t png_read_libpng(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination);
