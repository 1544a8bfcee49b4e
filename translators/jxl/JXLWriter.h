// Writing the native bitmap format as JPEG XL with the settings' quality and effort (or the
// call's overrides); alpha kept when the bitmap has it. The picture's colour profile (sRGB when
// it has none) becomes the file's colour encoding, its EXIF and XMP go into boxes of a
// container, and the EXIF orientation into the codestream, unless the settings leave them out.
#pragma once

#include <SupportDefs.h>

class BMessage;
class BPositionIO;

status_t jxl_write(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination);
