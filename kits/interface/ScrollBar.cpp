/*
 * Draws a scroll bar and turns mouse, wheel and program input into one value that scrolls the
 * target. The geometry is worked out from Bounds() on demand: ArrowLength() shapes TrackFrame(),
 * which in turn places the thumb, so drawing and hit testing agree. User input ends in SetValue(),
 * which clamps, rounds and calls ValueChanged(). Holding an arrow or the track repeats the step on
 * a second thread, which takes the looper lock before it steps; StopRepeating() must join it
 * before another starts or the bar is destroyed.
 */
#include "ScrollBar.h"

#include <AppDefs.h>
#include <ControlLook.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>
#include <cmath>

namespace {
// Shortest thumb in pixels, given up only when the track itself is shorter.
constexpr float kMinThumb = 14;
}

BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
                       orientation direction)
    : BView(frame, name,
            direction == B_VERTICAL ? B_FOLLOW_TOP_BOTTOM | B_FOLLOW_RIGHT
                                    : B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM,
            B_WILL_DRAW | B_FRAME_EVENTS),
      fTarget(target), fOrientation(direction), fMin(min), fMax(std::max(min, max))
{
	SetViewColor(ControlLook::kPanel);
	SetLowColor(ControlLook::kPanel);
}

BScrollBar::~BScrollBar()
{
	// Destroying a std::thread that is still joinable terminates the program, and the thread uses
	// this view, so it has to end first.
	StopRepeating();
}

void BScrollBar::StopRepeating()
{
	// The flag is cleared first so that the loop ends and join() returns. The thread's lock
	// attempts time out after 0.1 s, so a caller that holds the looper lock waits a moment but
	// does not deadlock.
	fRepeating = false;
	if (fRepeat.joinable())
		fRepeat.join();
}

void BScrollBar::AttachedToWindow()
{
	BView::AttachedToWindow();
}

float BScrollBar::ArrowLength() const
{
	BRect b = Bounds();
	float thickness = fOrientation == B_HORIZONTAL ? b.Height() : b.Width();
	float length = fOrientation == B_HORIZONTAL ? b.Width() : b.Height();
	// A bar whose Width() is 14 covers 15 pixels, so its arrows are 15 long. Half the bar's length
	// is the cap: in a bar 20 pixels long both arrows shrink to 10.
	return std::min(thickness + 1, std::floor((length + 1) / 2));
}

BRect BScrollBar::TrackFrame() const
{
	// With 15-pixel arrows, a bar spanning 0 to 99 has its track from 15 to 84, which is 70
	// pixels.
	BRect b = Bounds();
	float a = ArrowLength();
	if (fOrientation == B_HORIZONTAL)
		return BRect(b.left + a, b.top, b.right - a, b.bottom);
	return BRect(b.left, b.top + a, b.right, b.bottom - a);
}

float BScrollBar::ThumbLength() const
{
	BRect track = TrackFrame();
	float length = fOrientation == B_HORIZONTAL ? track.Width() + 1 : track.Height() + 1;
	if (fMax <= fMin)
		return length;
	// A proportion of 0 counts as unset and becomes a tenth. On a 70-pixel track 0.25 gives 17
	// pixels, while 0.1 gives 7 and is raised to 14. The inner min() keeps clamp()'s lower bound
	// from passing its upper one on a short track.
	float proportion = fProportion > 0 ? fProportion : 0.1f;
	return std::clamp(std::floor(length * proportion), std::min(kMinThumb, length), length);
}

BRect BScrollBar::ThumbFrame() const
{
	BRect track = TrackFrame();
	float length = fOrientation == B_HORIZONTAL ? track.Width() + 1 : track.Height() + 1;
	float thumb = ThumbLength();
	// The thumb moves within the track length it does not cover itself. With a track of 70, a
	// thumb of 17 and value 50 in 0 to 100, the offset is floor(53 × 0.5) = 26.
	float offset = fMax > fMin ? std::floor((length - thumb) * (fValue - fMin) / (fMax - fMin)) : 0;
	if (fOrientation == B_HORIZONTAL)
		return BRect(track.left + offset, track.top, track.left + offset + thumb - 1, track.bottom);
	return BRect(track.left, track.top + offset, track.right, track.top + offset + thumb - 1);
}

float BScrollBar::ValueForOffset(float offset) const
{
	BRect track = TrackFrame();
	float length = fOrientation == B_HORIZONTAL ? track.Width() + 1 : track.Height() + 1;
	// Inverse of the offset in ThumbFrame(): 26 of 53 free pixels in a range of 0 to 100 gives
	// about 49.06, which SetValue() rounds to 49. A thumb that fills the track leaves no room to
	// divide by.
	float room = length - ThumbLength();
	if (room <= 0)
		return fMin;
	return fMin + (fMax - fMin) * std::clamp(offset / room, 0.0f, 1.0f);
}

