// The renderer: draws shapes, patterns, bitmaps and text into a pixel buffer, clipped to the
// buffer and to a region. BView's drawing calls hand their state to it; bitmaps that accept views
// and window back buffers are its targets.
//
// Coordinates: pixel centres sit on integers and rectangles are inclusive, so FillRect(0, 0, 9, 9)
// fills 10 × 10 pixels and StrokeLine((0, 0), (9, 0)) sets 10 pixels. Fractional coordinates are
// rounded to the nearest integer (halves upwards, floor(v + 0.5)) before drawing; the origin of
// the state is added first. A pen wider than one pixel grows around the centre line: a pen of size
// w covers floor((w - 1) / 2) pixels on the left/top side of the line and the rest on the other.
//
// Patterns are 8 × 8 bits, one byte a row, the top bit the leftmost pixel; they repeat from the
// target's pixel (0, 0), whatever the origin. A set bit draws the high colour, a clear bit the low
// colour (B_OP_COPY); B_OP_OVER draws only the set bits, B_OP_ERASE draws the set bits in the low
// colour, B_OP_INVERT inverts the pixels of the set bits. B_OP_ALPHA blends each colour over the
// pixels by its own alpha (source over; the target's alpha composes the same way under both
// alpha functions); B_OP_ADD, B_OP_SUBTRACT and B_OP_BLEND work per channel, clamped; B_OP_MIN and
// B_OP_MAX keep the darker or the brighter of the two colours; B_OP_SELECT swaps pixels of the
// high colour and of the low colour.
//
// Into a B_CMAP8 target colours go to their nearest palette index; B_TRANSPARENT_COLOR (and any
// colour of alpha 0) goes to the transparent index B_TRANSPARENT_MAGIC_CMAP8.
#pragma once

#include <Font.h>
#include <GraphicsDefs.h>
#include <Rect.h>
#include <Region.h>

class BBitmap;

namespace BPrivate {

// The pixels drawn into: B_RGB32 or B_RGBA32 (bytes B, G, R, A) or B_CMAP8 (system palette).
struct RenderTarget {
	void* bits = nullptr;
	int32 width = 0;
	int32 height = 0;
	int32 bytesPerRow = 0;
	color_space space = B_RGB32;

	bool IsValid() const;
	BRect Bounds() const { return BRect(0, 0, width - 1, height - 1); }
	// The pixels of a bitmap; an invalid target when the bitmap's space cannot be drawn into.
	static RenderTarget ForBitmap(const BBitmap* bitmap);
};

// What a view hands over with each drawing call.
struct DrawState {
	BPoint origin = BPoint(0, 0);  // added to every coordinate of an operation
	const BRegion* clip = nullptr; // in target coordinates; null: the whole target
	rgb_color high = {0, 0, 0, 255};
	rgb_color low = {255, 255, 255, 255};
	float penSize = 1;
	drawing_mode mode = B_OP_COPY;
	source_alpha alphaSource = B_PIXEL_ALPHA;
	alpha_function alphaFunction = B_ALPHA_OVERLAY;
	BFont font; // a copy of be_plain_font unless set
};

class Painter {
public:
	Painter() = default;
	explicit Painter(const RenderTarget& target) : fTarget(target) {}

	void SetTarget(const RenderTarget& target) { fTarget = target; }
	const RenderTarget& Target() const { return fTarget; }

	void StrokeLine(const DrawState& state, BPoint start, BPoint end,
	                const pattern& pat = B_SOLID_HIGH);
	void StrokeRect(const DrawState& state, BRect rect, const pattern& pat = B_SOLID_HIGH);
	void FillRect(const DrawState& state, BRect rect, const pattern& pat = B_SOLID_HIGH);
	void FillRegion(const DrawState& state, const BRegion& region,
	                const pattern& pat = B_SOLID_HIGH);
	void InvertRect(const DrawState& state, BRect rect);
	void StrokeRoundRect(const DrawState& state, BRect rect, float xRadius, float yRadius,
	                     const pattern& pat = B_SOLID_HIGH);
	void FillRoundRect(const DrawState& state, BRect rect, float xRadius, float yRadius,
	                   const pattern& pat = B_SOLID_HIGH);
	// The ellipse inscribed in rect: FillEllipse(0, 0, 9, 9) stays inside those 10 × 10 pixels.
	void StrokeEllipse(const DrawState& state, BRect rect, const pattern& pat = B_SOLID_HIGH);
	void FillEllipse(const DrawState& state, BRect rect, const pattern& pat = B_SOLID_HIGH);
	// Angles in degrees, counter-clockwise from the 3 o'clock direction.
	void StrokeArc(const DrawState& state, BRect rect, float startAngle, float arcAngle,
	               const pattern& pat = B_SOLID_HIGH);
	void FillArc(const DrawState& state, BRect rect, float startAngle, float arcAngle,
	             const pattern& pat = B_SOLID_HIGH);
	void StrokePolygon(const DrawState& state, const BPoint* points, int32 count,
	                   bool closed = true, const pattern& pat = B_SOLID_HIGH);
	// Even-odd rule; pixels whose centres lie inside, plus the outline's own pixels.
	void FillPolygon(const DrawState& state, const BPoint* points, int32 count,
	                 const pattern& pat = B_SOLID_HIGH);
	void StrokeTriangle(const DrawState& state, BPoint p1, BPoint p2, BPoint p3,
	                    const pattern& pat = B_SOLID_HIGH);
	void FillTriangle(const DrawState& state, BPoint p1, BPoint p2, BPoint p3,
	                  const pattern& pat = B_SOLID_HIGH);

	// Draws the source rectangle of the bitmap scaled (nearest pixel) into the destination
	// rectangle, converting its colour space. B_OP_COPY copies every pixel; B_OP_OVER skips
	// transparent pixels (B_TRANSPARENT_MAGIC_* or alpha 0 in B_RGBA32); B_OP_ALPHA blends with
	// the pixel alpha (B_PIXEL_ALPHA) or the high colour's alpha (B_CONSTANT_ALPHA). Into a
	// B_CMAP8 target the colours are mapped through the system palette.
	void DrawBitmap(const DrawState& state, const BBitmap* bitmap, BRect source, BRect destination);
	// The same for raw pixels of any readable colour space.
	void DrawPixels(const DrawState& state, const void* bits, int32 width, int32 height,
	                int32 bytesPerRow, color_space space, BRect source, BRect destination);

	// Draws length bytes of UTF-8 text with its baseline starting at baseline, in the state's
	// font and high colour, anti-aliased against the pixels already there in every mode (not
	// against the low colour: text then looks the same on any background). B_OP_ERASE draws in
	// the low colour, B_OP_INVERT inverts the glyphs' inner pixels, and only B_OP_ALPHA applies
	// the colour's own alpha. Returns the advance, the distance the pen moves to the right.
	float DrawString(const DrawState& state, const char* text, int32 length, BPoint baseline,
	                 const escapement_delta* delta = nullptr);

	// Copies the source rectangle to the destination rectangle (its size is the source's) inside
	// the target, overlapping areas included; for scrolling. Pixels of the source outside the
	// target are not copied; the destination is clipped to the state's clip region.
	void CopyRect(const DrawState& state, BRect source, BRect destination);

private:
	RenderTarget fTarget;
};

} // namespace BPrivate
