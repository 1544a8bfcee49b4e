// Reading JPEG 2000 into the native bitmap format: JP2 files and bare codestreams, grey, grey
// with alpha, RGB, RGBA and sYCC, any precision (scaled to 8 bits), subsampled components
// stretched to the picture. The result is B_RGBA32 when the picture has an alpha component,
// otherwise B_RGB32.
#pragma once

#include <TranslationDefs.h>

class BMessage;
class BPositionIO;

// Checks the JP2 signature box or the codestream's first markers without decoding; fills
// outInfo for JPEG 2000.
status_t jp2_identify(BPositionIO* source, translator_info* outInfo);
// Hands the file's colour profile and XMP over in ioExtension (see PictureMetadata.h) when it is
// not NULL.
status_t jp2_read(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination);
