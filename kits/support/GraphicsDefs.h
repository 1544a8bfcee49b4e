// Colours, colour spaces, patterns and drawing modes, shared by bitmaps, the renderer and codecs.
#pragma once

#include <SupportDefs.h>

struct rgb_color {
	uint8 red;
	uint8 green;
	uint8 blue;
	uint8 alpha;

	rgb_color& set_to(uint8 r, uint8 g, uint8 b, uint8 a = 255)
	{
		red = r;
		green = g;
		blue = b;
		alpha = a;
		return *this;
	}
	bool operator==(const rgb_color& o) const
	{
		return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
	}
	bool operator!=(const rgb_color& o) const { return !(*this == o); }
};

inline rgb_color make_color(uint8 r, uint8 g, uint8 b, uint8 a = 255)
{
	return rgb_color{r, g, b, a};
}

extern const rgb_color B_TRANSPARENT_COLOR;     // (119, 116, 119, 0)
extern const uint8 B_TRANSPARENT_MAGIC_CMAP8;   // 0xff, the transparent index of the system palette
extern const uint32 B_TRANSPARENT_MAGIC_RGBA32; // 0x00777477 in memory order B, G, R, A
// The older names of the transparent colour and index.
#define B_TRANSPARENT_32_BIT B_TRANSPARENT_COLOR
#define B_TRANSPARENT_8_BIT B_TRANSPARENT_MAGIC_CMAP8

// Memory layouts. The 32-bit spaces hold bytes in the order blue, green, red, alpha (or unused).
// The type is fixed at 32 bits so that any value read from a file or an archive is a valid
// color_space to ask about, even one that names no layout.
enum color_space : uint32 {
	B_NO_COLOR_SPACE = 0x0000,
	B_GRAY1 = 0x0001,
	B_GRAY8 = 0x0002,
	B_RGB24 = 0x0003,
	B_CMAP8 = 0x0004,
	B_RGB16 = 0x0005,
	B_RGB32 = 0x0008,
	B_RGB15 = 0x0010,
	B_RGB24_BIG = 0x1003,
	B_RGB16_BIG = 0x1005,
	B_RGB32_BIG = 0x1008,
	B_RGB15_BIG = 0x1010,
	B_RGBA32 = 0x2008,
	B_RGBA15 = 0x2010,
	B_RGBA32_BIG = 0x3008,
	B_RGBA15_BIG = 0x3010,
	B_CMY24 = 0xC001,
	B_CMYK32 = 0xC002,
	B_CMYA32 = 0xC003,
};

// Bytes per pixel row for a width in pixels (rows are padded to 4 bytes), 0 for an unknown space.
int32 get_bytes_per_row(color_space space, int32 width);
// Bits per pixel of a colour space, 0 for an unknown one.
int32 get_bits_per_pixel(color_space space);

struct pattern {
	uint8 data[8];
	bool operator==(const pattern& o) const;
	bool operator!=(const pattern& o) const { return !(*this == o); }
};

extern const pattern B_SOLID_HIGH;
extern const pattern B_SOLID_LOW;
extern const pattern B_MIXED_COLORS;

enum drawing_mode {
	B_OP_COPY,
	B_OP_OVER,
	B_OP_ERASE,
	B_OP_INVERT,
	B_OP_ADD,
	B_OP_SUBTRACT,
	B_OP_BLEND,
	B_OP_MIN,
	B_OP_MAX,
	B_OP_SELECT,
	B_OP_ALPHA,
};

enum source_alpha { B_PIXEL_ALPHA = 0, B_CONSTANT_ALPHA };
enum alpha_function { B_ALPHA_OVERLAY = 0, B_ALPHA_COMPOSITE };
