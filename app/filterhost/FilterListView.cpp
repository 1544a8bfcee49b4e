/*
 * Serves as a list of filters that reports clicks and selections to the application and, when it
 * is the active list, lets the user reorder entries by dragging. MouseDown decides whether a press
 * is a drag, Pulse draws the blue drop line while it lasts, and MouseUp moves the entry. They
 * share fDragFlag, the point of the press and the ends of the last line drawn. Pulse reaches the
 * view only if the creator's flags ask for it.
 */
#include "FilterListView.h"

#include "ClickNotice.h"
#include "MessageCodes.h"

#include <Application.h>
#include <ListItem.h>
#include <Message.h>
#include <OS.h>
#include <Window.h>

FilterListView::FilterListView(BRect frame, const char* name, int32 listCode, list_view_type type,
                               uint32 resizingMode, uint32 flags)
    : BListView(frame, name, type, resizingMode, flags), fListCode(listCode)
{
}

FilterListView::~FilterListView()
{
	RemoveAllEntries();
}

bool FilterListView::IsActiveList() const
{
	// The list code is both the list's identity and the code of the message SelectionChanged
	// posts.
	return fListCode == kActiveFilterSelected;
}

void FilterListView::MouseDown(BPoint where)
{
	fDragFlag = false;
	// Waits until the button is released or the mouse moves, looking every 40 milliseconds. The
	// window's thread is held meanwhile. A drag needs at least two entries and a press on one of
	// them.
	for (;;) {
		BPoint now;
		uint32 buttons = 0;
		GetMouse(&now, &buttons, false);
		if (buttons == 0)
			break;
		if (now == where) {
			snooze(40000);
			continue;
		}
		if (CountItems() > 1 && IndexOf(where) >= 0)
			fDragFlag = true;
		break;
	}
	fMouseDownPoint = where;

	BMessage clicked = ClickNotice(kFilterListClicked, where, Window());
	clicked.AddInt32("list_type", fListCode);
	if (be_app != nullptr)
		be_app->PostMessage(&clicked);
	BListView::MouseDown(where);
}

void FilterListView::MouseUp(BPoint where)
{
	if (where != fMouseDownPoint) {
		if (!fDragFlag) {
			BListView::MouseUp(where);
			return;
		}
		if (IsActiveList()) {
			fDragFlag = false;
			// A drop beyond the entries counts as a drop on the last one. Dragging A from index 0
			// to 2 in A, B, C, D gives B, C, A, D.
			int32 target = IndexOf(where);
			if (target < 0)
				target = CountItems() - 1;
			int32 from = IndexOf(fMouseDownPoint);
			if (from >= 0 && target >= 0 && from != target)
				MoveItem(from, target);
			InvalidateDropLine();
		}
	}
	if (fDragFlag && IsActiveList()) {
		fDragFlag = false;
		InvalidateDropLine();
	}
	BListView::MouseUp(where);
}

void FilterListView::Pulse()
{
	if (!fDragFlag || !IsActiveList())
		return;
	BRect frame = Frame();
	BPoint mouse;
	uint32 buttons = 0;
	GetMouse(&mouse, &buttons, false);
	BPoint start(frame.left, mouse.y);
	BPoint end(frame.right - 5, mouse.y);
	// The old line is wiped before the new ends are stored, since InvalidateDropLine works from
	// the stored ones.
	if (start != fLineStart || end != fLineEnd) {
		InvalidateDropLine();
		rgb_color high = HighColor();
		float pen = PenSize();
		SetPenSize(1);
		SetHighColor(0, 0, 255);
		StrokeLine(start, end);
		SetPenSize(pen);
		SetHighColor(high);
	}
	fLineStart = start;
	fLineEnd = end;
	// With the button up the tracking ends, and the ends just stored let the new line be wiped
	// too.
	if (buttons == 0) {
		fDragFlag = false;
		InvalidateDropLine();
	}
}

void FilterListView::SelectionChanged()
{
	BMessage selected(fListCode);
	if (be_app != nullptr)
		be_app->PostMessage(&selected);
	BListView::SelectionChanged();
}

bool FilterListView::InitiateDrag(BPoint, int32, bool)
{
	// Reordering is tracked by this class; the list's own drag stays off.
	return true;
}

void FilterListView::AddEntry(const char* text)
{
	AddItem(new BStringItem(text, 0, true));
}

const char* FilterListView::EntryText(int32 index) const
{
	// An index outside the list gives a null item and so an empty text.
	auto* item = dynamic_cast<BStringItem*>(ItemAt(index));
	return item != nullptr ? item->Text() : "";
}

void FilterListView::RemoveAllEntries()
{
	// The list does not own its items, so each is deleted once removed. Going backwards keeps the
	// remaining indices valid.
	for (int32 i = CountItems() - 1; i >= 0; i--)
		delete RemoveItem(i);
}

void FilterListView::InvalidateDropLine()
{
	Invalidate(BRect(fLineStart.x, fLineStart.y - 0.5f, fLineEnd.x, fLineEnd.y + 0.5f));
}
