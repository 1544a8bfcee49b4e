// BView's drawing state and drawing calls: each call hands the view's state and clipping to the
// renderer and marks what it touched for the display.
#include <View.h>

#include "ViewPrivate.h"
#include "WindowPrivate.h"

#include <Bitmap.h>
#include <Polygon.h>
#include <Region.h>
#include <Window.h>

#include <cmath>
#include <cstring>

using namespace BPrivate;

// The window wins when both are given. With neither, a default RenderTarget comes back, and
// Clipping asks IsValid before it lets anything be drawn there.
static RenderTarget TargetFor(BWindow* window, BBitmap* bitmap)
{
	if (window != nullptr)
		return window->State()->Target();
	if (bitmap != nullptr)
		return RenderTarget::ForBitmap(bitmap);
	return RenderTarget();
}

// Returns the part of the target this view may draw on, in target coordinates: its frame cut to
// the buffer, to each ancestor, to the running update and to the user's region, less its visible
// children. The reference points into fState, so the next recomputation changes what it shows.
const BRegion& BView::Clipping()
{
	ViewDrawState& s = *fState;
	WindowState* window = fWindow != nullptr ? fWindow->State() : nullptr;
	// The cached region holds while the view tree, the update and the user's region are the ones
	// it was computed for. A view without a window has no such serials, so its clipping is
	// computed anew on each call.
	if (window != nullptr && s.clippingValid && s.clippingTree == window->treeGeneration &&
	    s.clippingUpdate == window->updateSerial && s.clippingUser == s.clipSerial)
		return s.clipping;

	RenderTarget target = TargetFor(fWindow, fBitmap);
	BRect visible = FrameInTarget() & target.Bounds();
	for (BView* parent = fParent; parent != nullptr; parent = parent->fParent)
		visible = visible & parent->FrameInTarget();
	if (!visible.IsValid() || IsHiddenInTree() || !target.IsValid()) {
		s.clipping.MakeEmpty();
	} else {
		s.clipping.Set(visible);
		// Children paint their own area, so the parent stays off it unless B_DRAW_ON_CHILDREN is
		// set. A hidden child takes nothing away.
		if ((fFlags & B_DRAW_ON_CHILDREN) == 0) {
			for (BView* child : fChildren) {
				if (child->fHideLevel == 0)
					s.clipping.Exclude(child->FrameInTarget());
			}
		}
		// During DrawUpdate nothing outside the update area may change, even when a view draws
		// more than it was asked to.
		if (window != nullptr && window->inUpdate)
			s.clipping.IntersectWith(&window->drawingUpdate);
		// The user's region is kept in view coordinates. A copy is shifted, so that s.clip stays
		// right when the view moves; at offset (10, 20) a region at (0, 0) lands at (10, 20).
		if (s.clip != nullptr) {
			BRegion user(*s.clip);
			BPoint offset = TargetOffset();
			user.OffsetBy((int32)offset.x, (int32)offset.y);
			s.clipping.IntersectWith(&user);
		}
	}
	if (window != nullptr) {
		s.clippingValid = true;
		s.clippingTree = window->treeGeneration;
		s.clippingUpdate = window->updateSerial;
		s.clippingUser = s.clipSerial;
	}
	return s.clipping;
}

// Gate for each DRAW_CALL: false means nothing can show and the renderer is left alone. On true,
// draw.origin and draw.clip are fresh for this call. With the view at (10, 20) in the target and
// SetOrigin(5, 5), the point (0, 0) is drawn at (15, 25).
bool BView::PrepareDrawing(DrawState* state)
{
	(void)state;
	if (fWindow == nullptr && fBitmap == nullptr)
		return false;
	const BRegion& clip = Clipping();
	if (clip.IsEmpty())
		return false;
	fState->draw.origin = TargetOffset() + fState->origin;
	fState->draw.clip = &clip;
	return true;
}

