// Writing the native bitmap format as HEIC (HEVC, encoded by x265 through libheif) with the
// settings' quality (or the call's override); alpha kept when the bitmap has it. The picture's
// EXIF, XMP and colour profile (see PictureMetadata.h) go into its metadata items and colour
// property unless the settings leave them out.
#pragma once

#include <SupportDefs.h>

class BMessage;
class BPositionIO;

status_t heif_write(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination);
