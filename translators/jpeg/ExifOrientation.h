// The orientation tag of an EXIF block (the contents of a JPEG APP1 segment), and turning a
// decoded picture upright by it.
#pragma once

#include <SupportDefs.h>

// The orientation, 1 … 8, of the EXIF data ("Exif\0\0" and a TIFF structure); 1 (upright)
// when the data holds none or is malformed.
int32 exif_orientation(const uint8* data, size_t length);

// Whether an orientation swaps width and height.
inline bool orientation_swaps_axes(int32 orientation)
{
	return orientation >= 5 && orientation <= 8;
}

// Copies a width × height picture of 4-byte pixels from source (sourceRowBytes apart) into
// destination (destinationRowBytes apart) turned upright by orientation.
void apply_orientation(int32 orientation, const uint8* source, int32 width, int32 height,
                       size_t sourceRowBytes, uint8* destination, size_t destinationRowBytes);
