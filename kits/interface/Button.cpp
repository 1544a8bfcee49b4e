/*
 * Paints a push button and turns mouse and keyboard input into an invocation. The control's value
 * serves only as the pressed look: it goes on while a tracked pointer is inside and off again at
 * release. Being the default button enlarges the view, while the face is inset by the same amount,
 * so the visible face keeps its size and place. The window's record of its default button is
 * updated on attaching, on a change of state and on destruction.
 */
#include "Button.h"

#include <ControlLook.h>
#include <Font.h>
#include <Window.h>

#include <algorithm>
#include <cmath>

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message,
                 uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags)
{
}

BButton::~BButton()
{
	// Keeps the window from holding a pointer to a deleted button, and leaves it alone if another
	// button has become the default.
	if (fDefault && Window() != nullptr && Window()->DefaultButton() == this)
		Window()->SetDefaultButton(nullptr);
}

void BButton::AttachedToWindow()
{
	BControl::AttachedToWindow();
	// A frame too low for its label (as made by code that sizes buttons later) gets the
	// height the label needs.
	font_height fh;
	GetFontHeight(&fh);
	float needed = std::ceil(fh.ascent + fh.descent);
	// The test uses the bare text height, but the new height is the preferred one, which includes
	// padding. The width stays as it was.
	if (Bounds().Height() < needed) {
		float w = 0, h = 0;
		GetPreferredSize(&w, &h);
		ResizeTo(Bounds().Width(), h);
	}
	// MakeDefault can run before there is a window; the window then learns of it here.
	if (fDefault)
		Window()->SetDefaultButton(this);
}

BRect BButton::FaceRect() const
{
	BRect r = Bounds();
	if (fDefault)
		r.InsetBy(kDefaultInset, kDefaultInset);
	return r;
}

void BButton::Draw(BRect)
{
	rgb_color base = ViewColor();
	bool pressed = Value() == B_CONTROL_ON;
	BRect face = FaceRect();
	if (fDefault)
		ControlLook::DrawDefaultFrame(this, Bounds());
	ControlLook::DrawButton(this, face, base, pressed, IsEnabled());

	BFont font;
	GetFont(&font);
	// A null label comes back as an empty string, so the code below needs no check.
	std::string label = ControlLook::TruncateEnd(font, Label(), face.Width() - 6);
	float width = StringWidth(label.c_str());
	// The + 1 turns the rectangle's width into a pixel count: a face from 0 to 74 with 40 pixels
	// of text starts it at floor((75 - 40) / 2) = 17.
	float x = std::floor(face.left + (face.Width() + 1 - width) / 2);
	float y = ControlLook::CenteredBaseline(font, face);
	SetDrawingMode(B_OP_OVER);
	SetHighColor(LabelColor());
	DrawString(label.c_str(), BPoint(x, y));
	SetDrawingMode(B_OP_COPY);
	if (IsFocus() && Window() != nullptr && Window()->IsActive()) {
		font_height fh;
		font.GetHeight(&fh);
		// The focus line is two rows high, so the limit keeps its second row just above the bottom
		// edge of the face.
		float line = std::min(y + std::ceil(fh.descent), face.bottom - 2);
		ControlLook::DrawFocusLine(this, x, x + width - 1, line);
	}
}

void BButton::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	SetValue(B_CONTROL_ON);
	SetTracking(true);
	// Pointer events keep arriving while the pointer is outside the view, so a release there still
	// ends the press.
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
	(void)where;
}

void BButton::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (IsTracking())
		SetValue(Bounds().Contains(where) ? B_CONTROL_ON : B_CONTROL_OFF);
	BControl::MouseMoved(where, transit, dragMessage);
}

void BButton::MouseUp(BPoint where)
{
	if (!IsTracking())
		return;
	SetTracking(false);
	bool inside = Bounds().Contains(where);
	// Reset before invoking, so the message carries the value 0.
	SetValue(B_CONTROL_OFF);
	if (inside)
		Invoke();
}

void BButton::KeyDown(const char* bytes, int32 numBytes)
{
	// Replaces the toggle in BControl, since a button has no lasting on state. A disabled button
	// still swallows these keys.
	if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER)) {
		if (IsEnabled())
			Invoke();
		return;
	}
	BView::KeyDown(bytes, numBytes);
}

void BButton::GetPreferredSize(float* width, float* height)
{
	font_height fh;
	GetFontHeight(&fh);
	float inset = fDefault ? 2 * kDefaultInset : 0;
	if (width != nullptr) {
		// A 40 pixel label needs 60 but gets the minimum of 75, or 81 on a default button.
		const char* label = Label() != nullptr ? Label() : "";
		*width = std::max(75.0f, std::ceil(StringWidth(label)) + 20) + inset;
	}
	if (height != nullptr)
		*height = std::ceil(fh.ascent + fh.descent + fh.leading) + 9 + inset;
}

status_t BButton::Invoke(BMessage* message)
{
	// Show the press for keyboard and default-button invocations too.
	Sync();
	return BControl::Invoke(message);
}

void BButton::MakeDefault(bool state)
{
	// Without this a repeated call would grow or shrink the frame again.
	if (state == fDefault)
		return;
	fDefault = state;
	// Moving by 3 and growing by 6 keeps the centre: a span of 10 to 84 becomes 7 to 87, and
	// FaceRect brings it back to 10 to 84.
	float d = state ? kDefaultInset : -kDefaultInset;
	MoveBy(-d, -d);
	ResizeBy(2 * d, 2 * d);
	if (Window() != nullptr) {
		if (state)
			Window()->SetDefaultButton(this);
		else if (Window()->DefaultButton() == this)
			Window()->SetDefaultButton(nullptr);
	}
	Invalidate();
}
