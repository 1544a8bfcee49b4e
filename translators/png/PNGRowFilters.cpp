#include "PNGRowFilters.h"

#include <cstdlib>

namespace {

// The pixel size is a constant in each of these, so that the loops of the usual 3 and 4 bytes
// a pixel run without a division and the compiler can keep a pixel in registers.

template <uint32 kBytes>
void unfilterSub(uint8* row, size_t rowBytes)
{
	for (size_t i = kBytes; i < rowBytes; i++)
		row[i] += row[i - kBytes];
}

void unfilterUp(uint8* row, const uint8* above, size_t rowBytes)
{
	for (size_t i = 0; i < rowBytes; i++)
		row[i] += above[i];
}

template <uint32 kBytes>
void unfilterAverage(uint8* row, const uint8* above, size_t rowBytes)
{
	for (size_t i = 0; i < kBytes && i < rowBytes; i++)
		row[i] += above[i] >> 1;
	for (size_t i = kBytes; i < rowBytes; i++)
		row[i] += (uint8)(((uint32)row[i - kBytes] + above[i]) >> 1);
}

inline uint8 paeth(int left, int up, int upLeft)
{
	int toLeft = abs(up - upLeft);
	int toUp = abs(left - upLeft);
	int toUpLeft = abs(left + up - 2 * upLeft);
	if (toLeft <= toUp && toLeft <= toUpLeft)
		return (uint8)left;
	return (uint8)(toUp <= toUpLeft ? up : upLeft);
}

template <uint32 kBytes>
void unfilterPaeth(uint8* row, const uint8* above, size_t rowBytes)
{
	for (size_t i = 0; i < kBytes && i < rowBytes; i++)
		row[i] += above[i];
	for (size_t i = kBytes; i < rowBytes; i++)
		row[i] += paeth(row[i - kBytes], above[i], above[i - kBytes]);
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
