/*
 * Decodes BMP files into 32-bit rows. One header parser serves both identifying and reading, so
 * both apply the same checks, and positions count from where the source stands at the call.
 * Uncompressed rows are read, converted and committed one at a time from the top down. Run-length
 * data is loaded whole and decoded into the writer's full image, because its codes can skip pixels
 * and rows.
 */
#include "BMPReader.h"

#include "BMPFormats.h"

#include <BitsWriter.h>
#include <DataIO.h>
#include <PixelLimit.h>
#include <ReaderSupport.h>

#include <cstring>
#include <memory>
#include <new>

namespace {

// What readHeader finds out, for the pixel stage to use. The height is kept positive, with the row
// order in topDown, and a mask of 0 means that the file has no such channel. The palette has 256
// entries whatever the file supplies, so an 8-bit index cannot leave it.
struct Header {
	// Counts from the file header, not from the start of the source.
	uint32 dataOffset = 0;
	int32 width = 0;
	int32 height = 0;
	bool topDown = false;
	uint16 bitsPerPixel = 0;
	uint32 compression = kBMPCompressionRGB;
	uint32 masks[4] = {}; // red, green, blue, alpha
	bool hasAlpha = false;
	uint32 paletteCount = 0;
	uint8 palette[256][4] = {}; // B, G, R, A
};

// One colour channel of a bit-field pixel.
struct Channel {
	uint32 mask = 0;
	int shift = 0;
	uint64 maximum = 0;

	void Set(uint32 m)
	{
		mask = m;
		// __builtin_ctz is undefined for 0, so an absent channel keeps its zero fields and Value()
		// tests the mask first.
		if (m == 0)
			return;
		// Mask 0x7c00 gives a shift of 10 and a maximum of 31.
		shift = __builtin_ctz(m);
		maximum = m >> shift;
	}

