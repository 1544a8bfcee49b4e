// Row conversions between colour spaces and B_RGBA32.
#include "ColorConversion.h"

#include <SystemPalette.h>

#include <cstring>

namespace BPrivate {

namespace {

// Stands for alpha 0 in both directions, so reading and writing B_CMAP8 must use the same index.
const uint8 kTransparentIndex = 255;

// Matches the colour that marks a transparent pixel in B_RGB32. The fourth byte is not looked at,
// so any pixel of this colour reads as transparent.
inline bool IsMagic(uint8 b, uint8 g, uint8 r)
{
	return b == 0x77 && g == 0x74 && r == 0x77;
}

// Repeats the top bits in the low ones so that the full range is reached: 31 becomes 248 | 7 = 255
// and 16 becomes 128 | 4 = 132. A plain shift would turn white into 248.
inline uint8 Expand5(uint32 v)
{
	return (uint8)(v << 3 | v >> 2);
}

inline uint8 Expand6(uint32 v)
{
	return (uint8)(v << 2 | v >> 4);
}

inline void Set(uint8* p, uint8 b, uint8 g, uint8 r, uint8 a)
{
	p[0] = b;
	p[1] = g;
	p[2] = r;
	p[3] = a;
}

// The weights add up to 1000 and the 500 rounds to nearest: pure green gives (149685 + 500) / 1000
// = 150, white gives 255.
inline uint8 Luminance(const uint8* bgra)
{
	return (uint8)((bgra[2] * 299 + bgra[1] * 587 + bgra[0] * 114 + 500) / 1000);
}

} // namespace

bool can_read_space(color_space space)
{
	switch (space) {
	case B_RGB32:
	case B_RGBA32:
	case B_RGB32_BIG:
	case B_RGBA32_BIG:
	case B_RGB24:
	case B_RGB24_BIG:
	case B_RGB16:
	case B_RGB16_BIG:
	case B_RGB15:
	case B_RGB15_BIG:
	case B_RGBA15:
	case B_RGBA15_BIG:
	case B_CMAP8:
	case B_GRAY8:
	case B_GRAY1:
		return true;
	default:
		return false;
	}
}

// Writing handles whole bytes per pixel, which leaves out the bit-packed B_GRAY1.
bool can_write_space(color_space space)
{
	return space != B_GRAY1 && can_read_space(space);
}

// Addresses the pixel from the start of the row, without a bounds check: x must lie within it. A
// space it does not know gives four zero bytes.
void pixel_to_rgba32(const uint8* row, color_space space, int32 x, uint8 bgra[4])
{
	switch (space) {
	case B_RGB32: {
		const uint8* p = row + x * 4;
		Set(bgra, p[0], p[1], p[2], IsMagic(p[0], p[1], p[2]) ? 0 : 255);
		break;
	}
	case B_RGBA32:
		memcpy(bgra, row + x * 4, 4);
		break;
	case B_RGB32_BIG: {
		const uint8* p = row + x * 4;
		Set(bgra, p[3], p[2], p[1], IsMagic(p[3], p[2], p[1]) ? 0 : 255);
		break;
	}
	case B_RGBA32_BIG: {
		const uint8* p = row + x * 4;
		Set(bgra, p[3], p[2], p[1], p[0]);
		break;
	}
	case B_RGB24: {
		const uint8* p = row + x * 3;
		Set(bgra, p[0], p[1], p[2], 255);
		break;
	}
	case B_RGB24_BIG: {
		const uint8* p = row + x * 3;
		Set(bgra, p[2], p[1], p[0], 255);
		break;
	}
	case B_RGB16:
	case B_RGB16_BIG: {
		const uint8* p = row + x * 2;
		uint32 v = space == B_RGB16 ? (p[0] | p[1] << 8) : (p[1] | p[0] << 8);
		// Red sits in the top five bits, so 0xF800 gives blue 0, green 0, red 255.
		Set(bgra, Expand5(v & 31), Expand6((v >> 5) & 63), Expand5(v >> 11), 255);
		break;
	}
	case B_RGB15:
	case B_RGB15_BIG:
	case B_RGBA15:
	case B_RGBA15_BIG: {
		const uint8* p = row + x * 2;
		bool little = space == B_RGB15 || space == B_RGBA15;
		uint32 v = little ? (p[0] | p[1] << 8) : (p[1] | p[0] << 8);
		bool hasAlpha = space == B_RGBA15 || space == B_RGBA15_BIG;
		// The top bit is alpha, all or nothing, and counts only in the B_RGBA15 forms; the others
		// are opaque whatever it holds.
		Set(bgra, Expand5(v & 31), Expand5((v >> 5) & 31), Expand5((v >> 10) & 31),
		    !hasAlpha || (v & 0x8000) != 0 ? 255 : 0);
		break;
	}
	case B_CMAP8: {
		uint8 index = row[x];
		const rgb_color& c = system_colors()->color_list[index];
		Set(bgra, c.blue, c.green, c.red, index == kTransparentIndex ? 0 : 255);
		break;
	}
	case B_GRAY8:
		Set(bgra, row[x], row[x], row[x], 255);
		break;
	// Pixel 10 is in byte 1 under mask 0x20.
	case B_GRAY1: {
		// A set bit is ink (black), the leftmost pixel the top bit.
		uint8 v = (row[x >> 3] & (0x80 >> (x & 7))) != 0 ? 0 : 255;
		Set(bgra, v, v, v, 255);
		break;
	}
	default:
		Set(bgra, 0, 0, 0, 0);
		break;
	}
}

bool row_to_rgba32(const void* source, color_space space, int32 firstPixel, int32 count,
                   uint8* destination)
{
	if (!can_read_space(space) || count < 0)
		return false;
	const uint8* row = (const uint8*)source;
	// The layouts are equal, so the row is copied whole; the two buffers must not overlap.
	if (space == B_RGBA32 && firstPixel == 0) {
		memcpy(destination, row, (size_t)count * 4);
		return true;
	}
	for (int32 i = 0; i < count; i++)
		pixel_to_rgba32(row, space, firstPixel + i, destination + i * 4);
	return true;
}

bool row_from_rgba32(const uint8* source, int32 count, void* destination, color_space space)
{
	// Checked before the loop, so a refused call leaves the destination untouched.
	if (!can_write_space(space) || count < 0)
		return false;
	uint8* out = (uint8*)destination;
	const uint8* indexMap = space == B_CMAP8 ? system_colors()->index_map : nullptr;
	for (int32 i = 0; i < count; i++) {
		const uint8* p = source + i * 4;
		uint8 b = p[0], g = p[1], r = p[2], a = p[3];
		switch (space) {
		case B_RGB32:
			// Only alpha 0 becomes transparent. Any other alpha, even 1, is written as opaque
			// because this space keeps no partial alpha.
			if (a == 0)
				Set(out + i * 4, 0x77, 0x74, 0x77, 0);
			else
				Set(out + i * 4, b, g, r, 255);
			break;
		case B_RGBA32:
			Set(out + i * 4, b, g, r, a);
			break;
		case B_RGB32_BIG:
			if (a == 0)
				Set(out + i * 4, 0, 0x77, 0x74, 0x77);
			else
				Set(out + i * 4, 255, r, g, b);
			break;
		case B_RGBA32_BIG:
			Set(out + i * 4, a, r, g, b);
			break;
		case B_RGB24:
			out[i * 3] = b;
			out[i * 3 + 1] = g;
			out[i * 3 + 2] = r;
			break;
		case B_RGB24_BIG:
			out[i * 3] = r;
			out[i * 3 + 1] = g;
			out[i * 3 + 2] = b;
			break;
		case B_RGB16:
		case B_RGB16_BIG: {
			// Drops the low bits of each channel: pure red gives 0xF800, stored as 00 F8 in
			// B_RGB16 and F8 00 in the big form.
			uint32 v = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
			out[i * 2] = (uint8)(space == B_RGB16 ? v : v >> 8);
			out[i * 2 + 1] = (uint8)(space == B_RGB16 ? v >> 8 : v);
			break;
		}
		case B_RGB15:
		case B_RGB15_BIG:
		case B_RGBA15:
		case B_RGBA15_BIG: {
			uint32 v = (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
			// Alpha is cut at half: 127 clears the bit and 128 sets it. The spaces without alpha
			// have it set throughout.
			if (a >= 128 || space == B_RGB15 || space == B_RGB15_BIG)
				v |= 0x8000;
			bool little = space == B_RGB15 || space == B_RGBA15;
			out[i * 2] = (uint8)(little ? v : v >> 8);
			out[i * 2 + 1] = (uint8)(little ? v >> 8 : v);
			break;
		}
		case B_CMAP8:
			// The map is indexed by a 15-bit colour, five bits per channel, so white looks up
			// entry 32767.
			out[i] = a == 0 ? kTransparentIndex : indexMap[(r >> 3) << 10 | (g >> 3) << 5 | b >> 3];
			break;
		case B_GRAY8:
			out[i] = Luminance(p);
			break;
		default:
			return false;
		}
	}
	return true;
}

} // namespace BPrivate
