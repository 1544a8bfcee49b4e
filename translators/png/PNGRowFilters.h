// The row filters of PNG pixel data (None, Sub, Up, Average, Paeth): the Paeth predictor both
// directions use, filtering rows for writing, and undoing the filters in place.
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

// Filters row (rowBytes bytes) against the row above it (zeros for the first row) into out:
// out[0] is the filter type, out[1 …] the filtered bytes. filter must be 0 … 4.
void png_filter_row(uint8 filter, const uint8* row, const uint8* above, size_t rowBytes,
                    uint32 bytesPerPixel, uint8* out);

// The filtered bytes read as signed values, summed by magnitude: libpng's measure of how well a
// filter suits a row (smaller is better).
uint64 png_filter_magnitude(const uint8* filtered, size_t length);
