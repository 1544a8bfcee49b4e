// The pixel data of a non-interlaced PNG, filtered and compressed in bands of rows on the shared
// picture threads, as parallel gzip tools do: each band is its own deflate stream (libdeflate's),
// ended on a byte boundary without a last block, so that the bands joined behind one zlib header
// and one Adler-32 make the single valid stream the IDAT chunks carry. The bands depend
// on the picture alone, so the bytes are the same on every machine.
#pragma once

#include <SupportDefs.h>

#include <png.h>

struct PNGRows {
	const uint8* data; // height rows of rowBytes bytes, as PNG stores them before filtering
	size_t rowBytes;
	uint32 height;
	int bytesPerPixel;
};

// Writes the IDAT chunks and IEND after png_write_info. filter is a PNG filter type (0 … 4) for
// every row, or -1 to choose per row the one with the smallest sum of magnitudes, as libpng
// does. Errors go through png_error.
void png_write_bands(png_structp png, const PNGRows& rows, int filter, int level);
