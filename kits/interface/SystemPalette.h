// The 256-colour system palette of B_CMAP8 pictures (icons), with the tables that map colours to
// palette indices quickly. Index B_TRANSPARENT_MAGIC_CMAP8 (255) is the transparent colour.
#pragma once

#include <GraphicsDefs.h>

struct color_map {
	int32 id;
	rgb_color color_list[256];
	uint8 inversion_map[256]; // index of the inverted colour of each index
	// Index of the nearest colour of each RGB15 value (r << 10 | g << 5 | b).
	uint8 index_map[32768];
};

// The system palette; the same object for the life of the process.
const color_map* system_colors();

// The palette index nearest to a colour (never the transparent index). Exact, unlike index_map,
// which works on 5 bits a channel.
uint8 index_for_color(uint8 red, uint8 green, uint8 blue);
inline uint8 index_for_color(rgb_color color)
{
	return index_for_color(color.red, color.green, color.blue);
}
