// Turns unfiltered PNG rows into rows of the native bitmap format, 4 bytes a pixel in the order
// blue, green, red, alpha, exactly as the libpng path's transformations do: palette and grey
// expanded, transparency (tRNS) made alpha (255 where there is none), 16-bit samples scaled.
#pragma once

#include "PNGChunks.h"

class PNGRowConverter {
public:
	explicit PNGRowConverter(const PNGChunks& chunks);

	void Convert(const uint8* row, uint8* out) const;

private:
	void ConvertIndexed(const uint8* row, uint8* out) const;
	void ConvertGrey16(const uint8* row, uint8* out) const;
	void ConvertColour(const uint8* row, uint8* out) const;
	void ConvertColour16(const uint8* row, uint8* out) const;
	void ConvertGreyAlpha(const uint8* row, uint8* out) const;
	void ConvertColourAlpha(const uint8* row, uint8* out) const;

	PNGHeader fHeader;
	bool fTransparent; // a tRNS colour for grey or RGB samples
	uint16 fKey[3] = {};
	uint8 fTable[256][4] = {}; // the pixel of each palette index or grey sample below 16 bits
};
