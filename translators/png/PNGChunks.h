// The chunks of a PNG file held in memory, walked for our own decoder: every chunk's CRC, the
// order rules, the header's fields, the palette and transparency, the EXIF and XMP metadata, and
// the compressed pixel data gathered in one piece.
#pragma once

#include <SupportDefs.h>

#include <cstddef>

// What a walk finds: a file the decoder reads, a damaged one (libpng refuses it too), or one it
// leaves to libpng (interlaced, unusual chunks, anything libpng may read with a warning).
enum class PNGVerdict { kReadable, kDamaged, kUnsupported };

struct PNGHeader {
	uint32 width = 0;
	uint32 height = 0;
	uint8 depth = 0;
	uint8 colorType = 0;
	uint8 interlace = 0;

	uint32 Channels() const;
	uint32 BitsPerPixel() const { return depth * Channels(); }
	// The bytes of one row as stored, without its filter type byte.
	size_t RowBytes() const { return ((size_t)width * BitsPerPixel() + 7) / 8; }
};

struct PNGBlock {
	const uint8* data = nullptr;
	size_t length = 0;
};

struct PNGChunks {
	PNGHeader header;
	uint8 palette[256 * 3] = {};
	uint32 paletteEntries = 0;
	bool hasTransparency = false;
	uint8 transparency[256] = {}; // alpha per palette entry, or the transparent samples
	uint32 transparencyLength = 0;
	PNGBlock exif;
	bool exifBeforePixels = false;
	PNGBlock xmp;
	PNGBlock pixels; // the IDAT chunks' data, joined in place in the file's memory
};

// The signature and the header chunk at the start of file (33 bytes at least).
PNGVerdict png_read_header(const uint8* file, size_t size, PNGHeader* header);

// Walks the whole file. With wantMetadata, leaves the files to libpng whose metadata it does
// not read itself (colour profiles, compressed XMP). Moves the IDAT data inside file.
PNGVerdict png_walk_chunks(uint8* file, size_t size, bool wantMetadata, PNGChunks* chunks);