// targetRect is in target coordinates. An invalid one stands for an unknown extent and marks the
// frame of the whole clipping. A view drawing into a bitmap has no display to tell.
void BView::Drawn(BRect targetRect)
{
	if (fWindow == nullptr)
		return;
	BRect touched =
	    targetRect.IsValid() ? targetRect & fState->clipping.Frame() : fState->clipping.Frame();
	fWindow->State()->MarkDirty(touched);
}

// Runs one renderer call with the view's state; bounds (view coordinates, or invalid for the
// whole clipping) tells the display what changed.
#define DRAW_CALL(bounds, call)                                                                    \
	do {                                                                                           \
		if (!PrepareDrawing(nullptr))                                                              \
			break;                                                                                 \
		Painter painter(TargetFor(fWindow, fBitmap));                                              \
		DrawState& state = fState->draw;                                                           \
		call;                                                                                      \
		BRect changed = (bounds);                                                                  \
		if (changed.IsValid()) {                                                                   \
			float grow = std::ceil(state.penSize / 2) + 1;                                         \
			changed.InsetBy(-grow, -grow);                                                         \
			changed.OffsetBy(state.origin);                                                        \
		}                                                                                          \
		Drawn(changed);                                                                            \
	} while (false)

// Without points the result is an invalid rectangle, which DRAW_CALL reads as the whole clipping.
// Points (5, 1) and (2, 8) give (2, 1, 5, 8).
static BRect PointsBounds(const BPoint* points, int32 count)
{
	if (points == nullptr || count <= 0)
		return BRect(0, 0, -1, -1);
	BRect bounds(points[0], points[0]);
	for (int32 i = 1; i < count; i++)
		bounds = bounds | BRect(points[i], points[i]);
	return bounds;
}

static BRect EllipseRect(BPoint center, float xRadius, float yRadius)
{
	return BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius);
}

// #pragma mark - state

void BView::SetViewColor(rgb_color color)
{
	// The view color is what FillViewColor paints behind the view, so a change shows only after a
	// repaint; setting the same color again costs none.
	if (fViewColor == color)
		return;
	fViewColor = color;
	Invalidate();
}

void BView::SetHighColor(rgb_color color)
{
	fState->draw.high = color;
}

rgb_color BView::HighColor() const
{
	return fState->draw.high;
}

void BView::SetLowColor(rgb_color color)
{
	fState->draw.low = color;
}

rgb_color BView::LowColor() const
{
	return fState->draw.low;
}

void BView::SetViewUIColor(color_which which, float tint)
{
	SetViewColor(tint_color(ui_color(which), tint));
}

void BView::SetHighUIColor(color_which which, float tint)
{
	SetHighColor(tint_color(ui_color(which), tint));
}

void BView::SetLowUIColor(color_which which, float tint)
{
	SetLowColor(tint_color(ui_color(which), tint));
}

void BView::SetDrawingMode(drawing_mode mode)
{
	fState->draw.mode = mode;
}

drawing_mode BView::DrawingMode() const
{
	return fState->draw.mode;
}

void BView::SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc)
{
	fState->draw.alphaSource = srcAlpha;
	fState->draw.alphaFunction = alphaFunc;
}

void BView::GetBlendingMode(source_alpha* srcAlpha, alpha_function* alphaFunc) const
{
	if (srcAlpha != nullptr)
		*srcAlpha = fState->draw.alphaSource;
	if (alphaFunc != nullptr)
		*alphaFunc = fState->draw.alphaFunction;
}

void BView::SetPenSize(float size)
{
	// Negative sizes become 0. DRAW_CALL widens its marked area by the pen size: 1 gives ceil(0.5)
	// + 1 = 2 pixels on each side, 0 still gives 1.
	fState->draw.penSize = size < 0 ? 0 : size;
}

float BView::PenSize() const
{
	return fState->draw.penSize;
}

void BView::MovePenTo(BPoint where)
{
	fState->pen = where;
}

void BView::MovePenBy(float x, float y)
{
	fState->pen += BPoint(x, y);
}

