// Reading TIFF files into the native bitmap format: the first picture of the file. RGB and
// RGBA, grey and grey with alpha at 8 and 16 bits, and 8-bit palettes are read directly, from
// strips or tiles, with any compression libtiff knows; every other layout (1- and 4-bit, CMYK,
// YCbCr, separate planes, turned pictures) goes through libtiff's RGBA reader. The result is
// B_RGBA32 when the picture has an alpha channel, otherwise B_RGB32; alpha comes back unassociated.
#pragma once

#include <TranslationDefs.h>

class BMessage;
class BPositionIO;

// Checks the byte order mark and the version without decoding; fills outInfo for a TIFF.
status_t tiff_identify(BPositionIO* source, translator_info* outInfo);
// Hands the file's ICC profile, XMP and IPTC over in ioExtension (see PictureMetadata.h) when
// it is not NULL.
status_t tiff_read(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination);
