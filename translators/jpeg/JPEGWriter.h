// Writing the native bitmap format as JPEG (colour, or grey for grey bitmaps; alpha is dropped)
// with the quality, progressive and chroma subsampling settings or the call's overrides.
#pragma once

#include <SupportDefs.h>

class BMessage;
class BPositionIO;

status_t jpeg_write(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination);