BPoint BView::PenLocation() const
{
	return fState->pen;
}

void BView::SetOrigin(BPoint where)
{
	fState->origin = where;
}

BPoint BView::Origin() const
{
	return fState->origin;
}

void BView::PushState()
{
	ViewDrawState::Saved saved;
	saved.draw = fState->draw;
	saved.origin = fState->origin;
	saved.pen = fState->pen;
	// The clip is copied, not moved, since the view goes on drawing under the same limits until
	// they are changed.
	if (fState->clip != nullptr)
		saved.clip = std::make_unique<BRegion>(*fState->clip);
	fState->stack.push_back(std::move(saved));
	// The pushed state starts with the same values; its origin adds to the old one.
}

void BView::PopState()
{
	if (fState->stack.empty())
		return;
	ViewDrawState::Saved& saved = fState->stack.back();
	fState->draw = saved.draw;
	fState->origin = saved.origin;
	fState->pen = saved.pen;
	// Moved out before pop_back destroys the entry. A null clip is restored too and lifts a region
	// set since the push.
	fState->clip = std::move(saved.clip);
	fState->stack.pop_back();
	// Without a new serial, Clipping would go on returning the region computed with the dropped
	// clip.
	fState->clipSerial++;
}

// The region is copied, so the caller keeps its own. Null lifts the limit, while an empty region
// stops all drawing.
void BView::ConstrainClippingRegion(BRegion* region)
{
	if (region != nullptr)
		fState->clip = std::make_unique<BRegion>(*region);
	else
		fState->clip.reset();
	fState->clipSerial++;
}

// Clipping refreshes the cache, hence the const_cast. The copy is shifted back to view
// coordinates: with the view at (10, 20), a target area (10, 20, 59, 49) is reported as (0, 0, 49,
// 29).
void BView::GetClippingRegion(BRegion* region) const
{
	if (region == nullptr)
		return;
	*region = const_cast<BView*>(this)->Clipping();
	BPoint offset = TargetOffset();
	region->OffsetBy(-(int32)offset.x, -(int32)offset.y);
}

// #pragma mark - fonts

void BView::SetFont(const BFont* font, uint32 mask)
{
	if (font != nullptr)
		fState->draw.font.CopyFrom(*font, mask);
}

void BView::GetFont(BFont* font) const
{
	if (font != nullptr)
		*font = fState->draw.font;
}

void BView::SetFontSize(float size)
{
	fState->draw.font.SetSize(size);
}

float BView::StringWidth(const char* string) const
{
	return string != nullptr ? fState->draw.font.StringWidth(string) : 0;
}

float BView::StringWidth(const char* string, int32 length) const
{
	return string != nullptr ? fState->draw.font.StringWidth(string, length) : 0;
}

void BView::GetFontHeight(font_height* height) const
{
	if (height != nullptr)
		fState->draw.font.GetHeight(height);
}

// #pragma mark - shapes

void BView::StrokeLine(BPoint toPoint, ::pattern p)
{
	StrokeLine(fState->pen, toPoint, p);
}

void BView::StrokeLine(BPoint start, BPoint end, ::pattern p)
{
	// The union of two one-point rectangles is valid whichever way the line runs. BRect(start,
	// end) would be invalid for a line going left or up and mark the whole clipping.
	DRAW_CALL(BRect(start, start) | BRect(end, end), painter.StrokeLine(state, start, end, p));
	// The pen moves even when nothing was drawn, so a hidden or clipped view keeps the same
	// positions.
	fState->pen = end;
}

void BView::BeginLineArray(int32 count)
{
	fLineArray = std::make_unique<ViewLineArray>();
	fLineArray->capacity = count > 0 ? count : 0;
	fLineArray->lines.reserve(fLineArray->capacity);
}

// Lines beyond the count given to BeginLineArray are dropped: after BeginLineArray(2) a third
// AddLine is ignored, and so is one outside an array.
void BView::AddLine(BPoint start, BPoint end, rgb_color color)
{
	if (fLineArray == nullptr || (int32)fLineArray->lines.size() >= fLineArray->capacity)
		return;
	fLineArray->lines.push_back({start, end, color});
}