void BScrollBar::Draw(BRect)
{
	BRect b = Bounds();
	bool enabled = fMax > fMin;
	// Track.
	BRect track = TrackFrame();
	SetHighColor(enabled ? ControlLook::Tint(ControlLook::kPanel, -12) : ControlLook::kPanel);
	FillRect(track);
	SetHighColor(ControlLook::kShadow);
	StrokeRect(b);

	// Arrows: bevelled squares at both ends.
	float a = ArrowLength();
	BRect first = fOrientation == B_HORIZONTAL ? BRect(b.left, b.top, b.left + a - 1, b.bottom)
	                                           : BRect(b.left, b.top, b.right, b.top + a - 1);
	BRect second = fOrientation == B_HORIZONTAL
	                   ? BRect(b.right - a + 1, b.top, b.right, b.bottom)
	                   : BRect(b.left, b.bottom - a + 1, b.right, b.bottom);
	BRect arrows[2] = {first, second};
	for (int i = 0; i < 2; i++) {
		// Array index plus one matches the part numbers from PartAt().
		bool pressed = fPressedPart == i + 1;
		SetHighColor(pressed ? ControlLook::kPressedFace : ControlLook::kPanel);
		FillRect(arrows[i].InsetByCopy(1, 1));
		SetHighColor(ControlLook::kShadow);
		StrokeRect(arrows[i]);
		ControlLook::DrawBevel(this, arrows[i].InsetByCopy(1, 1), !pressed);
		int direction = fOrientation == B_HORIZONTAL ? i : 2 + i;
		ControlLook::DrawArrow(this, arrows[i].InsetByCopy(1, 1), direction, enabled);
	}

	if (!enabled)
		return;
	BRect thumb = ThumbFrame();
	if (fOrientation == B_HORIZONTAL)
		thumb.InsetBy(0, 0);
	SetHighColor(ControlLook::kPanel);
	FillRect(thumb.InsetByCopy(1, 1));
	SetHighColor(ControlLook::kShadow);
	StrokeRect(thumb);
	ControlLook::DrawBevel(this, thumb.InsetByCopy(1, 1), true);
	// Grip lines in the middle of the thumb.
	BPoint c((thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2);
	// Whole pixels for the centre; the three grip lines lie 2 pixels apart around it.
	c.x = std::floor(c.x);
	c.y = std::floor(c.y);
	for (int d = -2; d <= 2; d += 2) {
		SetHighColor(ControlLook::kShadow);
		if (fOrientation == B_HORIZONTAL)
			StrokeLine(BPoint(c.x + d, thumb.top + 4), BPoint(c.x + d, thumb.bottom - 4));
		else
			StrokeLine(BPoint(thumb.left + 4, c.y + d), BPoint(thumb.right - 4, c.y + d));
	}
}

int32 BScrollBar::PartAt(BPoint where) const
{
	BRect b = Bounds();
	float a = ArrowLength();
	float p = Along(where);
	float start = fOrientation == B_HORIZONTAL ? b.left : b.top;
	float end = fOrientation == B_HORIZONTAL ? b.right : b.bottom;
	// Tested along the bar only, so the arrows win over the thumb and track. For a bar from 0 to
	// 99 with 15-pixel arrows, 14 is still the first arrow and 85 already the second.
	if (p < start + a)
		return 1;
	if (p > end - a)
		return 2;
	return ThumbFrame().Contains(where) ? 3 : 4;
}

void BScrollBar::Step(int32 part, BPoint where)
{
	if (part == 1)
		SetValue(fValue - fSmallStep);
	else if (part == 2)
		SetValue(fValue + fSmallStep);
	else if (part == 4) {
		// A page towards the pointer, stopping once the thumb reaches it.
		BRect thumb = ThumbFrame();
		if (Along(where) < Along(thumb.LeftTop()))
			SetValue(fValue - fLargeStep);
		else if (Along(where) > Along(thumb.RightBottom()))
			SetValue(fValue + fLargeStep);
	}
}

void BScrollBar::MouseDown(BPoint where)
{
	if (fMax <= fMin)
		return;
	// Assigning to a joinable std::thread terminates the program, so the thread of the previous
	// press is joined even if its loop has already ended.
	StopRepeating();
	fPressedPart = PartAt(where);
	if (fPressedPart == 3) {
		fDragging = true;
		// Remembering where in the thumb the pointer took hold keeps the thumb from jumping when
		// the drag starts.
		fDragOffset = Along(where) - Along(ThumbFrame().LeftTop());
	} else {
		// The first step happens at once, the repeats start after 0.3 s and then follow about
		// every 0.06 s.
		Step(fPressedPart, where);
		fRepeating = true;
		fRepeat = std::thread([this] {
			// Short sleeps, so that a release ends the thread at once.
			auto wait = [this](bigtime_t duration) {
				for (bigtime_t slept = 0; slept < duration && fRepeating; slept += 10000)
					snooze(10000);
			};
			wait(300000);
			while (fRepeating) {
				// A timeout instead of a plain lock lets the loop notice a cleared fRepeating
				// while StopRepeating() waits for it with the looper locked.
				if (LockLooperWithTimeout(100000) == B_OK) {
					BPoint where;
					uint32 buttons = 0;
					GetMouse(&where, &buttons, false);
					// MouseUp() leaves the thread alone; the loop ends itself when it finds no
					// button down. Steps pause while the pointer is off the pressed part, and once
					// MouseUp() has set that part to 0 nothing matches, as PartAt() returns 1 to
					// 4.
					if (!fRepeating || buttons == 0)
						fRepeating = false;
					else if (PartAt(where) == fPressedPart)
						Step(fPressedPart, where);
					UnlockLooper();
				}
				wait(60000);
			}
		});
	}
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS | B_NO_POINTER_HISTORY);
	Invalidate();
}

