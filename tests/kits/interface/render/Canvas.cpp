/*
 * Lays a drawing target inside a larger buffer filled with a marker byte, and reads its pixels
 * back for tests. The constructor points the target at the inner area, hands it to the painter and
 * then fills it, so the painter and the pixel methods work on the same memory. Coordinates are
 * relative to the target and are not range checked. The ink methods compare with the fill given to
 * the constructor, while the margin check scans the raw bytes.
 */
#include "Canvas.h"

#include <cstring>

namespace {
const uint8 kMarker = 0x5a;
}

// The buffer's size is worked out from the three members before it, so they must stay declared
// ahead of it in the class.
Canvas::Canvas(int32 width, int32 height, color_space space, uint32 fill)
    : fBytesPerPixel(space == B_CMAP8 ? 1 : 4), fOuterWidth(width + 2 * kMargin),
      fOuterHeight(height + 2 * kMargin), fFill(fill),
      fBuffer((size_t)fOuterWidth * fOuterHeight * fBytesPerPixel, kMarker)
{
	fTarget.width = width;
	fTarget.height = height;
	fTarget.space = space;
	fTarget.bytesPerRow = fOuterWidth * fBytesPerPixel;
	fTarget.bits =
	    fBuffer.data() + (size_t)kMargin * fTarget.bytesPerRow + (size_t)kMargin * fBytesPerPixel;
	fPainter.SetTarget(fTarget);
	Fill(fill);
}

uint8* Canvas::Address(int32 x, int32 y) const
{
	return (uint8*)fTarget.bits + (ptrdiff_t)y * fTarget.bytesPerRow +
	       (ptrdiff_t)x * fBytesPerPixel;
}

uint32 Canvas::At(int32 x, int32 y) const
{
	const uint8* p = Address(x, y);
	if (fBytesPerPixel == 1)
		return *p;
	return (uint32)p[3] << 24 | (uint32)p[2] << 16 | (uint32)p[1] << 8 | p[0];
}

void Canvas::Set(int32 x, int32 y, uint32 value)
{
	uint8* p = Address(x, y);
	if (fBytesPerPixel == 1) {
		*p = (uint8)value;
		return;
	}
	p[0] = (uint8)value;
	p[1] = (uint8)(value >> 8);
	p[2] = (uint8)(value >> 16);
	p[3] = (uint8)(value >> 24);
}

void Canvas::Fill(uint32 value)
{
	for (int32 y = 0; y < Height(); y++) {
		for (int32 x = 0; x < Width(); x++)
			Set(x, y, value);
	}
}

int32 Canvas::Count(uint32 value) const
{
	int32 count = 0;
	for (int32 y = 0; y < Height(); y++) {
		for (int32 x = 0; x < Width(); x++)
			count += At(x, y) == value;
	}
	return count;
}

// A pixel drawn in exactly the fill value counts as untouched, so a test needs a fill its drawing
// does not use.
int32 Canvas::Ink() const
{
	return Width() * Height() - Count(fFill);
}

BRect Canvas::InkFrame() const
{
	BRect frame;
	bool any = false;
	for (int32 y = 0; y < Height(); y++) {
		for (int32 x = 0; x < Width(); x++) {
			if (At(x, y) == fFill)
				continue;
			BRect pixel(x, y, x, y);
			// The first inked pixel replaces the frame instead of joining it, as the default BRect
			// is invalid.
			frame = any ? (frame | pixel) : pixel;
			any = true;
		}
	}
	return frame;
}

bool Canvas::MarginIntact() const
{
	for (int32 y = 0; y < fOuterHeight; y++) {
		for (int32 x = 0; x < fOuterWidth * fBytesPerPixel; x++) {
			// Here x counts bytes, not pixels, so the horizontal limits are multiplied by the
			// pixel size.
			bool inside = y >= kMargin && y < kMargin + Height() && x >= kMargin * fBytesPerPixel &&
			              x < (kMargin + Width()) * fBytesPerPixel;
			if (!inside && fBuffer[(size_t)y * fOuterWidth * fBytesPerPixel + x] != kMarker)
				return false;
		}
	}
	return true;
}
