/*
 * Turns unfiltered PNG rows into 4-byte pixels stored blue, green, red, alpha. The constructor
 * prepares what holds for the whole picture: the transparent key and, for palette images and grey
 * up to 8 bits, a table of finished pixels. Convert then picks a routine by colour type and depth
 * for each row.
 */
#include "PNGRowConverter.h"

#include <cstring>

namespace {

// libpng's rounding from 16 bits to 8 (png_set_scale_16).
inline uint8 scale16(const uint8* sample)
{
	// Rounds the 16-bit value divided by 257 without a division: 0x12FF gives 18 + (365 * 65535 >>
	// 24) = 19. The added term can be negative: for 0xFF00 it is -1 and the result 254.
	int32 high = sample[0];
	return (uint8)(high + ((((int32)sample[1] - high + 128) * 65535) >> 24));
}

inline uint16 sample16(const uint8* sample)
{
	return (uint16)(sample[0] << 8 | sample[1]);
}

inline void put(uint8* out, uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	out[0] = blue;
	out[1] = green;
	out[2] = red;
	out[3] = alpha;
}

} // namespace

PNGRowConverter::PNGRowConverter(const PNGChunks& chunks)
    : fHeader(chunks.header), fTransparent(chunks.hasTransparency && chunks.header.colorType != 3)
{
	// Two bytes a sample: a length of 2 gives one grey key, 6 gives red, green and blue.
	for (uint32 i = 0; fTransparent && i < chunks.transparencyLength / 2; i++)
		fKey[i] = sample16(chunks.transparency + 2 * i);
	if (fHeader.colorType == 3) {
		for (uint32 i = 0; i < 256; i++) {
			// Indices past the palette are black, as libpng makes them.
			const uint8* colour = chunks.palette + 3 * i;
			// Entries past the transparency data are opaque: with 3 alphas, from entry 3 on.
			uint8 alpha = i < chunks.transparencyLength ? chunks.transparency[i] : 255;
			if (i < chunks.paletteEntries)
				put(fTable[i], colour[0], colour[1], colour[2], alpha);
			else
				put(fTable[i], 0, 0, 0, alpha);
		}
	} else if (fHeader.colorType == 0 && fHeader.depth <= 8) {
		uint32 maximum = (1u << fHeader.depth) - 1;
		for (uint32 i = 0; i <= maximum; i++) {
			// The factor is whole for depths 1, 2, 4 and 8 (255, 85, 17, 1), so depth 2 gives 0,
			// 85, 170, 255.
			uint8 grey = (uint8)(i * (255 / maximum));
			put(fTable[i], grey, grey, grey, fTransparent && i == fKey[0] ? 0 : 255);
		}
	}
}

void PNGRowConverter::Convert(const uint8* row, uint8* out) const
{
	switch (fHeader.colorType) {
	case 0:
		if (fHeader.depth == 16)
			ConvertGrey16(row, out);
		else
			ConvertIndexed(row, out);
		break;
	case 2:
		if (fHeader.depth == 16)
			ConvertColour16(row, out);
		else
			ConvertColour(row, out);
		break;
	case 3:
		ConvertIndexed(row, out);
		break;
	case 4:
		ConvertGreyAlpha(row, out);
		break;
	case 6:
		ConvertColourAlpha(row, out);
		break;
	}
}

void PNGRowConverter::ConvertIndexed(const uint8* row, uint8* out) const
{
	uint32 width = fHeader.width;
	uint32 depth = fHeader.depth;
	if (depth == 8) {
		for (uint32 x = 0; x < width; x++)
			memcpy(out + 4 * x, fTable[row[x]], 4);
		return;
	}
	uint32 mask = (1u << depth) - 1;
	for (uint32 x = 0; x < width; x++) {
		uint32 bit = x * depth;
		// The leftmost pixel sits in the highest bits: at depth 2, pixel 5 starts at bit 10, so
		// byte 1 is shifted right by 8 - 2 - 2 = 4.
		uint32 sample = (row[bit / 8] >> (8 - depth - bit % 8)) & mask;
		memcpy(out + 4 * x, fTable[sample], 4);
	}
}

void PNGRowConverter::ConvertGrey16(const uint8* row, uint8* out) const
{
	for (uint32 x = 0; x < fHeader.width; x++, row += 2, out += 4) {
		uint8 grey = scale16(row);
		// The key is compared before scaling: 0x1200 and 0x1201 both become 18, yet only the one
		// equal to the key turns transparent.
		put(out, grey, grey, grey, fTransparent && sample16(row) == fKey[0] ? 0 : 255);
	}
}

void PNGRowConverter::ConvertColour(const uint8* row, uint8* out) const
{
	uint32 width = fHeader.width;
	if (!fTransparent) {
		for (uint32 x = 0; x < width; x++, row += 3, out += 4)
			put(out, row[0], row[1], row[2], 255);
		return;
	}
	for (uint32 x = 0; x < width; x++, row += 3, out += 4) {
		bool key = row[0] == fKey[0] && row[1] == fKey[1] && row[2] == fKey[2];
		put(out, row[0], row[1], row[2], key ? 0 : 255);
	}
}

void PNGRowConverter::ConvertColour16(const uint8* row, uint8* out) const
{
	for (uint32 x = 0; x < fHeader.width; x++, row += 6, out += 4) {
		bool key = fTransparent && sample16(row) == fKey[0] && sample16(row + 2) == fKey[1] &&
		           sample16(row + 4) == fKey[2];
		put(out, scale16(row), scale16(row + 2), scale16(row + 4), key ? 0 : 255);
	}
}

void PNGRowConverter::ConvertGreyAlpha(const uint8* row, uint8* out) const
{
	// Depth 8 gives 2 and depth 16 gives 4, so step also tells the sample size below.
	uint32 step = fHeader.depth / 4; // bytes a pixel
	for (uint32 x = 0; x < fHeader.width; x++, row += step, out += 4) {
		uint8 grey = step == 2 ? row[0] : scale16(row);
		uint8 alpha = step == 2 ? row[1] : scale16(row + 2);
		put(out, grey, grey, grey, alpha);
	}
}

void PNGRowConverter::ConvertColourAlpha(const uint8* row, uint8* out) const
{
	if (fHeader.depth == 16) {
		for (uint32 x = 0; x < fHeader.width; x++, row += 8, out += 4)
			put(out, scale16(row), scale16(row + 2), scale16(row + 4), scale16(row + 6));
		return;
	}
	for (uint32 x = 0; x < fHeader.width; x++, row += 4, out += 4)
		put(out, row[0], row[1], row[2], row[3]);
}
