// Reading WebP files into the native bitmap format: lossy and lossless, with or without alpha;
// the first frame of an animation, on the animation's canvas. The result is B_RGBA32 when the
// picture has alpha, otherwise B_RGB32.
#pragma once

#include <TranslationDefs.h>

class BMessage;
class BPositionIO;

// Checks the RIFF container's header without decoding; fills outInfo for a WebP file.
status_t webp_identify(BPositionIO* source, translator_info* outInfo);
// Hands the file's metadata over in ioExtension (see PictureMetadata.h) when it is not NULL.
status_t webp_read(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination);
