/*
 * Draws a bar that fills with the ratio of a current value to a maximum, under one line of labels
 * and texts. Values come in through Update and SetTo, or as messages that MessageReceived turns
 * into Update and Reset; Update ends in SetTo, which clamps the value. Setters store state and
 * invalidate, and Draw derives positions anew from that state and the font. BarFrame and
 * GetPreferredSize share the same sum of text line, gap and bar, so they must change together.
 */
#include "StatusBar.h"

#include <AppDefs.h>
#include <ControlLook.h>
#include <Font.h>
#include <Message.h>

#include <algorithm>
#include <cmath>

BStatusBar::BStatusBar(BRect frame, const char* name, const char* label, const char* trailingLabel)
    : BView(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
      fLabel(label != nullptr ? label : ""),
      fTrailingLabel(trailingLabel != nullptr ? trailingLabel : "")
{
	SetViewColor(ControlLook::kPanel);
	SetLowColor(ControlLook::kPanel);
	SetHighColor(ControlLook::kText);
	SetFont(be_plain_font);
}

BStatusBar::~BStatusBar() = default;

void BStatusBar::AttachedToWindow()
{
	if (Parent() != nullptr && Parent()->ViewColor() != B_TRANSPARENT_COLOR) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
	// A frame too low for the text line and the bar grows to hold them.
	float w = 0, h = 0;
	GetPreferredSize(&w, &h);
	if (Bounds().Height() < h)
		ResizeTo(Bounds().Width(), h);
	BView::AttachedToWindow();
}

float BStatusBar::TextLineHeight() const
{
	font_height fh;
	GetFontHeight(&fh);
	return std::ceil(fh.ascent + fh.descent);
}

// With a text line of 15 and a bar height of 16 in bounds from 0, the bar spans 17 to 32: the last
// pixel is inside the rectangle, hence the - 1.
BRect BStatusBar::BarFrame() const
{
	BRect b = Bounds();
	float top = b.top + TextLineHeight() + 2;
	return BRect(b.left, top, b.right, top + fBarHeight - 1);
}

void BStatusBar::Draw(BRect)
{
	rgb_color textColor = HighColor();
	font_height fh;
	GetFontHeight(&fh);
	BRect b = Bounds();
	float baseline = b.top + std::ceil(fh.ascent);

	SetDrawingMode(B_OP_OVER);
	float x = b.left;
	if (!fLabel.empty()) {
		DrawString(fLabel.c_str(), BPoint(x, baseline));
		x += StringWidth(fLabel.c_str()) + 4;
	}
	DrawString(fText.c_str(), BPoint(x, baseline));
	float right = b.right;
	if (!fTrailingLabel.empty()) {
		right -= StringWidth(fTrailingLabel.c_str());
		DrawString(fTrailingLabel.c_str(), BPoint(right, baseline));
		right -= 4;
	}
	if (!fTrailingText.empty())
		DrawString(fTrailingText.c_str(),
		           BPoint(right - StringWidth(fTrailingText.c_str()), baseline));
	SetDrawingMode(B_OP_COPY);

	BRect bar = BarFrame();
	ControlLook::DrawSunkenFrame(this, bar);
	BRect inside = bar.InsetByCopy(2, 2);
	if (inside.IsValid()) {
		// Width() is one less than the number of pixels, so 1 is added: 100 pixels at value 25 of
		// 100 fill 25, from left to left + 24. A maximum of 0 would divide by zero and counts as
		// empty.
		float filled = fMax > 0 ? std::floor((inside.Width() + 1) * fCurrent / fMax) : 0;
		SetHighColor(ControlLook::kDocument);
		FillRect(inside);
		if (filled > 0) {
			SetHighColor(fBarColor);
			FillRect(BRect(inside.left, inside.top, inside.left + filled - 1, inside.bottom));
		}
	}
	// Draw reads the text colour from the high colour, so it must be put back for the next call.
	SetHighColor(textColor);
}

void BStatusBar::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case B_UPDATE_STATUS_BAR: {
		float delta = 0;
		message->FindFloat("delta", &delta);
		const char* text = nullptr;
		const char* trailing = nullptr;
		message->FindString("text", &text);
		message->FindString("trailing_text", &trailing);
		Update(delta, text, trailing);
		break;
	}
	case B_RESET_STATUS_BAR: {
		const char* label = nullptr;
		const char* trailing = nullptr;
		message->FindString("label", &label);
		message->FindString("trailing_label", &trailing);
		Reset(label, trailing);
		break;
	}
	default:
		BView::MessageReceived(message);
	}
}

void BStatusBar::GetPreferredSize(float* width, float* height)
{
	if (width != nullptr)
		*width = std::ceil(StringWidth(fLabel.c_str()) + StringWidth(fTrailingLabel.c_str())) + 40;
	if (height != nullptr)
		*height = TextLineHeight() + 2 + fBarHeight - 1;
}

void BStatusBar::SetBarColor(rgb_color color)
{
	fBarColor = color;
	Invalidate();
}

void BStatusBar::SetBarHeight(float height)
{
	// At the minimum of 4 the inset of 2 on each side leaves no row inside, and Draw skips the
	// fill.
	fBarHeight = std::max(4.0f, height);
	float w = 0, h = 0;
	GetPreferredSize(&w, &h);
	if (Bounds().Height() < h)
		ResizeTo(Bounds().Width(), h);
	Invalidate();
}

void BStatusBar::SetText(const char* text)
{
	std::string next = text != nullptr ? text : "";
	if (next == fText)
		return;
	fText = next;
	Invalidate();
}

void BStatusBar::SetTrailingText(const char* text)
{
	std::string next = text != nullptr ? text : "";
	if (next == fTrailingText)
		return;
	fTrailingText = next;
	Invalidate();
}

void BStatusBar::SetMaxValue(float max)
{
	fMax = std::max(0.0f, max);
	fCurrent = std::min(fCurrent, fMax);
	Invalidate();
}

void BStatusBar::Update(float delta, const char* text, const char* trailingText)
{
	SetTo(fCurrent + delta, text, trailingText);
}

void BStatusBar::SetTo(float value, const char* text, const char* trailingText)
{
	// clamp needs an upper bound that is not below 0, which SetMaxValue ensures.
	float next = std::clamp(value, 0.0f, fMax);
	if (next != fCurrent) {
		fCurrent = next;
		Invalidate(BarFrame());
	}
	if (text != nullptr)
		SetText(text);
	if (trailingText != nullptr)
		SetTrailingText(trailingText);
}

// Null empties a label here, whereas null texts in SetTo leave the old ones; the maximum also
// returns to 100, so a custom one must be set again.
void BStatusBar::Reset(const char* label, const char* trailingLabel)
{
	fLabel = label != nullptr ? label : "";
	fTrailingLabel = trailingLabel != nullptr ? trailingLabel : "";
	fText.clear();
	fTrailingText.clear();
	fCurrent = 0;
	fMax = 100;
	Invalidate();
}
