// The checks both PNG decoders make on a header's size before they allocate for the picture.
#pragma once

#include <SupportDefs.h>

// B_OK, or B_ILLEGAL_DATA for a picture beyond the pixel limit or one whose rows a file of
// fileSize bytes (-1 when unknown) cannot hold.
status_t png_check_size(uint32 width, uint32 height, uint32 bitsPerPixel, off_t fileSize);
