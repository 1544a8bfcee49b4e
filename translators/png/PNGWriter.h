// Writing the native bitmap format as PNG: RGB, RGBA when the bitmap has alpha, grey for grey
// bitmaps and a palette for B_CMAP8 ones; with the compression level and interlacing of the
// settings (or the call's overrides).
#pragma once

#include <SupportDefs.h>

class BMessage;
class BPositionIO;

status_t png_write(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination);
