// Pixel rows from one colour space to another, through B_RGBA32 (bytes B, G, R, A). Translators,
// the icon maker, BBitmap::SetBits and the renderer share these.
#pragma once

#include <GraphicsDefs.h>

namespace BPrivate {

// True for the spaces these functions read: B_RGB32, B_RGBA32, B_RGB24, B_RGB16, B_RGB15,
// B_RGBA15, B_CMAP8, B_GRAY8, B_GRAY1 and the _BIG forms of the 32/24/16/15-bit ones.
bool can_read_space(color_space space);
// True for the spaces rows_from_rgba32 writes: the same list except B_GRAY1.
bool can_write_space(color_space space);

// Converts count pixels starting at pixel firstPixel of a row (firstPixel matters only for
// B_GRAY1, whose pixels are bits). Spaces without alpha give alpha 255; a B_CMAP8 pixel of the
// transparent index, and a B_RGB32 pixel equal to B_TRANSPARENT_MAGIC_RGBA32, give alpha 0.
// Returns false for a space it cannot read.
bool row_to_rgba32(const void* source, color_space space, int32 firstPixel, int32 count,
                   uint8* destination);

// Converts count B_RGBA32 pixels into space. Into B_CMAP8, pixels of alpha 0 become the
// transparent index and the others the nearest palette colour; into B_RGB32, pixels of alpha 0
// become B_TRANSPARENT_MAGIC_RGBA32; into B_GRAY8, the luminance. Returns false for a space it
// cannot write.
bool row_from_rgba32(const uint8* source, int32 count, void* destination, color_space space);

// One pixel of space at pixel x of a row, as B, G, R, A bytes (alpha as above).
void pixel_to_rgba32(const uint8* row, color_space space, int32 x, uint8 bgra[4]);

} // namespace BPrivate
