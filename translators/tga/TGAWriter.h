// Writing the native bitmap format as TGA: 32-bit true colour with eight alpha bits, rows from
// the top, uncompressed or run-length encoded (tga/rle), with a version 2 footer.
#pragma once

#include <SupportDefs.h>

class BMessage;
class BPositionIO;

status_t tga_write(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination);