	// The caller picks what an absent channel yields: 0 for a colour, 255 for alpha.
	uint8 Value(uint32 pixel, uint8 none) const
	{
		if (mask == 0)
			return none;
		uint64 v = (pixel & mask) >> shift;
		// Scales to 0 … 255, rounded: 16 of 31 gives (16 * 255 + 15) / 31 = 132. With a wide mask
		// v * 255 would overflow 32 bits, hence uint64.
		return (uint8)((v * 255 + maximum / 2) / maximum);
	}
};

uint16 le16(const uint8* p)
{
	return (uint16)(p[0] | p[1] << 8);
}

uint32 le32(const uint8* p)
{
	// Without the casts, a top byte of 128 or more would be shifted into the sign bit of an int.
	return (uint32)p[0] | (uint32)p[1] << 8 | (uint32)p[2] << 16 | (uint32)p[3] << 24;
}

// Passes a read error on as it is and treats a short read as damaged data.
status_t readExactly(BPositionIO* source, off_t position, void* buffer, size_t size)
{
	ssize_t got = source->ReadAt(position, buffer, size);
	if (got < 0)
		return (status_t)got;
	return (size_t)got == size ? B_OK : B_ILLEGAL_DATA;
}

// Reads and checks the headers and the palette; start is where the file begins in source.
status_t readHeader(BPositionIO* source, off_t start, Header* h)
{
	// Room for the largest header known, 14 + 124 bytes. Small files may yield less, so a short
	// read is no error yet.
	uint8 bytes[kBMPFileHeaderSize + kBMPV5HeaderSize];
	ssize_t got = source->ReadAt(start, bytes, sizeof(bytes));
	if (got < 0)
		return (status_t)got;
	// 18 bytes reach just past the info size field. B_NO_TRANSLATOR means "not a BMP"; further
	// down, B_ILLEGAL_DATA means a BMP that is damaged or unsupported.
	if (got < kBMPFileHeaderSize + 4 || bytes[0] != 'B' || bytes[1] != 'M')
		return B_NO_TRANSLATOR;
	h->dataOffset = le32(bytes + 10);
	uint32 infoSize = le32(bytes + 14);
	if (infoSize != kBMPCoreHeaderSize && (infoSize < kBMPInfoHeaderSize || infoSize > 1024))
		return B_NO_TRANSLATOR;
	// A 12-byte header needs 26 bytes in all; one of 200 bytes needs 138, since the fields read
	// lie within the first 124.
	if ((size_t)got < kBMPFileHeaderSize + std::min<size_t>(infoSize, kBMPV5HeaderSize))
		return B_ILLEGAL_DATA;
	const uint8* info = bytes + kBMPFileHeaderSize;

	int paletteEntrySize = 4;
	uint16 planes;
	uint32 colorsUsed = 0;
	// The core header has unsigned 16-bit dimensions, so it is bottom-up, and no compression
	// field; its palette entries lack the fourth byte.
	if (infoSize == kBMPCoreHeaderSize) {
		h->width = le16(info + 4);
		h->height = le16(info + 6);
		planes = le16(info + 8);
		h->bitsPerPixel = le16(info + 10);
		paletteEntrySize = 3;
	} else {
		h->width = (int32)le32(info + 4);
		int32 height = (int32)le32(info + 8);
		// INT32_MIN has no positive counterpart, so the negation below would overflow.
		if (height == INT32_MIN)
			return B_ILLEGAL_DATA;
		h->topDown = height < 0;
		h->height = height < 0 ? -height : height;
		planes = le16(info + 12);
		h->bitsPerPixel = le16(info + 14);
		h->compression = le32(info + 16);
		colorsUsed = le32(info + 32);
	}
	if (planes != 1 || h->width <= 0 || h->height <= 0)
		return B_ILLEGAL_DATA;
	if (BPrivate::check_pixel_limit(h->width, h->height) != B_OK)
		return B_ILLEGAL_DATA;

	switch (h->bitsPerPixel) {
	case 1:
	case 4:
	case 8:
	case 16:
	case 24:
	case 32:
		break;
	default:
		return B_ILLEGAL_DATA;
	}
	uint32 compression = h->compression;
	// Run-length codes fit only their own depth and bit fields only 16 or 32 bits; plain RGB goes
	// with each depth let through above.
	if ((compression == kBMPCompressionRLE8 && h->bitsPerPixel != 8) ||
	    (compression == kBMPCompressionRLE4 && h->bitsPerPixel != 4) ||
	    ((compression == kBMPCompressionBitfields ||
	      compression == kBMPCompressionAlphaBitfields) &&
	     h->bitsPerPixel != 16 && h->bitsPerPixel != 32) ||
	    (compression != kBMPCompressionRGB && compression != kBMPCompressionRLE8 &&
	     compression != kBMPCompressionRLE4 && compression != kBMPCompressionBitfields &&
	     compression != kBMPCompressionAlphaBitfields))
		return B_ILLEGAL_DATA;
	// decodeRLE counts its lines from the bottom and has no top-down mode.
	if (h->topDown && (compression == kBMPCompressionRLE8 || compression == kBMPCompressionRLE4))
		return B_ILLEGAL_DATA;

	// The palette follows the info header directly, unless separate masks push it back below.
	off_t paletteStart = start + kBMPFileHeaderSize + infoSize;
	if (compression == kBMPCompressionBitfields || compression == kBMPCompressionAlphaBitfields) {
		// The masks are part of headers from version 2 on, or follow a 40-byte header.
		int count = compression == kBMPCompressionAlphaBitfields || infoSize >= 56 ? 4 : 3;
		uint8 maskBytes[16];
		// A header of 52 bytes or more covers the three colour masks at offset 40; behind a
		// shorter one they are read from the file.
		if (infoSize >= 52) {
			memcpy(maskBytes, info + 40, count * 4);
		} else {
			status_t status = readExactly(source, paletteStart, maskBytes, count * 4);
			if (status != B_OK)
				return status;
			paletteStart += count * 4;
		}
		for (int i = 0; i < count; i++)
			h->masks[i] = le32(maskBytes + i * 4);
	} else if (h->bitsPerPixel == 16) {
		// Five bits per colour, with the top bit unused, when the file names no masks.
		h->masks[0] = 0x7c00;
		h->masks[1] = 0x03e0;
		h->masks[2] = 0x001f;
	} else if (h->bitsPerPixel == 32) {
		h->masks[0] = 0x00ff0000;
		h->masks[1] = 0x0000ff00;
		h->masks[2] = 0x000000ff;
		// A V3+ header may name an alpha mask even for uncompressed pictures.
		if (infoSize >= 56)
			h->masks[3] = le32(info + 52);
	}
	// With no colour mask at all, each pixel would come out black.
	if ((h->bitsPerPixel == 16 || h->bitsPerPixel == 32) &&
	    (h->masks[0] | h->masks[1] | h->masks[2]) == 0)
		return B_ILLEGAL_DATA;
	h->hasAlpha = h->masks[3] != 0;

	if (h->bitsPerPixel <= 8) {
		uint32 maximum = 1u << h->bitsPerPixel;
		// A count of 0 stands for the full palette, and a larger one is cut: 4-bit files with 0 or
		// 20 both read 16 entries. This also keeps the read within entries.
		h->paletteCount = colorsUsed == 0 || colorsUsed > maximum ? maximum : colorsUsed;
		uint8 entries[256 * 4];
		size_t size = (size_t)h->paletteCount * paletteEntrySize;
		ssize_t read = source->ReadAt(paletteStart, entries, size);
		if (read < 0)
			return (status_t)read;
		// Some writers cut the palette short; the missing entries stay black.
		uint32 complete = (uint32)read / paletteEntrySize;
		for (uint32 i = 0; i < complete && i < h->paletteCount; i++) {
			// The file's fourth byte is not taken as alpha; palette colours are opaque.
			memcpy(h->palette[i], entries + i * paletteEntrySize, 3);
			h->palette[i][3] = 255;
		}
		// Indices beyond the stored entries thus give opaque black.
		for (uint32 i = complete; i < 256; i++)
			h->palette[i][3] = 255;
	}
	return B_OK;
}

// Turns one file row into B, G, R, A bytes; file padding at the end of the row is never looked at.
void convertRow(const Header& h, const Channel* channels, const uint8* in, uint8* out)
{
	int32 width = h.width;
	switch (h.bitsPerPixel) {
	case 1:
	case 4:
	case 8: {
		int bits = h.bitsPerPixel;
		int mask = (1 << bits) - 1;
		for (int32 x = 0; x < width; x++) {
			int32 bit = x * bits;
			// The leftmost pixel sits in the highest bits. At 4 bits, x = 3 gives bit 12: byte 1,
			// shifted by 8 - 4 - 4 = 0, the low half.
			int index = (in[bit >> 3] >> (8 - bits - (bit & 7))) & mask;
			memcpy(out + x * 4, h.palette[index], 4);
		}
		break;
	}
	case 24:
		for (int32 x = 0; x < width; x++, in += 3, out += 4) {
			out[0] = in[0];
			out[1] = in[1];
			out[2] = in[2];
			out[3] = 255;
		}
		break;
	case 16:
	case 32: {
		int bytes = h.bitsPerPixel / 8;
		for (int32 x = 0; x < width; x++, in += bytes, out += 4) {
			uint32 pixel = bytes == 2 ? le16(in) : le32(in);
			// The channels are stored red first, the output is blue first.
			out[0] = channels[2].Value(pixel, 0);
			out[1] = channels[1].Value(pixel, 0);
			out[2] = channels[0].Value(pixel, 0);
			out[3] = channels[3].Value(pixel, 255);
		}
		break;
	}
	}
}

// RLE8 and RLE4 into a cleared picture of bottom-up rows (row 0 of image is the top).
status_t decodeRLE(const Header& h, const uint8* data, size_t size, uint8* image, int32 rowBytes)
{
	bool four = h.compression == kBMPCompressionRLE4;
	int32 x = 0;
	int32 line = 0; // counted from the bottom
	size_t i = 0;
	// Pixels outside the picture are dropped but still advance x, so an overlong run is cut at the
	// right edge instead of wrapping into the next line.
	auto put = [&](int index) {
		if (x < h.width && line < h.height) {
			uint8* p = image + (size_t)(h.height - 1 - line) * rowBytes + (size_t)x * 4;
			memcpy(p, h.palette[index & 0xff], 4);
		}
		x++;
	};
	while (i + 1 < size) {
		uint8 count = data[i];
		uint8 value = data[i + 1];
		i += 2;
		if (count > 0) {
			// An RLE4 run alternates two colours, high half first: count 5 with value 0x12 gives
			// 1, 2, 1, 2, 1.
			for (int n = 0; n < count; n++)
				put(four ? (n & 1 ? value & 0x0f : value >> 4) : value);
			continue;
		}
		if (value == 0) { // end of line
			x = 0;
			line++;
		} else if (value == 1) { // end of picture
			return B_OK;
		} else if (value == 2) { // delta
			if (i + 1 >= size)
				return B_ILLEGAL_DATA;
			// Moves right and up; the pixels passed over keep the black they were cleared to.
			x += data[i];
			line += data[i + 1];
			i += 2;
		} else { // absolute run of `value` pixels, padded to 16 bits
			// Five RLE4 pixels take 3 bytes, and i then moves on by 4 to stay on a 16-bit
			// boundary.
			size_t bytes = four ? (value + 1) / 2 : value;
			if (i + bytes > size)
				return B_ILLEGAL_DATA;
			for (int n = 0; n < value; n++)
				put(four ? (n & 1 ? data[i + n / 2] & 0x0f : data[i + n / 2] >> 4) : data[i + n]);
			i += (bytes + 1) & ~(size_t)1;
		}
		// Once the top row is passed nothing more can be drawn, so a missing end-of-picture code
		// is accepted here.
		if (line >= h.height)
			return B_OK;
	}
	// Data ended without the end-of-picture code: a truncated file.
	return B_ILLEGAL_DATA;
}

} // namespace

