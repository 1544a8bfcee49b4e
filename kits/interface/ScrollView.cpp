/*
 * Wraps a target view in a border and optional scroll bars, all of them child views. The
 * constructor derives its own frame from the target's, then moves the target inside; after that
 * LayOut() works the other way, fitting target and bars into the current bounds. The two
 * calculations must agree, or the children would shift on the first LayOut(). A target is told of
 * its scroll view through TargetedByScrollView() once it is in place.
 */
#include "ScrollView.h"

#include <ControlLook.h>
#include <ScrollBar.h>

float BScrollView::BorderSize(border_style border)
{
	return border == B_FANCY_BORDER ? 2 : (border == B_PLAIN_BORDER ? 1 : 0);
}

BRect BScrollView::FrameFor(BView* target, bool horizontal, bool vertical, border_style border)
{
	// A target at (10, 10, 109, 59) with a fancy border and both bars gives (8, 8, 125, 75).
	// Without a target, a 16 × 16 pixel area takes its place.
	BRect frame = target != nullptr ? target->Frame() : BRect(0, 0, 15, 15);
	float b = BorderSize(border);
	frame.InsetBy(-b, -b);
	if (vertical)
		frame.right += B_V_SCROLL_BAR_WIDTH;
	if (horizontal)
		frame.bottom += B_H_SCROLL_BAR_HEIGHT;
	return frame;
}

BScrollView::BScrollView(const char* name, BView* target, uint32 resizingMode, uint32 flags,
                         bool horizontal, bool vertical, border_style border)
    : BView(FrameFor(target, horizontal, vertical, border), name, resizingMode,
            flags | B_WILL_DRAW | B_FRAME_EVENTS),
      fTarget(target), fBorder(border)
{
	SetViewColor(ControlLook::kPanel);
	SetLowColor(ControlLook::kPanel);
	float b = BorderSize(border);
	if (fTarget != nullptr) {
		// The base class has already been given a frame made from the target's old position, so
		// the target can now move to its place inside the border.
		fTarget->MoveTo(b, b);
		AddChild(fTarget);
	}
	BRect t = fTarget != nullptr ? fTarget->Frame() : BRect(b, b, b + 15, b + 15);
	// The bars overlap the border by a pixel so that their outline and the frame's meet.
	if (vertical) {
		// The range of 0 to 0 leaves the bar disabled until SetRange() is called.
		fVertical = new BScrollBar(
		    BRect(t.right + 1, t.top - 1, t.right + B_V_SCROLL_BAR_WIDTH + 1, t.bottom + 1),
		    "_VSB_", fTarget, 0, 0, B_VERTICAL);
		AddChild(fVertical);
	}
	if (horizontal) {
		fHorizontal = new BScrollBar(
		    BRect(t.left - 1, t.bottom + 1, t.right + 1, t.bottom + B_H_SCROLL_BAR_HEIGHT + 1),
		    "_HSB_", fTarget, 0, 0, B_HORIZONTAL);
		AddChild(fHorizontal);
	}
	// Comes last so that ScrollBar() already returns the bars if the target asks for them.
	if (fTarget != nullptr)
		fTarget->TargetedByScrollView(this);
}

BScrollView::~BScrollView() = default;

void BScrollView::AttachedToWindow()
{
	// Replaces the panel colour from the constructor, unless the parent has no colour of its own
	// to pass on.
	if (Parent() != nullptr && Parent()->ViewColor() != B_TRANSPARENT_COLOR) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
	BView::AttachedToWindow();
}

void BScrollView::Draw(BRect)
{
	BRect b = Bounds();
	if (fBorder == B_FANCY_BORDER) {
		// The sunken frame runs around the bars too, as one well.
		ControlLook::DrawBevel(this, b, false);
		SetHighColor(fHighlighted ? ControlLook::kFocus : ControlLook::kDarkShadow);
		StrokeRect(b.InsetByCopy(1, 1));
	} else if (fBorder == B_PLAIN_BORDER) {
		SetHighColor(fHighlighted ? ControlLook::kFocus : ControlLook::kShadow);
		StrokeRect(b);
	}
	// The square where the two bars meet keeps the view colour: subclasses draw there first.
}

void BScrollView::LayOut()
{
	if (fTarget == nullptr)
		return;
	float b = BorderSize(fBorder);
	BRect bounds = Bounds();
	// Inverse of FrameFor(): bounds of (0, 0, 117, 67) with a fancy border and both bars give
	// right 101 and bottom 51, so the target fills (2, 2, 101, 51) and the vertical bar (102, 1,
	// 116, 52), as in the constructor.
	float right = bounds.right - b - (fVertical != nullptr ? B_V_SCROLL_BAR_WIDTH : 0);
	float bottom = bounds.bottom - b - (fHorizontal != nullptr ? B_H_SCROLL_BAR_HEIGHT : 0);
	fTarget->MoveTo(b, b);
	fTarget->ResizeTo(right - b, bottom - b);
	if (fVertical != nullptr) {
		fVertical->MoveTo(right + 1, b - 1);
		fVertical->ResizeTo(B_V_SCROLL_BAR_WIDTH, bottom - b + 2);
	}
	if (fHorizontal != nullptr) {
		fHorizontal->MoveTo(b - 1, bottom + 1);
		fHorizontal->ResizeTo(right - b + 2, B_H_SCROLL_BAR_HEIGHT);
	}
}

void BScrollView::FrameResized(float width, float height)
{
	// Children follow through their resizing modes; the border is redrawn whole.
	Invalidate();
	BView::FrameResized(width, height);
}

void BScrollView::WindowActivated(bool active)
{
	Invalidate();
	BView::WindowActivated(active);
}

BScrollBar* BScrollView::ScrollBar(orientation direction) const
{
	// Null when the bar was not asked for in the constructor.
	return direction == B_HORIZONTAL ? fHorizontal : fVertical;
}

void BScrollView::SetTarget(BView* target)
{
	if (target == fTarget)
		return;
	if (fTarget != nullptr) {
		fTarget->TargetedByScrollView(nullptr);
		// The old target is detached, not deleted; it is the caller's again.
		RemoveChild(fTarget);
	}
	fTarget = target;
	if (fTarget != nullptr) {
		// Inserted ahead of the bars, the place it has when the constructor adds it.
		AddChild(fTarget, ChildAt(0));
		LayOut();
		fTarget->TargetedByScrollView(this);
	}
	// Each bar scrolls a new target to the value it already holds; a null target just disconnects
	// them.
	if (fVertical != nullptr)
		fVertical->SetTarget(fTarget);
	if (fHorizontal != nullptr)
		fHorizontal->SetTarget(fTarget);
}

void BScrollView::SetBorder(border_style border)
{
	fBorder = border;
	// The outer frame keeps its size, so a thicker border takes its pixels from the target.
	LayOut();
	Invalidate();
}

void BScrollView::SetBorderHighlighted(bool highlighted)
{
	if (highlighted == fHighlighted)
		return;
	fHighlighted = highlighted;
	Invalidate();
}
