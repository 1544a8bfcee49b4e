/*
 * Draws one bevelled cell per list column, placed from the shared kPoseColumns geometry, and marks
 * the column the pose view currently sorts by. A click becomes a kPanelSortColumn message with the
 * column index, posted to the window; no sort state is changed here. Draw asks the pose view for
 * column and direction each time, so a new order shows only once this view is redrawn.
 */
#include "TitleView.h"

#include "PanelMessages.h"
#include "PoseColumns.h"
#include "PoseView.h"

#include <ControlLook.h>
#include <Message.h>
#include <Window.h>

namespace BPrivate {

namespace {

const char* const kTitles[kColumnCount] = {"Name", "Size", "Modified"};

} // namespace

TitleView::TitleView(BRect frame, PoseView* poseView)
    : BView(frame, "TitleView", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW),
      fPoseView(poseView)
{
	SetViewColor(ControlLook::kButtonFace);
}

void TitleView::Draw(BRect)
{
	BRect bounds = Bounds();
	SetLowColor(ViewColor());
	font_height fh;
	GetFontHeight(&fh);
	float baseline = bounds.top + 2 + fh.ascent;
	for (int i = 0; i < kColumnCount; i++) {
		const PoseColumnGeometry& column = kPoseColumns[i];
		// The cell overhangs its column: one at 100 with width 50 gets a cell from 96 to 153.
		BRect cell(column.left - 4, bounds.top, column.left + column.width + 3, bounds.bottom);
		ControlLook::DrawBevel(this, cell, true);
		SetHighColor(ControlLook::kText);
		DrawString(kTitles[i], BPoint(column.left + (i == kNameColumn ? 14 : 4), baseline));
		if (fPoseView != nullptr && fPoseView->SortColumn() == i) {
			// Up for ascending, down for descending.
			BRect arrow(cell.right - 12, cell.top + 4, cell.right - 4, cell.bottom - 4);
			ControlLook::DrawArrow(this, arrow, fPoseView->SortAscending() ? 2 : 3, true);
		}
	}
}

void TitleView::MouseDown(BPoint where)
{
	int column = ColumnAt(where.x);
	if (column < 0 || Window() == nullptr)
		return;
	BMessage message(kPanelSortColumn);
	message.AddInt32("column", column);
	Window()->PostMessage(&message, Window());
}

} // namespace BPrivate