status_t bmp_identify(BPositionIO* source, translator_info* outInfo)
{
	Header header;
	status_t status = readHeader(source, source->Position(), &header);
	// A damaged BMP is reported as not ours, while read errors reach the caller unchanged.
	if (status != B_OK)
		return status == B_ILLEGAL_DATA ? B_NO_TRANSLATOR : status;
	BPrivate::set_translator_info(kBMPFormats[0], outInfo);
	return B_OK;
}

status_t bmp_read(BPositionIO* source, BPositionIO* destination)
{
	off_t start = source->Position();
	std::unique_ptr<Header> header(new (std::nothrow) Header);
	if (header == nullptr)
		return B_NO_MEMORY;
	const Header& h = *header;
	status_t status = readHeader(source, start, header.get());
	if (status != B_OK)
		return status;

	off_t dataStart = start + h.dataOffset;
	bool rle = h.compression == kBMPCompressionRLE8 || h.compression == kBMPCompressionRLE4;
	// File rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, giving (120 + 31) / 32 =
	// 4 words, or 16 bytes.
	size_t stride = (((size_t)h.width * h.bitsPerPixel + 31) / 32) * 4;
	// A header that promises more rows than the file can hold is refused before the picture
	// is allocated.
	off_t fileSize = 0;
	// Uncompressed rows are all there; run-length data can end with the end-of-picture code
	// right away (the rest stays black), so it needs only that.
	uint64 minimum = rle ? 2 : (uint64)stride * h.height;
	// A source that cannot tell its size skips this check; for uncompressed data a short row read
	// then reports the truncation.
	bool sized = source->GetSize(&fileSize) == B_OK;
	if (sized && (uint64)dataStart + minimum > (uint64)fileSize)
		return B_ILLEGAL_DATA;

	BitsWriter writer(destination);
	status = writer.Begin(h.width, h.height, h.hasAlpha ? B_RGBA32 : B_RGB32);
	if (status != B_OK)
		return status;

	if (rle) {
		// The size is needed here to know how much run-length data to load.
		if (!sized || fileSize <= dataStart)
			return B_ILLEGAL_DATA;
		// RLE data never needs more than two bytes per pixel plus a code per row.
		size_t dataSize = (size_t)std::min<off_t>(
		    fileSize - dataStart, (off_t)h.width * h.height * 2 + (off_t)h.height * 2 + 2);
		std::unique_ptr<uint8[]> data(new (std::nothrow) uint8[dataSize]);
		uint8* image = writer.Image();
		if (data == nullptr || image == nullptr)
			return B_NO_MEMORY;
		status = readExactly(source, dataStart, data.get(), dataSize);
		if (status != B_OK)
			return status;
		// Opaque black first, since deltas, short lines and an early end leave pixels unwritten.
		for (int32 y = 0; y < h.height; y++) {
			uint8* row = image + (size_t)y * writer.BytesPerRow();
			for (int32 x = 0; x < h.width; x++) {
				row[x * 4 + 0] = row[x * 4 + 1] = row[x * 4 + 2] = 0;
				row[x * 4 + 3] = 255;
			}
		}
		status = decodeRLE(h, data.get(), dataSize, image, writer.BytesPerRow());
		if (status != B_OK)
			return status;
		return writer.CommitImage();
	}

	// For depths other than 16 and 32 the masks are 0 and convertRow does not use the channels.
	Channel channels[4];
	for (int i = 0; i < 4; i++)
		channels[i].Set(h.masks[i]);
	std::unique_ptr<uint8[]> fileRow(new (std::nothrow) uint8[stride]);
	if (fileRow == nullptr)
		return B_NO_MEMORY;
	// Rows in the picture's order, top first; a bottom-up file is read from its end.
	for (int32 y = 0; y < h.height; y++) {
		int32 fileLine = h.topDown ? y : h.height - 1 - y;
		status = readExactly(source, dataStart + (off_t)fileLine * stride, fileRow.get(), stride);
		if (status != B_OK)
			return status;
		uint8* row = writer.Row(y);
		if (row == nullptr)
			return B_NO_MEMORY;
		convertRow(h, channels, fileRow.get(), row);
		status = writer.CommitRow(y);
		if (status != B_OK)
			return status;
	}
	return B_OK;
}
