// The row filters of PNG pixel data (None, Sub, Up, Average, Paeth): the Paeth predictor both
// directions use, and undoing the filters in place.
#pragma once

#include <SupportDefs.h>

#include <cstddef>
#include <cstdlib>

// Of the pixels to the left, above and above-left, the one nearest to left + up - upLeft
// (ties: left, then up).
inline uint8 png_paeth(int left, int up, int upLeft)
{
	int toLeft = abs(up - upLeft);
	int toUp = abs(left - upLeft);
	int toUpLeft = abs(left + up - 2 * upLeft);
	int nearer = toUp <= toUpLeft ? up : upLeft;
	return (uint8)(toLeft <= toUp && toLeft <= toUpLeft ? left : nearer);
}

// Unfilters row (rowBytes bytes after its filter type byte) against the row above it, already
// unfiltered (zeros for the first row); bytesPerPixel is 1 for pictures of less than 8 bits a
// pixel. False for an unknown filter type.
bool png_unfilter_row(uint8 filter, uint8* row, const uint8* above, size_t rowBytes,
                      uint32 bytesPerPixel);
