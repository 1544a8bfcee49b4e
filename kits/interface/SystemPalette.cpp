// The system palette: a 6 × 6 × 6 colour cube, a ramp of greys in steps of 8 (so the interface
// greys 216, 152 and 120 are exact), a few half-tones, and the transparent index last.
#include <SystemPalette.h>

#include <mutex>

namespace {

const uint8 kTransparentIndex = 255;

color_map sColorMap;
std::once_flag sColorMapOnce;

uint32 Distance(const rgb_color& a, int32 r, int32 g, int32 b)
{
	int32 dr = a.red - r;
	int32 dg = a.green - g;
	int32 db = a.blue - b;
	// Weighted like the eye: green matters most, blue least.
	return (uint32)(dr * dr * 3 + dg * dg * 4 + db * db * 2);
}

uint8 Nearest(const color_map& map, int32 r, int32 g, int32 b)
{
	uint8 best = 0;
	uint32 bestDistance = UINT32_MAX;
	for (int32 i = 0; i < 255; i++) {
		uint32 d = Distance(map.color_list[i], r, g, b);
		if (d < bestDistance) {
			bestDistance = d;
			best = (uint8)i;
			if (d == 0)
				break;
		}
	}
	return best;
}

void BuildColorMap()
{
	color_map& map = sColorMap;
	map.id = 0;
	int32 index = 0;
	for (int32 r = 0; r < 6; r++) {
		for (int32 g = 0; g < 6; g++) {
			for (int32 b = 0; b < 6; b++)
				map.color_list[index++] = make_color(r * 51, g * 51, b * 51);
		}
	}
	for (int32 grey = 8; grey < 256; grey += 8)
		map.color_list[index++] = make_color(grey, grey, grey);
	const rgb_color halfTones[] = {{128, 0, 0, 255},   {0, 128, 0, 255},    {0, 0, 128, 255},
	                               {128, 128, 0, 255}, {0, 128, 128, 255},  {128, 0, 128, 255},
	                               {255, 128, 0, 255}, {128, 128, 128, 255}};
	for (const rgb_color& c : halfTones)
		map.color_list[index++] = c;
	// index is now 255: the transparent colour.
	map.color_list[kTransparentIndex] = make_color(119, 116, 119, 0);

	for (int32 v = 0; v < 32768; v++) {
		int32 r = (v >> 10) & 31;
		int32 g = (v >> 5) & 31;
		int32 b = v & 31;
		// The centre of each 5-bit step, so 216 (step 27) maps to grey 216, not 224.
		map.index_map[v] = Nearest(map, r << 3 | 4, g << 3 | 4, b << 3 | 4);
	}
	for (int32 i = 0; i < 256; i++) {
		const rgb_color& c = map.color_list[i];
		map.inversion_map[i] = i == kTransparentIndex
		                           ? kTransparentIndex
		                           : Nearest(map, 255 - c.red, 255 - c.green, 255 - c.blue);
	}
}

} // namespace

const color_map* system_colors()
{
	std::call_once(sColorMapOnce, BuildColorMap);
	return &sColorMap;
}

// Exact rather than through index_map: used once per drawing call, not per pixel.
uint8 index_for_color(uint8 red, uint8 green, uint8 blue)
{
	const color_map* map = system_colors();
	uint8 guess = map->index_map[(red >> 3) << 10 | (green >> 3) << 5 | blue >> 3];
	const rgb_color& c = map->color_list[guess];
	if (c.red == red && c.green == green && c.blue == blue)
		return guess;
	return Nearest(*map, red, green, blue);
}
