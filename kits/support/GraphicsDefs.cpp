// Colour constants, patterns and the layout of each colour space.
#include <GraphicsDefs.h>

#include <cstring>

const rgb_color B_TRANSPARENT_COLOR = {119, 116, 119, 0};
const uint8 B_TRANSPARENT_MAGIC_CMAP8 = 0xff;
const uint32 B_TRANSPARENT_MAGIC_RGBA32 = 0x00777477;

const pattern B_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
const pattern B_SOLID_LOW = {{0, 0, 0, 0, 0, 0, 0, 0}};
// 0xaa and 0x55 are complementary rows of bits, so alternating them gives a one-pixel
// checkerboard.
const pattern B_MIXED_COLORS = {{0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}};

bool pattern::operator==(const pattern& o) const
{
	return memcmp(data, o.data, sizeof(data)) == 0;
}

int32 get_bits_per_pixel(color_space space)
{
	switch (space) {
	case B_GRAY1:
		return 1;
	case B_GRAY8:
	case B_CMAP8:
		return 8;
	case B_RGB15:
	case B_RGB15_BIG:
	case B_RGBA15:
	case B_RGBA15_BIG:
	case B_RGB16:
	case B_RGB16_BIG:
		return 16;
	case B_RGB24:
	case B_RGB24_BIG:
	case B_CMY24:
		return 24;
	case B_RGB32:
	case B_RGB32_BIG:
	case B_RGBA32:
	case B_RGBA32_BIG:
	case B_CMYK32:
	case B_CMYA32:
		return 32;
	case B_NO_COLOR_SPACE:
		break;
	}
	return 0;
}

int32 get_bytes_per_row(color_space space, int32 width)
{
	int64 bits = get_bits_per_pixel(space);
	if (bits == 0 || width < 0)
		return 0;
	// Rounds up to whole 32-bit words: 10 pixels at 24 bits are 240 bits, and (240 + 31) / 32 is 8
	// words, or 32 bytes. The 64-bit operand keeps the product from overflowing.
	int64 bytes = (bits * width + 31) / 32 * 4;
	// A row too long for int32 gives 0, the same answer as for a negative width.
	return bytes > INT32_MAX ? 0 : (int32)bytes;
}
