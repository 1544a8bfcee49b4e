#include "PNGRowFilters.h"

namespace {

// The pixel size is a constant in each of these, and the pixel to the left (and above it) stays
// in registers from one pixel to the next instead of being read back from the row just written:
// each byte depends on the one a pixel before it, so that wait is what these loops take.
// Rows always hold whole pixels (pictures of less than 8 bits a pixel count bytes as pixels).

template <uint32 kBytes>
void unfilterSub(uint8* row, size_t rowBytes)
{
	uint8 left[kBytes] = {};
	for (size_t i = 0; i < rowBytes; i += kBytes) {
#pragma GCC unroll 8
		for (uint32 k = 0; k < kBytes; k++)
			left[k] = row[i + k] += left[k];
	}
}

void unfilterUp(uint8* row, const uint8* above, size_t rowBytes)
{
	for (size_t i = 0; i < rowBytes; i++)
		row[i] += above[i];
}

template <uint32 kBytes>
void unfilterAverage(uint8* row, const uint8* above, size_t rowBytes)
{
	uint8 left[kBytes] = {};
	for (size_t i = 0; i < rowBytes; i += kBytes) {
#pragma GCC unroll 8
		for (uint32 k = 0; k < kBytes; k++)
			left[k] = row[i + k] += (uint8)(((uint32)left[k] + above[i + k]) >> 1);
	}
}

template <uint32 kBytes>
void unfilterPaeth(uint8* row, const uint8* above, size_t rowBytes)
{
	uint8 left[kBytes] = {};
	uint8 upLeft[kBytes] = {};
	for (size_t i = 0; i < rowBytes; i += kBytes) {
#pragma GCC unroll 8
		for (uint32 k = 0; k < kBytes; k++) {
			uint8 up = above[i + k];
			left[k] = row[i + k] += png_paeth(left[k], up, upLeft[k]);
			upLeft[k] = up;
		}
	}
}

template <uint32 kBytes>
bool unfilter(uint8 filter, uint8* row, const uint8* above, size_t rowBytes)
{
	switch (filter) {
	case 0:
		return true;
	case 1:
		unfilterSub<kBytes>(row, rowBytes);
		return true;
	case 2:
		unfilterUp(row, above, rowBytes);
		return true;
	case 3:
		unfilterAverage<kBytes>(row, above, rowBytes);
		return true;
	case 4:
		unfilterPaeth<kBytes>(row, above, rowBytes);
		return true;
	default:
		return false;
	}
}

} // namespace

bool png_unfilter_row(uint8 filter, uint8* row, const uint8* above, size_t rowBytes,
                      uint32 bytesPerPixel)
{
	switch (bytesPerPixel) {
	case 1:
		return unfilter<1>(filter, row, above, rowBytes);
	case 2:
		return unfilter<2>(filter, row, above, rowBytes);
	case 3:
		return unfilter<3>(filter, row, above, rowBytes);
	case 4:
		return unfilter<4>(filter, row, above, rowBytes);
	case 6:
		return unfilter<6>(filter, row, above, rowBytes);
	case 8:
		return unfilter<8>(filter, row, above, rowBytes);
	default:
		return false;
	}
}
