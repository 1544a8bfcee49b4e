// Writing the native bitmap format as GIF, one picture: a picture of at most 256 colours keeps
// them exactly; a larger one gets a palette made by libimagequant, dithered when the settings
// (or the call's overrides) say so. Pixels of a bitmap with alpha that are less than half
// opaque become the transparent colour.
#pragma once

#include <SupportDefs.h>

class BMessage;
class BPositionIO;

status_t gif_write(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination);