void BView::EndLineArray()
{
	if (fLineArray == nullptr)
		return;
	std::unique_ptr<ViewLineArray> lines = std::move(fLineArray);
	rgb_color high = fState->draw.high;
	for (const ViewLineArray::Line& line : lines->lines) {
		// The state used inside DRAW_CALL refers to fState->draw, so setting high here colors this
		// one line. The caller's high color is put back after the loop; the pen is not moved.
		fState->draw.high = line.color;
		DRAW_CALL(BRect(line.start, line.start) | BRect(line.end, line.end),
		          painter.StrokeLine(state, line.start, line.end, B_SOLID_HIGH));
	}
	fState->draw.high = high;
}

void BView::StrokeRect(BRect rect, ::pattern p)
{
	DRAW_CALL(rect, painter.StrokeRect(state, rect, p));
}

void BView::FillRect(BRect rect, ::pattern p)
{
	DRAW_CALL(rect, painter.FillRect(state, rect, p));
}

void BView::InvertRect(BRect rect)
{
	DRAW_CALL(rect, painter.InvertRect(state, rect));
}

void BView::StrokeRoundRect(BRect rect, float xRadius, float yRadius, ::pattern p)
{
	DRAW_CALL(rect, painter.StrokeRoundRect(state, rect, xRadius, yRadius, p));
}

void BView::FillRoundRect(BRect rect, float xRadius, float yRadius, ::pattern p)
{
	DRAW_CALL(rect, painter.FillRoundRect(state, rect, xRadius, yRadius, p));
}

void BView::StrokeEllipse(BPoint center, float xRadius, float yRadius, ::pattern p)
{
	StrokeEllipse(EllipseRect(center, xRadius, yRadius), p);
}

void BView::StrokeEllipse(BRect rect, ::pattern p)
{
	DRAW_CALL(rect, painter.StrokeEllipse(state, rect, p));
}

void BView::FillEllipse(BPoint center, float xRadius, float yRadius, ::pattern p)
{
	FillEllipse(EllipseRect(center, xRadius, yRadius), p);
}

void BView::FillEllipse(BRect rect, ::pattern p)
{
	DRAW_CALL(rect, painter.FillEllipse(state, rect, p));
}

void BView::StrokeArc(BPoint center, float xRadius, float yRadius, float startAngle, float arcAngle,
                      ::pattern p)
{
	StrokeArc(EllipseRect(center, xRadius, yRadius), startAngle, arcAngle, p);
}

void BView::StrokeArc(BRect rect, float startAngle, float arcAngle, ::pattern p)
{
	DRAW_CALL(rect, painter.StrokeArc(state, rect, startAngle, arcAngle, p));
}

void BView::FillArc(BPoint center, float xRadius, float yRadius, float startAngle, float arcAngle,
                    ::pattern p)
{
	FillArc(EllipseRect(center, xRadius, yRadius), startAngle, arcAngle, p);
}

void BView::FillArc(BRect rect, float startAngle, float arcAngle, ::pattern p)
{
	DRAW_CALL(rect, painter.FillArc(state, rect, startAngle, arcAngle, p));
}

void BView::StrokePolygon(const BPolygon* polygon, bool closed, ::pattern p)
{
	if (polygon != nullptr)
		StrokePolygon(polygon->Points(), polygon->CountPoints(), closed, p);
}

void BView::StrokePolygon(const BPoint* points, int32 count, bool closed, ::pattern p)
{
	// The early return matters: the invalid bounds PointsBounds gives for no points would mark the
	// whole clipping as changed.
	if (points == nullptr || count <= 0)
		return;
	DRAW_CALL(PointsBounds(points, count), painter.StrokePolygon(state, points, count, closed, p));
}

