// Turning a decoded picture upright by its EXIF orientation (1 … 8, see ExifTags.h).
#pragma once

#include <SupportDefs.h>

// Copies a width × height picture of 4-byte pixels from source (sourceRowBytes apart) into
// destination (destinationRowBytes apart) turned upright by orientation. The destination is
// height × width when the orientation swaps the axes.
void apply_orientation(int32 orientation, const uint8* source, int32 width, int32 height,
                       size_t sourceRowBytes, uint8* destination, size_t destinationRowBytes);
