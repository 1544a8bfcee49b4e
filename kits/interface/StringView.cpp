/*
 * Draws a single string on the bottom edge of the frame, placed left, right or centred by its
 * measured width. SetText and SetAlignment store the new value and invalidate; Draw measures again
 * each time, so no layout is kept that could go stale.
 */
#include "StringView.h"

#include <ControlLook.h>
#include <Font.h>

#include <cmath>

BStringView::BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode,
                         uint32 flags)
    : BView(frame, name, resizingMode, flags), fText(text != nullptr ? text : "")
{
	SetViewColor(ControlLook::kPanel);
	SetLowColor(ControlLook::kPanel);
	SetHighColor(ControlLook::kText);
	SetFont(be_plain_font);
}

BStringView::~BStringView() = default;

void BStringView::AttachedToWindow()
{
	// A transparent parent has no colour to take over, so the panel colour stays.
	if (Parent() != nullptr && Parent()->ViewColor() != B_TRANSPARENT_COLOR) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
	BView::AttachedToWindow();
}

void BStringView::Draw(BRect)
{
	if (fText.empty())
		return;
	BFont font;
	GetFont(&font);
	BRect bounds = Bounds();
	float width = StringWidth(fText.c_str());
	float x = bounds.left;
	// Centring counts pixels, hence Width() + 1: a 40 wide text in a 100 pixel frame starts at 30,
	// and floor keeps the start on a whole pixel.
	if (fAlign == B_ALIGN_RIGHT)
		x = bounds.right - width;
	else if (fAlign == B_ALIGN_CENTER)
		x = std::floor(bounds.left + (bounds.Width() + 1 - width) / 2);
	// The text sits on the frame's bottom: a frame taller than its text leaves the space above
	// it free, where the label above may reach into it.
	font_height height;
	font.GetHeight(&height);
	SetDrawingMode(B_OP_OVER);
	DrawString(fText.c_str(), BPoint(x, bounds.bottom - std::ceil(height.descent)));
	SetDrawingMode(B_OP_COPY);
}

void BStringView::GetPreferredSize(float* width, float* height)
{
	font_height fh;
	GetFontHeight(&fh);
	if (width != nullptr)
		*width = std::ceil(StringWidth(fText.c_str()));
	if (height != nullptr)
		*height = std::ceil(fh.ascent + fh.descent + fh.leading);
}

void BStringView::SetText(const char* text)
{
	std::string next = text != nullptr ? text : "";
	if (next == fText)
		return;
	fText = next;
	Invalidate();
}

void BStringView::SetAlignment(alignment flag)
{
	fAlign = flag;
	Invalidate();
}
