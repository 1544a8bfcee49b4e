// Writing the native bitmap format as AVIF with the settings' quality and speed (or the call's
// overrides); alpha kept when the bitmap has it. Encoded with libavif's default encoder (aom in
// Debian's build).
#pragma once

#include <SupportDefs.h>

class BMessage;
class BPositionIO;

status_t avif_write(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination);
