// Reading JPEG XL files (bare codestreams and containers) into the native bitmap format: the
// first frame, turned upright by the file's orientation, any bit depth scaled to 8 bits, alpha
// unpremultiplied. The result is B_RGBA32 when the picture has alpha, otherwise B_RGB32.
#pragma once

#include <TranslationDefs.h>

class BMessage;
class BPositionIO;

// Checks the codestream or container signature without decoding; fills outInfo for a JPEG XL
// file.
status_t jxl_identify(BPositionIO* source, translator_info* outInfo);
// Hands the file's EXIF, XMP and ICC profile over in ioExtension (see PictureMetadata.h) when
// it is not NULL.
status_t jxl_read(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination);
