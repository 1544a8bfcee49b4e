/*
 * Measures and draws list entries. Update() must run with the list's font before the height, width
 * and baseline are right, and DrawItem() then relies on that baseline. Changing the text does not
 * measure it again; that waits for the next Update().
 */
#include "ListItem.h"

#include <ControlLook.h>
#include <Font.h>
#include <View.h>

#include <cmath>

BListItem::BListItem(uint32 outlineLevel, bool expanded) : fLevel(outlineLevel), fExpanded(expanded)
{
}

BListItem::~BListItem() = default;

void BListItem::Update(BView* owner, const BFont* font)
{
	font_height fh;
	font->GetHeight(&fh);
	// Rounds each part up and adds 2 pixels: ascent 9.3, descent 2.1 and no leading give 10 + 3 +
	// 2 = 15.
	fHeight = std::ceil(fh.ascent) + std::ceil(fh.descent) + std::ceil(fh.leading) + 2;
	fWidth = owner != nullptr ? owner->Bounds().Width() : 0;
}

BStringItem::BStringItem(const char* text, uint32 outlineLevel, bool expanded)
    : BListItem(outlineLevel, expanded), fText(text != nullptr ? text : "")
{
}

BStringItem::~BStringItem() = default;

void BStringItem::DrawItem(BView* owner, BRect frame, bool complete)
{
	rgb_color low = owner->ViewColor();
	rgb_color text = owner->HighColor();
	if (IsSelected() || complete) {
		rgb_color fill = IsSelected() ? ControlLook::Tint(low, -22) : low;
		owner->SetHighColor(fill);
		owner->SetLowColor(fill);
		owner->FillRect(frame);
	}
	owner->SetHighColor(IsEnabled() ? text : ControlLook::kDisabledText);
	owner->SetDrawingMode(B_OP_OVER);
	owner->DrawString(fText.c_str(), BPoint(frame.left + 4, frame.top + fBaselineOffset));
	owner->SetDrawingMode(B_OP_COPY);
	// The view is shared by all its items and the next one takes its text colour from HighColor(),
	// so both colours are put back.
	owner->SetHighColor(text);
	owner->SetLowColor(low);
}

void BStringItem::Update(BView* owner, const BFont* font)
{
	BListItem::Update(owner, font);
	font_height fh;
	font->GetHeight(&fh);
	fBaselineOffset = 1 + std::ceil(fh.ascent + fh.leading / 2);
	SetWidth(std::ceil(font->StringWidth(fText.c_str())) + 8);
}

void BStringItem::SetText(const char* text)
{
	fText = text != nullptr ? text : "";
}
