// File icons from a picture: a 32 x 32 and a 16 x 16 palette icon showing the picture scaled to
// fit, centred, on a transparent background.
#pragma once

#include <GraphicsDefs.h>
#include <Rect.h>

class BBitmap;
class BNodeInfo;

// A new bitmap (the caller's) of bounds frame in space holding source scaled into frame, with
// its aspect kept when keepAspect is set; the rest is transparent. Only B_CMAP8 and the 32-bit
// spaces are made; null for others.
BBitmap* SizeIcons(const BBitmap* source, BRect frame, color_space space, bool keepAspect);

// The part of frame that source is drawn into: the whole frame, or with keepAspect a centred
// band of the source's proportions.
BRect IconDestination(const BBitmap* source, BRect frame, bool keepAspect);

// Replaces the icons of the file by icons of source (none when source is null).
void CreateIcons(const BBitmap* source, BNodeInfo* info);
