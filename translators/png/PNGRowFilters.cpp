#include "PNGRowFilters.h"

#include <algorithm>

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

// Filtering for writing reads only the unfiltered rows, so every byte is independent of the
// others and the loops vectorize (this file is built with the compiler's full vectorizer). The
// first pixel has no left neighbour: its left and upper-left bytes count as zero.

void filterSub(const uint8* __restrict row, size_t rowBytes, size_t first, uint8* __restrict out)
{
	for (size_t i = 0; i < first; i++)
		out[i] = row[i];
	for (size_t i = first; i < rowBytes; i++)
		out[i] = (uint8)(row[i] - row[i - first]);
}

void filterUp(const uint8* __restrict row, const uint8* __restrict above, size_t rowBytes,
              uint8* __restrict out)
{
	for (size_t i = 0; i < rowBytes; i++)
		out[i] = (uint8)(row[i] - above[i]);
}

void filterAverage(const uint8* __restrict row, const uint8* __restrict above, size_t rowBytes,
                   size_t first, uint8* __restrict out)
{
	for (size_t i = 0; i < first; i++)
		out[i] = (uint8)(row[i] - (above[i] >> 1));
	for (size_t i = first; i < rowBytes; i++)
		out[i] = (uint8)(row[i] - (((uint32)row[i - first] + above[i]) >> 1));
}

void filterPaeth(const uint8* __restrict row, const uint8* __restrict above, size_t rowBytes,
                 size_t first, uint8* __restrict out)
{
	// With left and upper-left zero, Paeth predicts the byte above.
	for (size_t i = 0; i < first; i++)
		out[i] = (uint8)(row[i] - above[i]);
	for (size_t i = first; i < rowBytes; i++)
		out[i] = (uint8)(row[i] - png_paeth(row[i - first], above[i], above[i - first]));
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

void png_filter_row(uint8 filter, const uint8* row, const uint8* above, size_t rowBytes,
                    uint32 bytesPerPixel, uint8* out)
{
	out[0] = filter;
	uint8* filtered = out + 1;
	size_t first = std::min<size_t>(bytesPerPixel, rowBytes);
	switch (filter) {
	case 0:
		std::copy(row, row + rowBytes, filtered);
		break;
	case 1:
		filterSub(row, rowBytes, first, filtered);
		break;
	case 2:
		filterUp(row, above, rowBytes, filtered);
		break;
	case 3:
		filterAverage(row, above, rowBytes, first, filtered);
		break;
	case 4:
		filterPaeth(row, above, rowBytes, first, filtered);
		break;
	}
}

uint64 png_filter_magnitude(const uint8* filtered, size_t length)
{
	// Summed in 32 bits a block at a time, which the vectorizer keeps in wide registers.
	const size_t kBlock = 1 << 20;
	uint64 sum = 0;
	for (size_t start = 0; start < length; start += kBlock) {
		size_t end = std::min(length, start + kBlock);
		uint32 blockSum = 0;
		for (size_t i = start; i < end; i++) {
			uint8 value = filtered[i];
			blockSum += value < 128 ? value : 256 - value;
		}
		sum += blockSum;
	}
	return sum;
}
