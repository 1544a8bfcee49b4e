/*
 * Converts between view points and image pixels with plain functions that keep no state. Sizes
 * count both edges of a BRect, so 0 to 99 is 100 wide, and the vertical scales leave the control
 * bar out of the frame's height.
 */
#include "ViewerGeometry.h"

#include <algorithm>
#include <cmath>

BRect ImageAreaOf(BRect frame)
{
	return BRect(0, 0, frame.right, frame.bottom - (kControlBarHeight + 1));
}

float ReadoutScaleX(BRect image, BRect frame)
{
	return (image.right - image.left + 1) / (frame.right - frame.left + 1);
}

float ReadoutScaleY(BRect image, BRect frame)
{
	return (image.bottom - image.top + 1) / ((frame.bottom - kControlBarHeight) - frame.top + 1);
}

BPoint PointerPixel(BPoint p, BRect image, BRect frame)
{
	float iw = std::trunc(image.right - image.left + 1);
	float ih = std::trunc(image.bottom - image.top + 1);
	// With an image 100 pixels wide in a frame 200 wide, x = 51 gives 51 * 0.5 = 25.5, which reads
	// as pixel 25.
	float px = std::trunc(p.x * (iw / (frame.right - frame.left + 1)));
	float py = std::trunc(p.y * (ih / ((frame.bottom - kControlBarHeight) - frame.top + 1)));
	return BPoint(std::min(px, iw), std::min(py, ih));
}

BRect SelectionSpan(BPoint anchor, BPoint p, BRect frame)
{
	float lowest = frame.bottom - (kControlBarHeight + 1);
	if (p.y > frame.bottom - kControlBarHeight)
		p.y = lowest;
	// Sorting the corners keeps the rectangle valid when the pointer goes left of or above the
	// anchor.
	return BRect(std::min(anchor.x, p.x), std::min(anchor.y, p.y), std::max(anchor.x, p.x),
	             std::max(anchor.y, p.y));
}

BPoint CenteredPlace(BRect screen, float width, float height)
{
	float x = (screen.right - screen.left) * 0.5f - (float)((int32)std::trunc(width) / 2);
	float y = (screen.bottom - screen.top) * 0.5f - (float)((int32)std::trunc(height) / 2);
	if (y < 23)
		y = 23;
	if (x <= 5)
		x = 5;
	return BPoint(x, y);
}

CropArea DragCropArea(BRect image, BRect selection, BRect frame)
{
	float sx = std::trunc(image.right - image.left + 1) / (frame.right - frame.left + 1);
	float sy = std::trunc(image.bottom - image.top + 1) /
	           ((frame.bottom - kControlBarHeight) - frame.top + 1);
	CropArea area;
	area.x0 = (int32)std::trunc(sx * (std::trunc(selection.left) + 1));
	area.y0 = (int32)std::trunc(sy * (std::trunc(selection.top) + 1));
	// An image 200 wide in a frame 100 wide has sx = 2, so a selection from 10 to 19 gives 2 * (9
	// + 1) = 20 pixels.
	area.width = (int32)std::trunc(sx * (std::trunc(selection.right - selection.left) + 1));
	area.height = (int32)std::trunc(sy * (std::trunc(selection.bottom - selection.top) + 1));
	return area;
}
