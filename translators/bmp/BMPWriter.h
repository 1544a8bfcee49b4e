// Writing the native bitmap format as BMP: 24-bit, or 32-bit with an alpha mask (a version 4
// header), chosen by the bmp/bits setting.
#pragma once

#include <SupportDefs.h>

class BMessage;
class BPositionIO;

status_t bmp_write(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination);
