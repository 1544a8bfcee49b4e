/*
 * Draws a square mark with a label and flips the value when a press is released inside the view.
 * While the button is held, only the tracking state and the inside flag change, so sliding out and
 * letting go leaves the value alone. Keyboard toggling comes from BControl. The mark and the label
 * share a one pixel top margin, which keeps them aligned.
 */
#include "CheckBox.h"

#include <ControlLook.h>
#include <Font.h>
#include <Window.h>

#include <cmath>

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
                     uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags)
{
}

BCheckBox::~BCheckBox() = default;

BRect BCheckBox::MarkRect() const
{
	BFont font;
	GetFont(&font);
	font_height fh;
	font.GetHeight(&fh);
	float textHeight = std::ceil(fh.ascent + fh.descent);
	// With a text height of 16 the top is 1 + (16 - 12) / 2 = 3, so the square covers rows 3 to
	// 14. Text under 10 pixels high would give a negative top, which is raised to 0.
	float top = std::floor(1 + (textHeight - kBoxSize) / 2);
	if (top < 0)
		top = 0;
	return BRect(1, top, kBoxSize, top + kBoxSize - 1);
}

void BCheckBox::DrawLabelAndFocus(float textLeft)
{
	BFont font;
	GetFont(&font);
	font_height fh;
	font.GetHeight(&fh);
	float baseline = 1 + std::ceil(fh.ascent);
	SetDrawingMode(B_OP_OVER);
	SetHighColor(LabelColor());
	const char* label = Label() != nullptr ? Label() : "";
	DrawString(label, BPoint(textLeft, baseline));
	SetDrawingMode(B_OP_COPY);
	if (IsFocus() && Window() != nullptr && Window()->IsActive()) {
		float width = StringWidth(label);
		ControlLook::DrawFocusLine(this, textLeft, textLeft + width,
		                           baseline + std::ceil(fh.descent) - 1);
	}
}

void BCheckBox::Draw(BRect)
{
	// Any value other than off shows the cross.
	ControlLook::DrawCheckBox(this, MarkRect(), Value() != B_CONTROL_OFF, IsEnabled(),
	                          IsTracking() && fPressedInside);
	DrawLabelAndFocus(kBoxSize + 6);
}

void BCheckBox::MouseDown(BPoint)
{
	if (!IsEnabled())
		return;
	SetTracking(true);
	fPressedInside = true;
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
	Invalidate();
}

void BCheckBox::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (IsTracking()) {
		bool inside = Bounds().Contains(where);
		// Redraws only when the pointer crosses the edge, not on every move.
		if (inside != fPressedInside) {
			fPressedInside = inside;
			Invalidate();
		}
	}
	BControl::MouseMoved(where, transit, dragMessage);
}

void BCheckBox::MouseUp(BPoint where)
{
	if (!IsTracking())
		return;
	SetTracking(false);
	if (Bounds().Contains(where)) {
		// The value changes before Invoke because the message carries the value current at that
		// moment.
		SetValue(Value() == B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
		Invoke();
	}
	Invalidate();
}

void BCheckBox::GetPreferredSize(float* width, float* height)
{
	font_height fh;
	GetFontHeight(&fh);
	const char* label = Label() != nullptr ? Label() : "";
	if (width != nullptr)
		*width = kBoxSize + 6 + std::ceil(StringWidth(label)) + 2;
	// One pixel of margin above and below the text: a text height of 16 gives 18, and the result
	// is at least 13 so that the square fits.
	if (height != nullptr)
		*height = std::max(kBoxSize + 1, std::ceil(fh.ascent + fh.descent) + 2);
}
