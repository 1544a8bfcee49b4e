/*
 * Draws one row of the file list: a small glyph, the name, the size and the date, placed by
 * kPoseColumns. Update measures the font and sets the row's height and the baseline that DrawItem
 * uses, so it has to run again when the font changes. The row holds its own PanelEntry, which the
 * list hands out by pointer.
 */
#include "PoseItem.h"

#include "PoseColumns.h"

#include <ControlLook.h>
#include <Font.h>
#include <View.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace BPrivate {

PoseItem::PoseItem(const PanelEntry& entry) : fEntry(entry) {}

// Units step by 1024: 1023 gives "1023 bytes" and 1536 gives "1.5 KiB".
std::string PoseItem::SizeText(const PanelEntry& entry)
{
	if (entry.isFolder)
		return "-";
	char text[32];
	double size = (double)entry.size;
	if (entry.size < 1024)
		snprintf(text, sizeof(text), "%lld bytes", (long long)entry.size);
	else if (size < 1024.0 * 1024)
		snprintf(text, sizeof(text), "%.1f KiB", size / 1024);
	else if (size < 1024.0 * 1024 * 1024)
		snprintf(text, sizeof(text), "%.1f MiB", size / (1024.0 * 1024));
	else
		snprintf(text, sizeof(text), "%.1f GiB", size / (1024.0 * 1024 * 1024));
	return text;
}

// Local time to the minute; a time that localtime_r cannot convert gives an empty text.
std::string PoseItem::DateText(time_t when)
{
	struct tm local;
	if (localtime_r(&when, &local) == nullptr)
		return "";
	char text[32];
	strftime(text, sizeof(text), "%Y-%m-%d %H:%M", &local);
	return text;
}

void PoseItem::Update(BView* owner, const BFont* font)
{
	BListItem::Update(owner, font);
	font_height fh;
	font->GetHeight(&fh);
	// Both parts are rounded up, with 2 pixels above and below. An ascent of 9.3 and a descent of
	// 2.6 give a height of 10 + 3 + 4 = 17 and a baseline of 12.
	SetHeight(std::ceil(fh.ascent) + std::ceil(fh.descent) + 4);
	fBaseline = 2 + std::ceil(fh.ascent);
	SetWidth(kPoseRowWidth);
}

void PoseItem::DrawGlyph(BView* owner, BRect frame) const
{
	// A folder is a tabbed box, a file a page; a link gets a small mark in its corner.
	float size = std::min(10.0f, frame.Height() - 4);
	// At most 10 wide, so it fits in the 14 that DrawItem leaves before the name.
	BRect glyph(frame.left + kPoseColumns[kNameColumn].left, frame.top + 2,
	            frame.left + kPoseColumns[kNameColumn].left + size, frame.top + 2 + size);
	if (fEntry.isFolder) {
		owner->SetHighColor(230, 190, 80);
		owner->FillRect(glyph);
		owner->SetHighColor(150, 110, 30);
		owner->StrokeRect(glyph);
		owner->StrokeLine(glyph.LeftTop(), BPoint(glyph.left + size / 2, glyph.top));
	} else {
		owner->SetHighColor(ControlLook::kDocument);
		owner->FillRect(glyph);
		owner->SetHighColor(ControlLook::kDarkShadow);
		owner->StrokeRect(glyph);
	}
	if (fEntry.isLink) {
		owner->SetHighColor(fEntry.isBroken ? make_color(200, 0, 0) : make_color(0, 0, 160));
		owner->FillRect(BRect(glyph.right - 3, glyph.bottom - 3, glyph.right, glyph.bottom));
	}
}

void PoseItem::DrawItem(BView* owner, BRect frame, bool complete)
{
	rgb_color low = owner->ViewColor();
	rgb_color text = ControlLook::kText;
	// An unselected row is filled only on request; otherwise its background is taken to be there
	// already.
	if (IsSelected() || complete) {
		rgb_color fill = IsSelected() ? ControlLook::kSelection : low;
		owner->SetHighColor(fill);
		owner->SetLowColor(fill);
		owner->FillRect(frame);
	}
	DrawGlyph(owner, frame);

	BFont font;
	owner->GetFont(&font);
	// B_OP_OVER leaves the pixels between the letters alone, so the selection fill shows through.
	owner->SetDrawingMode(B_OP_OVER);
	owner->SetHighColor(text);
	float glyphRoom = 14;
	const PoseColumnGeometry& name = kPoseColumns[kNameColumn];
	std::string shown = ControlLook::TruncateEnd(font, fEntry.name.c_str(), name.width - glyphRoom);
	owner->DrawString(shown.c_str(),
	                  BPoint(frame.left + name.left + glyphRoom, frame.top + fBaseline));

	// Sizes line up on the right of their column.
	std::string size = SizeText(fEntry);
	const PoseColumnGeometry& sizeColumn = kPoseColumns[kSizeColumn];
	// A text 50 wide starts at 238 + 80 - 50 = 268 and ends at 318.
	float sizeWidth = owner->StringWidth(size.c_str());
	owner->DrawString(
	    size.c_str(),
	    BPoint(frame.left + sizeColumn.left + sizeColumn.width - sizeWidth, frame.top + fBaseline));

	std::string date = DateText(fEntry.modified);
	owner->DrawString(date.c_str(), BPoint(frame.left + kPoseColumns[kDateColumn].left + 8,
	                                       frame.top + fBaseline));
	// The view is shared by all rows, so its mode and low color are put back for the next one.
	owner->SetDrawingMode(B_OP_COPY);
	owner->SetLowColor(low);
}

} // namespace BPrivate
