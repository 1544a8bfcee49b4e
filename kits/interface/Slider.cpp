/*
 * Implements a horizontal slider that maps an integer between two limits to a thumb position along
 * a bar. BarFrame() is the base of the geometry: ThumbFrame() goes from value to pixels and
 * ValueForPoint() from pixels back to value. Mouse and keyboard input changes the value through
 * SetValue(), which clamps it. Changes during a drag send the modification message, while
 * releasing the mouse or pressing a key sends the control's ordinary message.
 */
#include "Slider.h"

#include <ControlLook.h>
#include <Font.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>
#include <cmath>

namespace {
constexpr float kThumbHalf = 6; // half the thumb's width: the bar's ends stay reachable
}

BSlider::BSlider(BRect frame, const char* name, const char* label, BMessage* message,
                 int32 minValue, int32 maxValue, thumb_style thumbType, uint32 resizingMode,
                 uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags), fMin(minValue),
      fMax(std::max(minValue, maxValue)), fStyle(thumbType)
{
	SetValueNoUpdate(fMin);
}

BSlider::~BSlider()
{
	// The slider owns this message; see SetModificationMessage().
	delete fModificationMessage;
}

float BSlider::TextLineHeight() const
{
	font_height fh;
	GetFontHeight(&fh);
	return std::ceil(fh.ascent + fh.descent);
}

BRect BSlider::BarFrame() const
{
	BRect b = Bounds();
	// The label and the update text share one line above the bar, so either of them pushes the bar
	// down.
	bool topText = Label() != nullptr || UpdateText() != nullptr;
	float top = b.top + (topText ? TextLineHeight() + 3 : 4);
	// Inset by half a thumb at each end, so that a thumb at either limit still lies inside the
	// view.
	return BRect(b.left + kThumbHalf, top, b.right - kThumbHalf, top + fBarThickness - 1);
}

float BSlider::Position() const
{
	// Equal limits would divide by zero.
	if (fMax == fMin)
		return 0;
	return float(Value() - fMin) / float(fMax - fMin);
}

void BSlider::SetPosition(float position)
{
	// Rounds to the nearest step: 0.5 between 0 and 255 is 127.5 and becomes 128.
	SetValue(fMin + (int32)std::lround(std::clamp(position, 0.0f, 1.0f) * (fMax - fMin)));
}

BRect BSlider::ThumbFrame() const
{
	BRect bar = BarFrame();
	// On a bar from 6 to 206, position 0.25 puts the centre at 56 and the thumb from 50 to 62. The
	// triangle starts halfway down the bar and hangs 6 pixels below it; the block sticks out 3
	// pixels on both sides.
	float x = std::floor(bar.left + Position() * bar.Width());
	if (fStyle == B_TRIANGLE_THUMB)
		return BRect(x - kThumbHalf, bar.top + std::floor(fBarThickness / 2), x + kThumbHalf,
		             bar.bottom + 6);
	return BRect(x - kThumbHalf, bar.top - 3, x + kThumbHalf, bar.bottom + 3);
}

int32 BSlider::ValueForPoint(BPoint where) const
{
	BRect bar = BarFrame();
	if (bar.Width() <= 0)
		return fMin;
	// Points beyond the ends count as the ends, so a drag may leave the bar. With a bar from 6 to
	// 206 and limits 0 to 100, x = 56 gives 0.25 and so 25.
	float fraction = std::clamp((where.x - bar.left) / bar.Width(), 0.0f, 1.0f);
	return fMin + (int32)std::lround(fraction * (fMax - fMin));
}

