// Writing the native bitmap format as JPEG 2000: a JP2 file or a bare codestream, lossless or
// at the settings' quality (or the call's overrides); grey for grey bitmaps, RGBA when the
// bitmap has alpha, otherwise RGB.
#pragma once

#include <SupportDefs.h>

class BMessage;
class BPositionIO;

status_t jp2_write(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination);
