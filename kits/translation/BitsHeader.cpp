/*
 * Converts the bitmap header between its struct and its big-endian bytes, and decides whether a
 * decoded header may be used. read_bits_header works on a local copy and hands it out only after
 * the last check, so a failure leaves the caller's struct untouched. bits_width and bits_height
 * rely on those checks for their plain integer casts. make_bits_header goes the other way and
 * checks nothing, so its caller has to bound the size first.
 */
#include "BitsHeader.h"

#include "PixelLimit.h"

#include <ByteOrder.h>

#include <cmath>
#include <cstring>

namespace BPrivate {

namespace {

// memcpy is used because a field's address in the byte array need not be aligned for a uint32.
void put32(uint8* bytes, uint32 value)
{
	value = B_HOST_TO_BENDIAN_INT32(value);
	memcpy(bytes, &value, 4);
}

uint32 get32(const uint8* bytes)
{
	uint32 value;
	memcpy(&value, bytes, 4);
	return B_BENDIAN_TO_HOST_INT32(value);
}

// The float's bit pattern is swapped as an integer; a swapped pattern held in a float might not
// survive being copied.
void putFloat(uint8* bytes, float value)
{
	uint32 bits;
	memcpy(&bits, &value, 4);
	put32(bytes, bits);
}

float getFloat(const uint8* bytes)
{
	uint32 bits = get32(bytes);
	float value;
	memcpy(&value, &bits, 4);
	return value;
}

// A colour space code from a stream; only named ones may become a color_space.
bool isKnownSpace(uint32 value)
{
	switch (value) {
	case B_GRAY1:
	case B_GRAY8:
	case B_RGB24:
	case B_CMAP8:
	case B_RGB16:
	case B_RGB32:
	case B_RGB15:
	case B_RGB24_BIG:
	case B_RGB16_BIG:
	case B_RGB32_BIG:
	case B_RGB15_BIG:
	case B_RGBA32:
	case B_RGBA15:
	case B_RGBA32_BIG:
	case B_RGBA15_BIG:
	case B_CMY24:
	case B_CMYK32:
	case B_CMYA32:
		return true;
	default:
		return false;
	}
}

// Rejects NaN, infinities and fractions. The 1e9 bound lets each edge, and the difference of two
// edges, fit an int32.
bool isWhole(float value)
{
	return std::isfinite(value) && std::fabs(value) < 1e9f && std::floor(value) == value;
}

} // namespace

void write_bits_header(const TranslatorBitmap& header, uint8 bytes[B_TRANSLATOR_BITMAP_HEADER_SIZE])
{
	put32(bytes, header.magic);
	putFloat(bytes + 4, header.bounds.left);
	putFloat(bytes + 8, header.bounds.top);
	putFloat(bytes + 12, header.bounds.right);
	putFloat(bytes + 16, header.bounds.bottom);
	put32(bytes + 20, header.rowBytes);
	put32(bytes + 24, (uint32)header.colors);
	put32(bytes + 28, header.dataSize);
}

status_t read_bits_header(const uint8 bytes[B_TRANSLATOR_BITMAP_HEADER_SIZE],
                          TranslatorBitmap* header)
{
	TranslatorBitmap h;
	h.magic = get32(bytes);
	// Tested before all else, so that foreign data is reported as another format and not as a
	// damaged picture.
	if (h.magic != B_TRANSLATOR_BITMAP)
		return B_NO_TRANSLATOR;
	h.bounds =
	    BRect(getFloat(bytes + 4), getFloat(bytes + 8), getFloat(bytes + 12), getFloat(bytes + 16));
	h.rowBytes = get32(bytes + 20);
	uint32 space = get32(bytes + 24);
	if (!isKnownSpace(space))
		return B_ILLEGAL_DATA;
	h.colors = (color_space)space;
	h.dataSize = get32(bytes + 28);

	const BRect& b = h.bounds;
	if (!isWhole(b.left) || !isWhole(b.top) || !isWhole(b.right) || !isWhole(b.bottom) ||
	    b.right < b.left || b.bottom < b.top)
		return B_ILLEGAL_DATA;
	// Edges are inclusive: left 0 and right 639 give a width of 640.
	int64 width = (int64)b.right - (int64)b.left + 1;
	int64 height = (int64)b.bottom - (int64)b.top + 1;
	if (check_pixel_limit(width, height) != B_OK || width > INT32_MAX / 4)
		return B_ILLEGAL_DATA;
	int32 minRowBytes = get_bytes_per_row(h.colors, (int32)width);
	// The upper bound matters because BBitmap and the readers handle the row length as an int32.
	if (minRowBytes <= 0 || h.rowBytes < (uint32)minRowBytes || h.rowBytes > INT32_MAX)
		return B_ILLEGAL_DATA;
	// Multiplied in 64 bits, since a 32-bit product could wrap to a small number and pass: 65536 ×
	// 65536 would become 0.
	if ((uint64)h.rowBytes * (uint64)height > h.dataSize)
		return B_ILLEGAL_DATA;
	*header = h;
	return B_OK;
}

int32 bits_width(const TranslatorBitmap& header)
{
	return (int32)header.bounds.right - (int32)header.bounds.left + 1;
}

int32 bits_height(const TranslatorBitmap& header)
{
	return (int32)header.bounds.bottom - (int32)header.bounds.top + 1;
}

// The data size is a 32-bit product, so width and height must be positive and the whole picture
// must fit; BitsWriter::Begin tests this beforehand. A 3 × 2 picture gets bounds (0, 0, 2, 1), and
// with rows of 12 bytes a data size of 24.
TranslatorBitmap make_bits_header(int32 width, int32 height, color_space space)
{
	TranslatorBitmap header;
	header.magic = B_TRANSLATOR_BITMAP;
	header.bounds = BRect(0, 0, width - 1, height - 1);
	header.rowBytes = get_bytes_per_row(space, width);
	header.colors = space;
	header.dataSize = header.rowBytes * (uint32)height;
	return header;
}

} // namespace BPrivate
