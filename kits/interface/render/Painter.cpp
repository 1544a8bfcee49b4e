// Scan conversion of the shapes, scaled bitmap drawing, text and copying within the target.
#include "Painter.h"

#include "ColorConversion.h"
#include "FontFace.h"
#include "PixelWriter.h"
#include "SpanSet.h"

#include <Bitmap.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace BPrivate {

namespace {

// Coordinates are kept well inside int32 so that sums and doubled values cannot overflow.
const double kCoordinateLimit = 1 << 29;

int32 Round(double v)
{
	if (std::isnan(v))
		return 0;
	return (int32)std::floor(std::clamp(v, -kCoordinateLimit, kCoordinateLimit) + 0.5);
}

struct IPoint {
	int32 x;
	int32 y;
};

// Edges are inclusive: a single pixel has left == right, and the width is right - left + 1. An
// empty rectangle has right < left or bottom < top, as in {0, 0, -1, -1}.
struct IRect {
	int32 left;
	int32 top;
	int32 right;
	int32 bottom;

	bool IsValid() const { return left <= right && top <= bottom; }
};

// The origin is added before rounding, not after: 0.5 with an origin of 0.5 gives 1, while
// rounding the two separately would give 2.
IPoint ToTarget(const DrawState& state, BPoint p)
{
	return IPoint{Round((double)p.x + state.origin.x), Round((double)p.y + state.origin.y)};
}

// Each corner is rounded by itself, so a fractional rectangle's size in pixels depends on where it
// lies: 0.4 to 9.5 becomes 0 to 10, which is 11 columns.
IRect ToTarget(const DrawState& state, BRect r)
{
	IPoint lt = ToTarget(state, r.LeftTop());
	IPoint rb = ToTarget(state, r.RightBottom());
	return IRect{lt.x, lt.y, rb.x, rb.y};
}

// A pen of size 0 still draws one pixel. The upper bound keeps a coordinate plus the pen's width
// far from the end of int32.
int32 PenWidth(const DrawState& state)
{
	return std::clamp(Round(state.penSize), 1, 1 << 16);
}

// floor(a / b) for b > 0.
int64 FloorDiv(int64 a, int64 b)
{
	// C++ division truncates towards zero, so a negative quotient with a remainder is one too
	// high: -3 / 2 gives -1 and is corrected to -2.
	int64 q = a / b;
	return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Calls f(x, y) for each pixel of the line between two pixels that lies in visible: along the
// major axis one pixel per step, the other coordinate rounded. Drawn the same in both directions.
template <typename F>
void LinePixels(IPoint a, IPoint b, const clipping_rect& visible, F&& f)
{
	// Differences reach 2^30, so the doubled products below reach about 2^61 and need int64.
	int64 dx = (int64)b.x - a.x;
	int64 dy = (int64)b.y - a.y;
	if (std::llabs(dx) >= std::llabs(dy)) {
		// Swapping the ends makes the divisor positive, as FloorDiv requires, and lets both
		// directions round their halves the same way.
		if (dx < 0) {
			std::swap(a, b);
			dx = -dx;
			dy = -dy;
		}
		// The larger difference is 0, so both ends are the same pixel; the division below would be
		// by zero.
		if (dx == 0) {
			if (a.x >= visible.left && a.x <= visible.right && a.y >= visible.top &&
			    a.y <= visible.bottom)
				f(a.x, a.y);
			return;
		}
		// Clipping the loop doesn't shift the line, because y is computed afresh from a for each x
		// instead of being stepped along.
		int32 from = std::max(a.x, visible.left);
		int32 to = std::min(b.x, visible.right);
		for (int32 x = from; x <= to; x++) {
			// This is floor(offset + 1/2) in integers. From (0, 0) to (4, 2), x = 1 gives (4 + 4)
			// / 8 = 1 and x = 3 gives (12 + 4) / 8 = 2.
			int64 y = a.y + FloorDiv(2 * (x - (int64)a.x) * dy + dx, 2 * dx);
			if (y >= visible.top && y <= visible.bottom)
				f(x, (int32)y);
		}
	} else {
		// No test for a single point is needed here: dy is strictly the larger difference, so it
		// cannot be 0.
		if (dy < 0) {
			std::swap(a, b);
			dx = -dx;
			dy = -dy;
		}
		int32 from = std::max(a.y, visible.top);
		int32 to = std::min(b.y, visible.bottom);
		for (int32 y = from; y <= to; y++) {
			int64 x = a.x + FloorDiv(2 * (y - (int64)a.y) * dx + dy, 2 * dy);
			if (x >= visible.left && x <= visible.right)
				f((int32)x, y);
		}
	}
}

// Unrounded, because the corners of a slanted wide line fall between pixels.
struct FPoint {
	double x;
	double y;
};

// The pixels whose centres lie inside the polygon (even-odd rule; an edge's lower end is
// outside, so shared edges are not counted twice).
void PolygonInside(const std::vector<FPoint>& points, const clipping_rect& visible, SpanSet& spans)
{
	size_t count = points.size();
	if (count < 3)
		return;
	double top = points[0].y, bottom = points[0].y;
	for (const FPoint& p : points) {
		top = std::min(top, p.y);
		bottom = std::max(bottom, p.y);
	}
	// Limiting the rows to those of spans keeps the loop short even when the polygon reaches far
	// outside the visible area.
	int32 first = std::max((int32)std::ceil(std::max(top, -kCoordinateLimit)), spans.Top());
	int32 last = std::min((int32)std::floor(std::min(bottom, kCoordinateLimit)), spans.Bottom());
	std::vector<double> crossings;
	for (int32 y = first; y <= last; y++) {
		crossings.clear();
		for (size_t i = 0; i < count; i++) {
			const FPoint& a = points[i];
			const FPoint& b = points[(i + 1) % count];
			// The half-open test also leaves out horizontal edges, so b.y - a.y is never 0 in the
			// division. A vertex where the outline passes through a row counts once, one where it
			// turns back counts twice or not at all, which keeps the number of crossings even.
			if ((a.y <= y && y < b.y) || (b.y <= y && y < a.y))
				crossings.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
		}
		std::sort(crossings.begin(), crossings.end());
		// Sorted crossings pair up as entry and exit. A pair at 1.2 and 4.8 covers columns 2 to 4.
		for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
			// Cutting to one column beyond the visible ones keeps the conversion to int32 in range
			// without changing a visible pixel. A pair wholly outside ends up with from > to and
			// is dropped.
			double from = std::max(crossings[i], (double)visible.left - 1);
			double to = std::min(crossings[i + 1], (double)visible.right + 1);
			if (from <= to)
				spans.Add(y, (int32)std::ceil(from), (int32)std::floor(to));
		}
	}
}

// A segment drawn with a pen w pixels wide: a rectangle when it is horizontal or vertical (the
// pen grows floor((w - 1) / 2) pixels to the left or top), a rotated rectangle otherwise.
void WideSegment(IPoint a, IPoint b, int32 w, const clipping_rect& visible, SpanSet& spans)
{
	// With w = 4, lo is 1: a horizontal line at y = 10 covers rows 9 to 12.
	int32 lo = (w - 1) / 2;
	if (a.y == b.y) {
		for (int32 y = a.y - lo; y <= a.y - lo + w - 1; y++)
			spans.Add(y, std::min(a.x, b.x), std::max(a.x, b.x));
		return;
	}
	if (a.x == b.x) {
		// A vertical line can be up to 2^30 rows long, so its loop is cut to the rows of spans.
		// The horizontal case runs over w rows at most, and w is bounded by PenWidth.
		int32 from = std::max(std::min(a.y, b.y), spans.Top());
		int32 to = std::min(std::max(a.y, b.y), spans.Bottom());
		for (int32 y = from; y <= to; y++)
			spans.Add(y, a.x - lo, a.x - lo + w - 1);
		return;
	}
	// Both differences are non-zero here, so length is too. (nx, ny) is half the pen's width at
	// right angles to the line: from (0, 0) to (3, 4) with w = 5 the length is 5 and the offset is
	// (-2, 1.5).
	double dx = (double)b.x - a.x;
	double dy = (double)b.y - a.y;
	double length = std::sqrt(dx * dx + dy * dy);
	double nx = -dy / length * w / 2;
	double ny = dx / length * w / 2;
	std::vector<FPoint> quad{
	    {a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
	PolygonInside(quad, visible, spans);
}

// The pixels of row y inside a rectangle with rounded corners (radii 0: square corners). The
// corners are quarter ellipses reaching the outer pixels' edges, so the shape fills the
// rectangle's pixels exactly on its straight parts.
bool RoundedRow(const IRect& box, double xRadius, double yRadius, int32 y, int32* x0, int32* x1)
{
	// False means that the row has no pixels, and then *x0 and *x1 must not be used.
	if (!box.IsValid() || y < box.top || y > box.bottom)
		return false;
	*x0 = box.left;
	*x1 = box.right;
	if (xRadius <= 0 || yRadius <= 0)
		return true;
	// The corner ellipses are centred on these rows. Rows between them belong to the straight
	// sides, keep dy at 0 and take the full width.
	double centreTop = box.top + yRadius;
	double centreBottom = box.bottom - yRadius;
	double dy = 0;
	if (y < centreTop)
		dy = centreTop - y;
	else if (y > centreBottom)
		dy = y - centreBottom;
	if (dy <= 0)
		return true;
	// Radii run between pixel centres; the added half reaches the pixel's outer edge. For a box 0
	// to 9 with both radii 4.5, row 0 has dy = 4.5 and ratio 0.9, half is about 2.18, and the row
	// covers columns 3 to 6.
	double ratio = dy / (yRadius + 0.5);
	if (ratio >= 1)
		return false;
	// The 1e-9 keeps a rounding error from dropping a pixel whose centre lies exactly on the
	// curve; max and min keep the result within the box.
	double half = (xRadius + 0.5) * std::sqrt(1 - ratio * ratio);
	*x0 = std::max(box.left, (int32)std::ceil(box.left + xRadius - half - 1e-9));
	*x1 = std::min(box.right, (int32)std::floor(box.right - xRadius + half + 1e-9));
	return *x0 <= *x1;
}

// Radii are measured from pixel centre to pixel centre, so an ellipse 10 pixels wide has a radius
// of 4.5, not 5.
struct RoundShape {
	IRect box;
	double xRadius;
	double yRadius;
};

RoundShape Ellipse(const IRect& box)
{
	return RoundShape{box, (box.right - box.left) / 2.0, (box.bottom - box.top) / 2.0};
}

// A radius larger than half the box is cut to that half: 20 in a box 0 to 9 becomes 4.5, the same
// as Ellipse gives.
RoundShape RoundRect(const IRect& box, double xRadius, double yRadius)
{
	xRadius = std::clamp(xRadius, 0.0, (box.right - box.left) / 2.0);
	yRadius = std::clamp(yRadius, 0.0, (box.bottom - box.top) / 2.0);
	return RoundShape{box, xRadius, yRadius};
}

// Calls f(y, x0, x1) for the runs of a filled round shape (w == 0) or of its outline drawn
// with a pen w wide centred on its edge: the shape grown by floor((w - 1) / 2) minus the grown
// shape shrunk by w. With a pen of 1 that is the shape's own outer pixels.
template <typename F>
void RoundRuns(const RoundShape& shape, int32 w, bool ellipse, const clipping_rect& visible, F&& f)
{
	// With w == 0 these values stay: the inner box is invalid, so each row of the shape comes out
	// as one whole run.
	RoundShape outer = shape;
	RoundShape inner{{0, 0, -1, -1}, 0, 0};
	if (w > 0) {
		// For a box 0 to 9 and w = 3, lo is 1, grown is -1 to 10 and shrunk is 2 to 7, which
		// leaves a ring three pixels thick on each side.
		int32 lo = (w - 1) / 2;
		IRect grown{shape.box.left - lo, shape.box.top - lo, shape.box.right + (w - 1 - lo),
		            shape.box.bottom + (w - 1 - lo)};
		IRect shrunk{grown.left + w, grown.top + w, grown.right - w, grown.bottom - w};
		if (ellipse) {
			outer = Ellipse(grown);
			inner = Ellipse(shrunk);
		} else {
			// The radii follow the box: outer ones grow by half the pen, inner ones are w smaller
			// and stop at 0, where the inner corners become square. A radius of 2 with w = 3 gives
			// 3 outside and 0 inside.
			outer = RoundRect(grown, shape.xRadius + (w - 1) / 2.0, shape.yRadius + (w - 1) / 2.0);
			inner = RoundRect(shrunk, std::max(0.0, outer.xRadius - w),
			                  std::max(0.0, outer.yRadius - w));
		}
	}
	// Only rows are clipped here. Runs may extend past the visible columns, so f has to cope with
	// that.
	int32 first = std::max(outer.box.top, visible.top);
	int32 last = std::min(outer.box.bottom, visible.bottom);
	for (int32 y = first; y <= last; y++) {
		int32 a0, a1, b0, b1;
		if (!RoundedRow(outer.box, outer.xRadius, outer.yRadius, y, &a0, &a1))
			continue;
		// b0 and b1 are set only when RoundedRow returns true. Rows that miss the inner shape,
		// such as the top of the ring, are passed whole. The runs of a row never overlap, so a
		// mode like B_OP_INVERT touches a pixel once.
		if (inner.box.IsValid() &&
		    RoundedRow(inner.box, inner.xRadius, inner.yRadius, y, &b0, &b1)) {
			if (a0 < b0)
				f(y, a0, b0 - 1);
			if (b1 < a1)
				f(y, b1 + 1, a1);
		} else {
			f(y, a0, a1);
		}
	}
}

// Whether the pixel lies in the arc of an ellipse centred at (cx, cy): angles in degrees,
// counter-clockwise from 3 o'clock (y grows downwards on the screen).
bool InArc(double cx, double cy, int32 x, int32 y, double start, double span)
{
	if (span >= 360)
		return true;
	// The centre has no angle of its own (atan2(0, 0) gives 0), so it is counted in whatever the
	// start angle is.
	if (x == cx && y == cy)
		return true;
	// cy - y turns the downward axis round, so a pixel straight above the centre is at 90 degrees.
	double angle = std::atan2(cy - y, x - cx) * 180 / M_PI;
	// The distance from start is brought into 0 to 360, so arcs across 0 degrees work: start 350,
	// span 20 and angle 5 give -345, then 15, which is inside.
	double d = std::fmod(angle - start, 360.0);
	if (d < 0)
		d += 360;
	return d <= span + 1e-9;
}

// An arc of the ellipse inscribed in rect: its outline with a pen of width w, or filled when w
// is 0.
void DrawArc(const RenderTarget& target, const DrawState& state, BRect rect, float startAngle,
             float arcAngle, const pattern& pat, int32 w)
{
	PixelWriter writer(target, state, pat);
	IRect r = ToTarget(state, rect);
	if (writer.IsEmpty() || !r.IsValid())
		return;
	// A negative arc runs clockwise; it is turned into the same arc counted the other way: start
	// 90 with -90 becomes start 0 with span 90.
	double start = arcAngle < 0 ? startAngle + arcAngle : startAngle;
	double span = std::fabs(arcAngle);
	double cx = (r.left + r.right) / 2.0;
	double cy = (r.top + r.bottom) / 2.0;
	// The full ellipse's runs are produced first and then filtered by angle, pixel by pixel. A
	// full turn skips the filter and writes whole runs.
	RoundRuns(Ellipse(r), w, true, writer.Visible(), [&](int32 y, int32 x0, int32 x1) {
		if (span >= 360) {
			writer.Span(y, x0, x1);
			return;
		}
		// RoundRuns leaves columns unclipped, so they are cut here before the costly angle test.
		for (int32 x = std::max(x0, writer.Visible().left);
		     x <= std::min(x1, writer.Visible().right); x++) {
			if (InArc(cx, cy, x, y, start, span))
				writer.Span(y, x, x);
		}
	});
}

} // namespace

bool RenderTarget::IsValid() const
{
	// Rows may be padded but not shorter than their pixels: 10 pixels of B_RGB32 need at least 40
	// bytes. The product is taken in int64 so that a huge width cannot overflow.
	if (bits == nullptr || width <= 0 || height <= 0)
		return false;
	int32 bytesPerPixel = 0;
	if (space == B_RGB32 || space == B_RGBA32)
		bytesPerPixel = 4;
	else if (space == B_CMAP8)
		bytesPerPixel = 1;
	return bytesPerPixel != 0 && (int64)bytesPerRow >= (int64)width * bytesPerPixel;
}

// The target borrows the bitmap's memory and must not be used after the bitmap is gone. Its pixel
// (0, 0) is the bitmap's left top, whatever the bounds start at.
RenderTarget RenderTarget::ForBitmap(const BBitmap* bitmap)
{
	RenderTarget target;
	if (bitmap == nullptr || bitmap->InitCheck() != B_OK)
		return target;
	BRect bounds = bitmap->Bounds();
	target.bits = bitmap->Bits();
	// Bounds are inclusive: 0 to 9 has Width() 9 and holds 10 pixels.
	target.width = (int32)std::floor(bounds.Width() + 0.5) + 1;
	target.height = (int32)std::floor(bounds.Height() + 0.5) + 1;
	target.bytesPerRow = bitmap->BytesPerRow();
	target.space = bitmap->ColorSpace();
	if (!target.IsValid())
		return RenderTarget();
	return target;
}

void Painter::StrokeLine(const DrawState& state, BPoint start, BPoint end, const pattern& pat)
{
	PixelWriter writer(fTarget, state, pat);
	if (writer.IsEmpty())
		return;
	IPoint a = ToTarget(state, start);
	IPoint b = ToTarget(state, end);
	int32 w = PenWidth(state);
	const clipping_rect& visible = writer.Visible();
	// LinePixels visits each pixel once, so a thin line can go straight to the writer without
	// collecting spans.
	if (w == 1) {
		LinePixels(a, b, visible, [&](int32 x, int32 y) { writer.Span(y, x, x); });
		return;
	}
	SpanSet spans(visible.top, visible.bottom);
	WideSegment(a, b, w, visible, spans);
	spans.Draw(writer);
}

void Painter::StrokeRect(const DrawState& state, BRect rect, const pattern& pat)
{
	PixelWriter writer(fTarget, state, pat);
	IRect r = ToTarget(state, rect);
	if (writer.IsEmpty() || !r.IsValid())
		return;
	int32 w = PenWidth(state);
	int32 lo = (w - 1) / 2;
	// The same growth as in RoundRuns. A rectangle 0 to 9 with a pen of 2 has outer 0 to 10 and
	// inner 2 to 8, so the left side covers columns 0 and 1 and the right side 9 and 10.
	IRect outer{r.left - lo, r.top - lo, r.right + (w - 1 - lo), r.bottom + (w - 1 - lo)};
	IRect inner{outer.left + w, outer.top + w, outer.right - w, outer.bottom - w};
	const clipping_rect& visible = writer.Visible();
	int32 first = std::max(outer.top, visible.top);
	int32 last = std::min(outer.bottom, visible.bottom);
	for (int32 y = first; y <= last; y++) {
		// The side pieces exclude the inner area and the corners belong to one row span each, so
		// no pixel is written twice. When the pen leaves no inner area, each row is solid.
		if (inner.IsValid() && y >= inner.top && y <= inner.bottom) {
			writer.Span(y, outer.left, inner.left - 1);
			writer.Span(y, inner.right + 1, outer.right);
		} else {
			writer.Span(y, outer.left, outer.right);
		}
	}
}

void Painter::FillRect(const DrawState& state, BRect rect, const pattern& pat)
{
	PixelWriter writer(fTarget, state, pat);
	IRect r = ToTarget(state, rect);
	if (writer.IsEmpty() || !r.IsValid())
		return;
	const clipping_rect& visible = writer.Visible();
	int32 first = std::max(r.top, visible.top);
	int32 last = std::min(r.bottom, visible.bottom);
	for (int32 y = first; y <= last; y++)
		writer.Span(y, r.left, r.right);
}

// The origin is added to the region's rectangles too, unlike the clip region, which is already in
// target coordinates.
void Painter::FillRegion(const DrawState& state, const BRegion& region, const pattern& pat)
{
	// The rectangles are disjoint, so each pixel is drawn once.
	for (int32 i = 0; i < region.CountRects(); i++)
		FillRect(state, region.RectAt(i), pat);
}

// Works on a copy, so the caller's mode stays as it was. The solid pattern has its bits set
// throughout, so no pixel of the rectangle is left out.
void Painter::InvertRect(const DrawState& state, BRect rect)
{
	DrawState inverting = state;
	inverting.mode = B_OP_INVERT;
	FillRect(inverting, rect, B_SOLID_HIGH);
}

void Painter::StrokeRoundRect(const DrawState& state, BRect rect, float xRadius, float yRadius,
                              const pattern& pat)
{
	PixelWriter writer(fTarget, state, pat);
	IRect r = ToTarget(state, rect);
	if (writer.IsEmpty() || !r.IsValid())
		return;
	RoundShape shape = RoundRect(r, xRadius, yRadius);
	RoundRuns(shape, PenWidth(state), false, writer.Visible(),
	          [&](int32 y, int32 x0, int32 x1) { writer.Span(y, x0, x1); });
}

void Painter::FillRoundRect(const DrawState& state, BRect rect, float xRadius, float yRadius,
                            const pattern& pat)
{
	PixelWriter writer(fTarget, state, pat);
	IRect r = ToTarget(state, rect);
	if (writer.IsEmpty() || !r.IsValid())
		return;
	RoundRuns(RoundRect(r, xRadius, yRadius), 0, false, writer.Visible(),
	          [&](int32 y, int32 x0, int32 x1) { writer.Span(y, x0, x1); });
}

void Painter::StrokeEllipse(const DrawState& state, BRect rect, const pattern& pat)
{
	StrokeArc(state, rect, 0, 360, pat);
}

void Painter::FillEllipse(const DrawState& state, BRect rect, const pattern& pat)
{
	FillArc(state, rect, 0, 360, pat);
}

void Painter::StrokeArc(const DrawState& state, BRect rect, float startAngle, float arcAngle,
                        const pattern& pat)
{
	DrawArc(fTarget, state, rect, startAngle, arcAngle, pat, PenWidth(state));
}

void Painter::FillArc(const DrawState& state, BRect rect, float startAngle, float arcAngle,
                      const pattern& pat)
{
	// Pen width 0 selects filling. Since the filter goes by the angle around the centre, a partial
	// arc comes out as a pie slice.
	DrawArc(fTarget, state, rect, startAngle, arcAngle, pat, 0);
}

void Painter::StrokePolygon(const DrawState& state, const BPoint* points, int32 count, bool closed,
                            const pattern& pat)
{
	PixelWriter writer(fTarget, state, pat);
	if (writer.IsEmpty() || points == nullptr || count <= 0)
		return;
	const clipping_rect& visible = writer.Visible();
	// The edges are collected and drawn together at the end, because neighbours share their corner
	// pixel and writing it twice would undo B_OP_INVERT.
	SpanSet spans(visible.top, visible.bottom);
	int32 w = PenWidth(state);
	// Four closed points have 4 edges, four open ones 3. Two points have one edge even when
	// closed, as a second would retrace it. A single point becomes an edge to itself, a dot.
	int32 edges = closed && count > 2 ? count : count - 1;
	if (count == 1)
		edges = 1;
	for (int32 i = 0; i < edges; i++) {
		IPoint a = ToTarget(state, points[i]);
		IPoint b = ToTarget(state, points[(i + 1) % count]);
		if (w == 1)
			LinePixels(a, b, visible, [&](int32 x, int32 y) { spans.Add(y, x, x); });
		else
			WideSegment(a, b, w, visible, spans);
	}
	spans.Draw(writer);
}

void Painter::FillPolygon(const DrawState& state, const BPoint* points, int32 count,
                          const pattern& pat)
{
	PixelWriter writer(fTarget, state, pat);
	if (writer.IsEmpty() || points == nullptr || count <= 0)
		return;
	const clipping_rect& visible = writer.Visible();
	SpanSet spans(visible.top, visible.bottom);
	std::vector<FPoint> corners;
	corners.reserve(count);
	for (int32 i = 0; i < count; i++) {
		// Corners are rounded before filling so that the inside and the outline below use the same
		// ones.
		IPoint p = ToTarget(state, points[i]);
		corners.push_back(FPoint{(double)p.x, (double)p.y});
	}
	PolygonInside(corners, visible, spans);
	// PolygonInside leaves out the bottom row and gives nothing for fewer than three points. The
	// outline adds these pixels, so two points still draw a line and one a dot.
	for (int32 i = 0; i < count; i++) {
		IPoint a = ToTarget(state, points[i]);
		IPoint b = ToTarget(state, points[(i + 1) % count]);
		LinePixels(a, b, visible, [&](int32 x, int32 y) { spans.Add(y, x, x); });
	}
	spans.Draw(writer);
}

void Painter::StrokeTriangle(const DrawState& state, BPoint p1, BPoint p2, BPoint p3,
                             const pattern& pat)
{
	BPoint points[3] = {p1, p2, p3};
	StrokePolygon(state, points, 3, true, pat);
}

void Painter::FillTriangle(const DrawState& state, BPoint p1, BPoint p2, BPoint p3,
                           const pattern& pat)
{
	BPoint points[3] = {p1, p2, p3};
	FillPolygon(state, points, 3, pat);
}

void Painter::DrawBitmap(const DrawState& state, const BBitmap* bitmap, BRect source,
                         BRect destination)
{
	if (bitmap == nullptr || bitmap->InitCheck() != B_OK)
		return;
	BRect bounds = bitmap->Bounds();
	int32 width = (int32)std::floor(bounds.Width() + 0.5) + 1;
	int32 height = (int32)std::floor(bounds.Height() + 0.5) + 1;
	// The source rectangle is in the bitmap's own coordinates.
	source.OffsetBy(-bounds.left, -bounds.top);
	DrawPixels(state, bitmap->Bits(), width, height, bitmap->BytesPerRow(), bitmap->ColorSpace(),
	           source, destination);
}

void Painter::DrawPixels(const DrawState& state, const void* bits, int32 width, int32 height,
                         int32 bytesPerRow, color_space space, BRect source, BRect destination)
{
	// Compared in bits, since a pixel may take less than a byte: 10 pixels of one bit each fit in
	// 2 bytes.
	if (bits == nullptr || width <= 0 || height <= 0 || !can_read_space(space) ||
	    (int64)bytesPerRow * 8 < (int64)width * get_bits_per_pixel(space))
		return;
	PixelWriter writer(fTarget, state, B_SOLID_HIGH);
	IRect d = ToTarget(state, destination);
	// The origin moves the destination only; source is already in pixel positions of the buffer.
	IRect s{Round(source.left), Round(source.top), Round(source.right), Round(source.bottom)};
	if (writer.IsEmpty() || !d.IsValid() || !s.IsValid())
		return;
	// Pixels asked for outside the source repeat its edge rather than read beyond it.
	const clipping_rect& visible = writer.Visible();
	int32 firstColumn = std::max(d.left, visible.left);
	int32 lastColumn = std::min(d.right, visible.right);
	int32 firstRow = std::max(d.top, visible.top);
	int32 lastRow = std::min(d.bottom, visible.bottom);
	if (firstColumn > lastColumn || firstRow > lastRow)
		return;
	int64 sourceWidth = (int64)s.right - s.left + 1;
	int64 sourceHeight = (int64)s.bottom - s.top + 1;
	int64 destinationWidth = (int64)d.right - d.left + 1;
	int64 destinationHeight = (int64)d.bottom - d.top + 1;
	// The source column for each visible x is the same in each row, so it is worked out once.
	std::vector<int32> columns(lastColumn - firstColumn + 1);
	for (int32 x = firstColumn; x <= lastColumn; x++) {
		// Samples at the centre of the destination pixel. Two source columns drawn four wide give
		// 0, 0, 1, 1; four drawn two wide give 1 and 3. Measuring from d.left rather than
		// firstColumn keeps the scaling unchanged when part is clipped.
		int64 sx = s.left + (2 * ((int64)x - d.left) + 1) * sourceWidth / (2 * destinationWidth);
		columns[x - firstColumn] = (int32)std::clamp<int64>(sx, 0, width - 1);
	}
	// Both sides use palette indices, so in these modes the bytes can go across without a detour
	// through colours.
	bool indexed = space == B_CMAP8 && fTarget.space == B_CMAP8 &&
	               (state.mode == B_OP_COPY || state.mode == B_OP_OVER);
	// One buffer, wide enough for the longest run at four bytes a pixel, serves each run in turn.
	std::vector<uint8> run((size_t)(lastColumn - firstColumn + 1) * 4);
	const uint8* pixels = (const uint8*)bits;
	for (int32 y = firstRow; y <= lastRow; y++) {
		int64 sy = s.top + (2 * ((int64)y - d.top) + 1) * sourceHeight / (2 * destinationHeight);
		const uint8* row = pixels + std::clamp<int64>(sy, 0, height - 1) * bytesPerRow;
		writer.ForEachVisible(y, firstColumn, lastColumn, [&](int32 a, int32 b) {
			int32 count = b - a + 1;
			// a is a target column, while the table starts at firstColumn.
			const int32* sx = columns.data() + (a - firstColumn);
			if (indexed) {
				for (int32 i = 0; i < count; i++)
					run[i] = row[sx[i]];
				writer.IndexRun(y, a, run.data(), count);
				return;
			}
			uint8* out = run.data();
			if (space == B_RGBA32) {
				for (int32 i = 0; i < count; i++)
					memcpy(out + i * 4, row + sx[i] * 4, 4);
			} else {
				for (int32 i = 0; i < count; i++)
					pixel_to_rgba32(row, space, sx[i], out + i * 4);
			}
			writer.SourceRun(y, a, out, count);
		});
	}
}

float Painter::DrawString(const DrawState& state, const char* text, int32 length, BPoint baseline,
                          const escapement_delta* delta)
{
	if (text == nullptr || length <= 0)
		return 0;
	// A NUL byte ends the text early even when length reaches further.
	length = (int32)strnlen(text, length);
	std::shared_ptr<FontFace> face = state.font.RenderFace();
	float size = state.font.Size();
	// Written as a negation so that a NaN size is turned away as well.
	if (face == nullptr || !(size > 0))
		return 0;
	PixelWriter writer(fTarget, state, B_SOLID_HIGH);
	double start = (double)baseline.x + state.origin.x;
	int32 baselineY = Round((double)baseline.y + state.origin.y);
	// The pen keeps its fraction and only the glyph's position is rounded, so errors don't add up:
	// advances of 6.4 put glyphs at 0, 6 and 13, not at 0, 6 and 12.
	double pen = start;
	int32 offset = 0;
	while (offset < length) {
		uint32 c = next_utf8(text, length, &offset);
		std::shared_ptr<const Glyph> glyph = face->GlyphFor(c, size);
		// A character without a glyph moves the pen by nothing, not even by delta.
		if (glyph == nullptr)
			continue;
		// Only the drawing is skipped when nothing is visible; the pen still moves, so the
		// returned advance doesn't depend on clipping.
		if (!writer.IsEmpty() && !glyph->coverage.empty()) {
			int32 x = Round(pen) + glyph->left;
			int32 top = baselineY - glyph->top;
			for (int32 row = 0; row < glyph->rows; row++) {
				writer.CoverageSpan(top + row, x,
				                    glyph->coverage.data() + (size_t)row * glyph->width,
				                    glyph->width);
			}
		}
		pen += glyph->advance;
		if (delta != nullptr)
			pen += c == ' ' ? delta->space : delta->nonspace;
	}
	// The lines need the pen's final position, so they come after the glyphs. They run unbroken
	// under spaces and delta gaps.
	uint16 faces = state.font.Face();
	if (!writer.IsEmpty() && (faces & (B_UNDERSCORE_FACE | B_STRIKEOUT_FACE)) != 0) {
		float position, thickness;
		face->GetUnderline(size, &position, &thickness);
		int32 lines = std::max(1, Round(thickness));
		int32 x0 = Round(start);
		// The pen stands just past the text: from 10 to 30 the line covers columns 10 to 29.
		int32 x1 = Round(pen) - 1;
		if (faces & B_UNDERSCORE_FACE) {
			int32 y = baselineY + std::max(1, Round(position));
			for (int32 i = 0; i < lines; i++)
				writer.Span(y + i, x0, x1);
		}
		if (faces & B_STRIKEOUT_FACE) {
			font_height height;
			face->GetHeight(size, &height);
			// Three tenths of the ascent above the baseline: an ascent of 20 puts the line's first
			// row 6 pixels up.
			int32 y = baselineY - Round(height.ascent * 0.3);
			for (int32 i = 0; i < lines; i++)
				writer.Span(y + i, x0, x1);
		}
	}
	return (float)(pen - start);
}

void Painter::CopyRect(const DrawState& state, BRect source, BRect destination)
{
	PixelWriter writer(fTarget, state, B_SOLID_HIGH);
	IRect s = ToTarget(state, source);
	// Only the destination's left top matters; its right and bottom are ignored.
	IPoint d = ToTarget(state, destination.LeftTop());
	if (writer.IsEmpty() || !s.IsValid())
		return;
	int64 dx = (int64)d.x - s.left;
	int64 dy = (int64)d.y - s.top;
	// Only source pixels that exist and land on visible ones.
	const clipping_rect& visible = writer.Visible();
	// The limits are in source coordinates, so the visible area is moved back by the offset.
	// Scrolling up by 10 (dy = -10) with visible.top 0 starts at source row 10 at the earliest.
	int64 left = std::max<int64>({s.left, 0, visible.left - dx});
	int64 top = std::max<int64>({s.top, 0, visible.top - dy});
	int64 right = std::min<int64>({s.right, fTarget.width - 1, visible.right - dx});
	int64 bottom = std::min<int64>({s.bottom, fTarget.height - 1, visible.bottom - dy});
	if (left > right || top > bottom)
		return;
	int32 bytesPerPixel = fTarget.space == B_CMAP8 ? 1 : 4;
	size_t rowBytes = (size_t)(right - left + 1) * bytesPerPixel;
	// Through a copy, so overlapping areas and clip rectangles in any order come out right.
	std::vector<uint8> copy(rowBytes * (size_t)(bottom - top + 1));
	// The whole source is read before the first pixel is written; merging the two loops would read
	// rows already overwritten when the areas overlap.
	for (int64 y = top; y <= bottom; y++)
		memcpy(copy.data() + (y - top) * rowBytes, writer.PixelAddress((int32)left, (int32)y),
		       rowBytes);
	for (int64 y = top; y <= bottom; y++) {
		int32 targetY = (int32)(y + dy);
		writer.ForEachVisible(
		    targetY, (int32)(left + dx), (int32)(right + dx), [&](int32 a, int32 b) {
			    // a - dx is the source column, and subtracting left gives its place in the copied
			    // row: left 5, dx 3 and a 10 start 2 pixels in.
			    const uint8* from =
			        copy.data() + (y - top) * rowBytes + (a - dx - left) * bytesPerPixel;
			    // Pixels are moved as raw bytes, so the state's drawing mode and colours have no
			    // effect here.
			    memcpy(writer.PixelAddress(a, targetY), from, (size_t)(b - a + 1) * bytesPerPixel);
		    });
	}
}

} // namespace BPrivate
