// Writing the native bitmap format as a JPEG XL codestream in sRGB with the settings' quality
// and effort (or the call's overrides); alpha kept when the bitmap has it.
#pragma once

#include <SupportDefs.h>

class BMessage;
class BPositionIO;

status_t jxl_write(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination);
