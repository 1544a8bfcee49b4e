#include "PNGSizeCheck.h"

#include <PixelLimit.h>

status_t png_check_size(uint32 width, uint32 height, uint32 bitsPerPixel, off_t fileSize)
{
	status_t status = BPrivate::check_pixel_limit(width, height);
	if (status != B_OK || fileSize < 0)
		return status;
	// Deflate shrinks data at most about 1032 times, so a file much smaller than its rows would
	// need cannot hold them: refused before the picture is allocated.
	uint64 raw = (((uint64)width * bitsPerPixel + 7) / 8 + 1) * height;
	return (uint64)fileSize >= raw / 1100 ? B_OK : B_ILLEGAL_DATA;
}