// The caller's bounds are not used; the extent is worked out from the points, so wrong bounds
// cannot leave changed pixels unmarked.
void BView::StrokePolygon(const BPoint* points, int32 count, BRect bounds, bool closed, ::pattern p)
{
	(void)bounds;
	StrokePolygon(points, count, closed, p);
}

void BView::FillPolygon(const BPolygon* polygon, ::pattern p)
{
	if (polygon != nullptr)
		FillPolygon(polygon->Points(), polygon->CountPoints(), p);
}

void BView::FillPolygon(const BPoint* points, int32 count, ::pattern p)
{
	if (points == nullptr || count <= 0)
		return;
	DRAW_CALL(PointsBounds(points, count), painter.FillPolygon(state, points, count, p));
}

void BView::FillPolygon(const BPoint* points, int32 count, BRect bounds, ::pattern p)
{
	(void)bounds;
	FillPolygon(points, count, p);
}

void BView::StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, ::pattern p)
{
	BPoint points[3] = {p1, p2, p3};
	DRAW_CALL(PointsBounds(points, 3), painter.StrokeTriangle(state, p1, p2, p3, p));
}

void BView::StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, BRect bounds, ::pattern p)
{
	(void)bounds;
	StrokeTriangle(p1, p2, p3, p);
}

void BView::FillTriangle(BPoint p1, BPoint p2, BPoint p3, ::pattern p)
{
	BPoint points[3] = {p1, p2, p3};
	DRAW_CALL(PointsBounds(points, 3), painter.FillTriangle(state, p1, p2, p3, p));
}

void BView::FillTriangle(BPoint p1, BPoint p2, BPoint p3, BRect bounds, ::pattern p)
{
	(void)bounds;
	FillTriangle(p1, p2, p3, p);
}

void BView::FillRegion(BRegion* region, ::pattern p)
{
	if (region == nullptr || region->IsEmpty())
		return;
	DRAW_CALL(region->Frame(), painter.FillRegion(state, *region, p));
}

// #pragma mark - bitmaps and text

void BView::DoDrawBitmap(const BBitmap* bitmap, BRect source, BRect destination)
{
	if (bitmap == nullptr || bitmap->InitCheck() != B_OK)
		return;
	DRAW_CALL(destination, painter.DrawBitmap(state, bitmap, source, destination));
}

void BView::DrawBitmap(const BBitmap* bitmap)
{
	DrawBitmap(bitmap, fState->pen);
}

void BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
	if (bitmap == nullptr)
		return;
	BRect bounds = bitmap->Bounds();
	// The bitmap is drawn unscaled: bounds (0, 0, 31, 31) at (10, 20) become the destination (10,
	// 20, 41, 51).
	DoDrawBitmap(bitmap, bounds, bounds.OffsetToCopy(where.x, where.y));
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect destRect)
{
	if (bitmap == nullptr)
		return;
	DoDrawBitmap(bitmap, bitmap->Bounds(), destRect);
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect srcRect, BRect destRect)
{
	DoDrawBitmap(bitmap, srcRect, destRect);
}

// Drawing is synchronous into the buffer, so the Async forms differ only in name.
void BView::DrawBitmapAsync(const BBitmap* bitmap)
{
	DrawBitmap(bitmap);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap, BPoint where)
{
	DrawBitmap(bitmap, where);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap, BRect destRect)
{
	DrawBitmap(bitmap, destRect);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap, BRect srcRect, BRect destRect)
{
	DrawBitmap(bitmap, srcRect, destRect);
}

// The text calls all end here. location is on the baseline, hence ascent above and descent below;
// empty text returns early and leaves the pen alone.
void BView::DoDrawString(const char* string, int32 length, BPoint location, escapement_delta* delta)
{
	if (string == nullptr || length <= 0)
		return;
	float advance = 0;
	font_height height;
	fState->draw.font.GetHeight(&height);
	float width = fState->draw.font.StringWidth(string, length);
	BRect bounds(location.x - 1, location.y - height.ascent - 1, location.x + width + 1,
	             location.y + height.descent + 1);
	// DRAW_CALL leaves without a word when nothing can show, so drawn records whether advance was
	// set.
	bool drawn = false;
	DRAW_CALL(bounds, {
		advance = painter.DrawString(state, string, length, location, delta);
		drawn = true;
	});
	// Text that was not drawn still moves the pen, by its measured width: from x 10 with width 42
	// it goes to 52.
	fState->pen = BPoint(location.x + (drawn ? advance : width), location.y);
}