void BSlider::Draw(BRect)
{
	// Label colour changes and all the drawing below go through the view's high colour, so the
	// caller's is kept here and put back at the end.
	rgb_color textColor = HighColor();
	BFont font;
	GetFont(&font);
	font_height fh;
	font.GetHeight(&fh);
	BRect b = Bounds();
	SetDrawingMode(B_OP_OVER);
	SetHighColor(LabelColor());
	float baseline = b.top + std::ceil(fh.ascent);
	if (Label() != nullptr)
		DrawString(Label(), BPoint(b.left + 1, baseline));
	if (const char* text = UpdateText())
		DrawString(text, BPoint(b.right - StringWidth(text), baseline));

	// Bar: a sunken groove, filled left of the thumb.
	BRect bar = BarFrame();
	BRect thumb = ThumbFrame();
	// Must stay the same formula as in ThumbFrame(), or the triangle's tip and the block's centre
	// line would leave the middle of the thumb.
	float thumbX = std::floor(bar.left + Position() * bar.Width());
	SetDrawingMode(B_OP_COPY);
	SetHighColor(IsEnabled() ? fBarColor : ControlLook::Tint(fBarColor, 40));
	FillRect(bar.InsetByCopy(1, 1));
	// At the far left there is no room for a fill inside the bevel.
	if (fUseFill && thumbX > bar.left + 1) {
		rgb_color fill = fFillColor;
		fill.alpha = 255;
		SetHighColor(IsEnabled() ? fill : ControlLook::Tint(fill, 50));
		FillRect(BRect(bar.left + 1, bar.top + 1, thumbX, bar.bottom - 1));
	}
	ControlLook::DrawBevel(this, bar, false);

	// Hash marks above and below the bar.
	if (fHashMarks != B_HASH_MARKS_NONE && fHashMarkCount > 1) {
		SetHighColor(ControlLook::kShadow);
		for (int32 i = 0; i < fHashMarkCount; i++) {
			float x = std::floor(bar.left + bar.Width() * i / (fHashMarkCount - 1));
			if (fHashMarks & B_HASH_MARKS_TOP)
				StrokeLine(BPoint(x, bar.top - 4), BPoint(x, bar.top - 2));
			if (fHashMarks & B_HASH_MARKS_BOTTOM)
				StrokeLine(BPoint(x, bar.bottom + 2), BPoint(x, bar.bottom + 4));
		}
	}

	// Thumb.
	if (fStyle == B_TRIANGLE_THUMB) {
		BPoint apex(thumbX, thumb.top);
		BPoint left(thumb.left, thumb.bottom), right(thumb.right, thumb.bottom);
		SetHighColor(IsEnabled() ? ControlLook::kButtonFace : ControlLook::kPanel);
		FillTriangle(apex, left, right);
		SetHighColor(IsEnabled() ? ControlLook::kDarkShadow : ControlLook::kShadow);
		StrokeTriangle(apex, left, right);
		SetHighColor(ControlLook::kLight);
		StrokeLine(BPoint(apex.x, apex.y + 2), BPoint(left.x + 2, left.y - 1));
	} else {
		ControlLook::DrawButton(this, thumb, ViewColor(), false, IsEnabled());
		SetHighColor(ControlLook::kShadow);
		StrokeLine(BPoint(thumbX, thumb.top + 3), BPoint(thumbX, thumb.bottom - 3));
	}

	// Limit labels under the bar, kept inside the view.
	SetHighColor(LabelColor());
	SetDrawingMode(B_OP_OVER);
	// Normally just below the thumb, but raised in a low view so that descenders are not cut off.
	float limitBase =
	    std::min(thumb.bottom + 1 + std::ceil(fh.ascent), b.bottom - std::ceil(fh.descent) + 1);
	if (!fMinLabel.empty())
		DrawString(fMinLabel.c_str(), BPoint(b.left + 1, limitBase));
	if (!fMaxLabel.empty())
		DrawString(fMaxLabel.c_str(), BPoint(b.right - StringWidth(fMaxLabel.c_str()), limitBase));
	SetDrawingMode(B_OP_COPY);

	// The focus ring lies one pixel outside the thumb and shows only in the active window.
	if (IsFocus() && Window() != nullptr && Window()->IsActive()) {
		SetHighColor(ControlLook::kFocus);
		StrokeRect(thumb.InsetByCopy(-1, -1));
	}
	SetHighColor(textColor);
}

void BSlider::SetValueFromUser(int32 value, bool invoke)
{
	int32 before = Value();
	SetValue(value);
	// Compared after SetValue(), since clamping may have left the value as it was. With invoke
	// set, the ordinary message goes out instead, even without a change, as when End is pressed at
	// the maximum.
	if (Value() != before && fModificationMessage != nullptr && !invoke)
		Invoke(fModificationMessage);
	if (invoke)
		Invoke();
}

void BSlider::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	if (!IsFocus() && (Flags() & B_NAVIGABLE))
		MakeFocus(true);
	fValueAtPress = Value();
	SetTracking(true);
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS | B_NO_POINTER_HISTORY);
	// The thumb jumps to the pointer at once, wherever the press lands.
	SetValueFromUser(ValueForPoint(where), false);
}

void BSlider::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (IsTracking())
		SetValueFromUser(ValueForPoint(where), false);
	BControl::MouseMoved(where, transit, dragMessage);
}

