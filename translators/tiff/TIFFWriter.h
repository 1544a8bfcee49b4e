// Writing the native bitmap format as TIFF: 8-bit RGB, RGBA (unassociated alpha) when the
// bitmap has alpha, grey for grey bitmaps; uncompressed, LZW or Deflate as the settings (or the
// call's overrides) say.
#pragma once

#include <SupportDefs.h>

class BMessage;
class BPositionIO;

status_t tiff_write(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination);