void BView::DrawChar(char c)
{
	DoDrawString(&c, 1, fState->pen, nullptr);
}

void BView::DrawChar(char c, BPoint location)
{
	DoDrawString(&c, 1, location, nullptr);
}

void BView::DrawString(const char* string, escapement_delta* delta)
{
	if (string != nullptr)
		DoDrawString(string, (int32)strlen(string), fState->pen, delta);
}

void BView::DrawString(const char* string, BPoint location, escapement_delta* delta)
{
	if (string != nullptr)
		DoDrawString(string, (int32)strlen(string), location, delta);
}

void BView::DrawString(const char* string, int32 length, escapement_delta* delta)
{
	// strnlen stops at the end of the string or at length, whichever is first: "abc" with 10 gives
	// 3, "abcdef" with 2 gives 2.
	if (string != nullptr)
		DoDrawString(string, (int32)strnlen(string, length), fState->pen, delta);
}

void BView::DrawString(const char* string, int32 length, BPoint location, escapement_delta* delta)
{
	if (string != nullptr)
		DoDrawString(string, (int32)strnlen(string, length), location, delta);
}

void BView::CopyBits(BRect src, BRect dst)
{
	DRAW_CALL(dst, painter.CopyRect(state, src, dst));
}

// region is in target coordinates. A fresh DrawState is used, so the view's own high color,
// drawing mode, origin and clip have no say in the background.
void BView::FillViewColor(const BRegion& region)
{
	if (fViewColor == B_TRANSPARENT_COLOR || region.IsEmpty())
		return;
	DrawState state;
	state.high = fViewColor;
	state.clip = &region;
	Painter painter(TargetFor(fWindow, fBitmap));
	painter.FillRegion(state, region, B_SOLID_HIGH);
	if (fWindow != nullptr)
		fWindow->State()->MarkDirty(region.Frame());
}

// Draws this view and then its children, so children end up on top and a later sibling covers an
// earlier one. A hidden view ends the walk for its whole subtree.
void BView::DrawTree(const BRegion& update)
{
	if (fHideLevel > 0)
		return;
	BRect frame = FrameInTarget();
	if (!update.Intersects(frame))
		return;
	const BRegion& clip = Clipping();
	// An empty clipping skips only this view's own drawing, for example when children cover it
	// fully; they are still visited below.
	if (!clip.IsEmpty()) {
		FillViewColor(clip);
		if (fFlags & B_WILL_DRAW) {
			// Draw gets the area in view coordinates: a clip frame (10, 20, 59, 49) for a view at
			// (10, 20) arrives as (0, 0, 49, 29).
			BRect rect = clip.Frame();
			rect.OffsetBy(-TargetOffset());
			Draw(rect & Bounds());
		}
	}
	// By index and with the size read each time, as a Draw hook may add or remove children and
	// would invalidate iterators.
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->DrawTree(update);
	// Both flags are needed: the view must draw at all, and its clipping must include the
	// children's area.
	if ((fFlags & (B_WILL_DRAW | B_DRAW_ON_CHILDREN)) == (B_WILL_DRAW | B_DRAW_ON_CHILDREN)) {
		BRect rect = update.Frame() & frame;
		rect.OffsetBy(-TargetOffset());
		DrawAfterChildren(rect & Bounds());
	}
}

void BView::Sync() const
{
	if (fWindow != nullptr)
		fWindow->Sync();
}

void BView::Flush() const
{
	if (fWindow != nullptr)
		fWindow->Flush();
}