void BSlider::MouseUp(BPoint where)
{
	// A press on a disabled slider never started tracking, so its release sends nothing.
	if (!IsTracking())
		return;
	SetTracking(false);
	// Set directly, without a modification message: the final value is reported by the one
	// Invoke() that follows, whether or not it changed.
	SetValue(ValueForPoint(where));
	Invoke();
}

void BSlider::KeyDown(const char* bytes, int32 numBytes)
{
	if (!IsEnabled() || numBytes != 1) {
		BControl::KeyDown(bytes, numBytes);
		return;
	}
	switch (bytes[0]) {
	case B_LEFT_ARROW:
	case B_DOWN_ARROW:
		// Going past a limit is harmless here, as SetValue() clamps the result.
		SetValueFromUser(Value() - fKeyIncrement, true);
		break;
	case B_RIGHT_ARROW:
	case B_UP_ARROW:
		SetValueFromUser(Value() + fKeyIncrement, true);
		break;
	case B_HOME:
		SetValueFromUser(fMin, true);
		break;
	case B_END:
		SetValueFromUser(fMax, true);
		break;
	default:
		// Goes straight to BView, past BControl's own key handling.
		BView::KeyDown(bytes, numBytes);
	}
}

void BSlider::FrameResized(float width, float height)
{
	Invalidate();
	BControl::FrameResized(width, height);
}

void BSlider::GetPreferredSize(float* width, float* height)
{
	float line = TextLineHeight();
	bool topText = Label() != nullptr || UpdateText() != nullptr;
	bool limits = !fMinLabel.empty() || !fMaxLabel.empty();
	if (width != nullptr) {
		float w = std::max(Bounds().Width(), 60.0f);
		*width = w;
	}
	// Adds up the same parts as BarFrame(); the 7 pixels below the bar hold the triangle's 6-pixel
	// overhang. A bar 6 thick without any text gives 4 + 6 + 7 = 17.
	if (height != nullptr)
		*height = (topText ? line + 3 : 4) + fBarThickness + 7 + (limits ? line : 0);
}

void BSlider::SetValue(int32 value)
{
	BControl::SetValue(std::clamp(value, fMin, fMax));
}

const char* BSlider::UpdateText() const
{
	// A hook for subclasses: returning text draws it at the right end of the label line and makes
	// room for that line.
	return nullptr;
}

void BSlider::SetModificationMessage(BMessage* message)
{
	// Setting the same message again must not delete the one being kept. Any other message
	// replaces and frees the old one, and null turns these messages off.
	if (message == fModificationMessage)
		return;
	delete fModificationMessage;
	fModificationMessage = message;
}

void BSlider::SetLimitLabels(const char* minLabel, const char* maxLabel)
{
	// Null means no label, as an empty one is not drawn.
	fMinLabel = minLabel != nullptr ? minLabel : "";
	fMaxLabel = maxLabel != nullptr ? maxLabel : "";
	Invalidate();
}

void BSlider::SetLimits(int32 minimum, int32 maximum)
{
	fMin = minimum;
	fMax = std::max(minimum, maximum);
	// Clamps the current value to the new limits: 80 becomes 50 when they shrink to 0 to 50.
	SetValue(Value());
	Invalidate();
}

void BSlider::GetLimits(int32* minimum, int32* maximum) const
{
	if (minimum != nullptr)
		*minimum = fMin;
	if (maximum != nullptr)
		*maximum = fMax;
}

void BSlider::SetHashMarks(hash_mark_location where)
{
	fHashMarks = where;
	Invalidate();
}

void BSlider::SetHashMarkCount(int32 count)
{
	// Fewer than two marks draw nothing.
	fHashMarkCount = std::max(0, count);
	Invalidate();
}

void BSlider::SetStyle(thumb_style style)
{
	fStyle = style;
	Invalidate();
}

void BSlider::SetBarColor(rgb_color color)
{
	fBarColor = color;
	Invalidate();
}

void BSlider::UseFillColor(bool useFill, const rgb_color* color)
{
	fUseFill = useFill;
	// Null keeps the colour set before, so the fill can be switched without naming it again.
	if (color != nullptr)
		fFillColor = *color;
	Invalidate();
}

bool BSlider::FillColor(rgb_color* color) const
{
	// With the fill off, the caller's variable is left untouched.
	if (color != nullptr && fUseFill)
		*color = fFillColor;
	return fUseFill;
}

void BSlider::SetBarThickness(float thickness)
{
	// The bevel takes a pixel at the top and bottom, so 3 leaves one row for the bar's colour.
	fBarThickness = std::max(3.0f, thickness);
	Invalidate();
}
