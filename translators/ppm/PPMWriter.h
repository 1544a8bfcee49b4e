// Writing the native bitmap format as PPM, PGM or PBM, raw or plain, by the ppm/format and
// ppm/ascii settings.
#pragma once

#include <SupportDefs.h>

class BMessage;
class BPositionIO;

status_t ppm_write(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination);
