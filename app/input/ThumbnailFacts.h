// The facts shown beside the thumbnail of the selected image, and where the thumbnail goes.
#pragma once

#include <GraphicsDefs.h>
#include <Rect.h>
#include <SupportDefs.h>

#include <string>

// "Size: 53K (54,321 bytes)", "Size: 11.8MB (12,345,678 bytes)" ...
std::string SizeText(off_t size);
// The name of a colour space ("B_RGB32"); "unknown" for one the table lacks.
const char* ColorSpaceName(color_space space);
// The part of frame that a picture with these bounds is drawn into: its proportions kept,
// centred across the shorter side.
BRect ThumbnailDestination(BRect bounds, BRect frame);
