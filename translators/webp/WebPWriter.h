// Writing the native bitmap format as WebP: lossy with the settings' quality, or lossless; alpha
// kept when the bitmap has it.
#pragma once

#include <SupportDefs.h>

class BMessage;
class BPositionIO;

status_t webp_write(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination);
