// Reading HEIF files into the native bitmap format: the primary picture, turned and mirrored as
// the file says, any bit depth scaled to 8 bits. The result is B_RGBA32 when the picture has
// alpha, otherwise B_RGB32. HEVC pictures are decoded by libheif with libde265.
#pragma once

#include <TranslationDefs.h>

class BMessage;
class BPositionIO;

// Checks the file type box for a HEIF brand (not AVIF's) without decoding; fills outInfo for a
// HEIF file.
status_t heif_identify(BPositionIO* source, translator_info* outInfo);
// Hands the file's EXIF, XMP and ICC profile over in ioExtension (see PictureMetadata.h) when
// it is not NULL.
status_t heif_read(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination);
