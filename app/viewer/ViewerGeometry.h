// The viewer's arithmetic: where the image area and the control bar lie in a frame, how view
// points map to image pixels for the readouts and the clipping, the selection's rubber band,
// and where the window goes on the screen.
#pragma once

#include <Rect.h>

// The control bar: the strip from the frame's bottom minus this to the bottom.
const float kControlBarHeight = 23;

// Where the image is drawn, stretched: above the control bar.
BRect ImageAreaOf(BRect frame);
// The readouts' view-to-image scale.
float ReadoutScaleX(BRect image, BRect frame);
float ReadoutScaleY(BRect image, BRect frame);
// The image pixel under view point p, as the pointer readout counts it (0-based, capped at the
// image's width and height, so the far edge reads one past the last pixel).
BPoint PointerPixel(BPoint p, BRect image, BRect frame);
// The rectangle spanned by anchor and p; a p below the image area counts as its bottom row.
BRect SelectionSpan(BPoint anchor, BPoint p, BRect frame);
// The top left corner that centres a window of this size (right minus left, bottom minus
// top) on the screen, kept 5 pixels from the left and 23 from the top.
BPoint CenteredPlace(BRect screen, float width, float height);

// The part of the image that a selection cuts out for a drag, in image pixels.
struct CropArea {
	int32 x0 = 0;
	int32 y0 = 0;
	int32 width = 0;
	int32 height = 0;
};
CropArea DragCropArea(BRect image, BRect selection, BRect frame);