void BScrollBar::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (fDragging) {
		float trackStart = Along(TrackFrame().LeftTop());
		// Removing the grip offset and the track's start leaves the thumb's own offset in the
		// track.
		SetValue(ValueForOffset(Along(where) - fDragOffset - trackStart));
	}
	BView::MouseMoved(where, transit, dragMessage);
}

void BScrollBar::MouseUp(BPoint)
{
	fDragging = false;
	if (fPressedPart != 0) {
		fPressedPart = 0;
		Invalidate();
	}
}

void BScrollBar::MessageReceived(BMessage* message)
{
	if (message->what == B_MOUSE_WHEEL_CHANGED) {
		float delta = 0;
		const char* field = fOrientation == B_HORIZONTAL ? "be:wheel_delta_x" : "be:wheel_delta_y";
		// A horizontal bar falls back to the vertical wheel when there is no sideways movement.
		if (message->FindFloat(field, &delta) != B_OK || delta == 0)
			message->FindFloat("be:wheel_delta_y", &delta);
		SetValue(fValue + delta * fSmallStep * 3);
		return;
	}
	BView::MessageReceived(message);
}

void BScrollBar::FrameResized(float width, float height)
{
	Invalidate();
	BView::FrameResized(width, height);
}

void BScrollBar::ValueChanged(float newValue)
{
	if (fTarget == nullptr)
		return;
	BPoint origin = fTarget->Bounds().LeftTop();
	if (fOrientation == B_HORIZONTAL)
		origin.x = newValue;
	else
		origin.y = newValue;
	// Only the bar's own axis was replaced, so the other bar's position is kept, and a target
	// already there is not scrolled again.
	if (origin != fTarget->Bounds().LeftTop())
		fTarget->ScrollTo(origin);
}

void BScrollBar::SetValue(float value)
{
	value = std::round(std::clamp(value, fMin, fMax));
	if (value == fValue)
		return;
	// Stored before the notification, so that a nested SetValue() with the same value returns at
	// the check above.
	fValue = value;
	Invalidate();
	ValueChanged(fValue);
}

void BScrollBar::SetProportion(float proportion)
{
	fProportion = std::clamp(proportion, 0.0f, 1.0f);
	Invalidate();
}

void BScrollBar::SetRange(float min, float max)
{
	fMin = min;
	// A maximum below the minimum collapses the range to a single value, which also keeps the
	// bounds ordered for clamp().
	fMax = std::max(min, max);
	Invalidate();
	float clamped = std::clamp(fValue, fMin, fMax);
	// The target hears of it only if the value had to move: 80 becomes 50 when the range shrinks
	// to 0 to 50.
	if (clamped != fValue) {
		fValue = clamped;
		ValueChanged(fValue);
	}
}

void BScrollBar::GetRange(float* min, float* max) const
{
	if (min != nullptr)
		*min = fMin;
	if (max != nullptr)
		*max = fMax;
}

void BScrollBar::SetSteps(float smallStep, float largeStep)
{
	// SetValue() rounds to whole numbers, so a step such as 0.4 would round back and never move
	// the bar.
	fSmallStep = std::max(1.0f, smallStep);
	fLargeStep = std::max(1.0f, largeStep);
}

void BScrollBar::GetSteps(float* smallStep, float* largeStep) const
{
	if (smallStep != nullptr)
		*smallStep = fSmallStep;
	if (largeStep != nullptr)
		*largeStep = fLargeStep;
}

void BScrollBar::SetTarget(BView* target)
{
	fTarget = target;
	// A new target is scrolled to the bar's current value at once; the bar does not take its value
	// from the target.
	if (fTarget != nullptr)
		ValueChanged(fValue);
}

void BScrollBar::SetTarget(const char* targetName)
{
	// Names are looked up in the window, so this does nothing before the bar is attached.
	if (Window() != nullptr && targetName != nullptr)
		SetTarget(Window()->FindView(targetName));
}
