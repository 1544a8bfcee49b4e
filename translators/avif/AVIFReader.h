// Reading AVIF files into the native bitmap format: the primary picture (the first frame of a
// sequence), any bit depth scaled to 8 bits, alpha unpremultiplied. The result is B_RGBA32 when
// the picture has alpha, otherwise B_RGB32. Decoded with libavif's default decoder (dav1d in
// Debian's build).
#pragma once

#include <TranslationDefs.h>

class BMessage;
class BPositionIO;

// Checks the file type box for an AVIF brand without decoding; fills outInfo for an AVIF file.
status_t avif_identify(BPositionIO* source, translator_info* outInfo);
// Hands the file's EXIF, XMP and ICC profile over in ioExtension (see PictureMetadata.h) when
// it is not NULL.
status_t avif_read(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination);
