/*
 * Shows a column of items and turns mouse and key input into selection and invocation. The
 * selected state lives in the items, while the list keeps indexes for the anchor, the last touched
 * item and the one being tracked. Positions come from a cached table of tops that is rebuilt on
 * demand, so a change to items or heights must call InvalidateLayout() before positions are used
 * again. Selection changes end in NotifySelectionChanged(), which sends through Invoke() and so
 * carries the selected indexes. Items are never deleted here; they stay the caller's.
 */
#include "ListView.h"

#include <AppDefs.h>
#include <ControlLook.h>
#include <Font.h>
#include <List.h>
#include <Message.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <Window.h>

#include <algorithm>
#include <cmath>

BListView::BListView(BRect frame, const char* name, list_view_type type, uint32 resizingMode,
                     uint32 flags)
    : BView(frame, name, resizingMode, flags), fType(type)
{
	SetViewColor(ControlLook::kDocument);
	SetLowColor(ControlLook::kDocument);
	SetHighColor(ControlLook::kText);
	SetFont(be_plain_font);
}

BListView::~BListView()
{
	// BInvoker frees the invocation message; only the selection message is this class's own to
	// free.
	delete fSelectionMessage;
}

void BListView::AttachedToWindow()
{
	BView::AttachedToWindow();
	// Items added before there was a window have not been measured, because UpdateItem() does
	// nothing without one. They are measured here, before the scroll bars need their sizes.
	for (BListItem* item : fItems)
		UpdateItem(item);
	InvalidateLayout();
	if (!Messenger().IsValid() && Window() != nullptr)
		SetTarget(Window());
	UpdateScrollBars();
}

void BListView::UpdateItem(BListItem* item)
{
	if (Window() == nullptr)
		return;
	BFont font;
	GetFont(&font);
	item->Update(this, &font);
}

// Only marks the table as stale. Several changes in a row therefore cost one rebuild, at the next
// ValidateLayout().
void BListView::InvalidateLayout()
{
	fLayoutValid = false;
}

// Fills fTops with the top of each item plus one last entry for the total height: heights 15 and
// 20.7 give 0, 15, 35. The minimum of 1 keeps the tops strictly rising, which the binary searches
// in Draw() and IndexOf() need to find one definite item.
void BListView::ValidateLayout() const
{
	if (fLayoutValid && fTops.size() == fItems.size() + 1)
		return;
	fTops.resize(fItems.size() + 1);
	float top = 0;
	for (size_t i = 0; i < fItems.size(); i++) {
		fTops[i] = top;
		top += std::max(1.0f, std::floor(fItems[i]->Height()));
	}
	fTops[fItems.size()] = top;
	fLayoutValid = true;
}

float BListView::ItemTop(int32 index) const
{
	ValidateLayout();
	// CountItems() itself is a valid index here and gives the bottom of the list.
	index = std::clamp(index, (int32)0, CountItems());
	return fTops[index];
}

BRect BListView::ItemFrame(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return BRect();
	BRect b = Bounds();
	// Both edges belong to the frame, so an item 15 high at top 0 covers rows 0 to 14.
	return BRect(b.left, ItemTop(index), b.right, ItemTop(index + 1) - 1);
}

// Repaints from an item down to the end of the view or of the list, whichever is lower, since
// everything below a changed row may move.
void BListView::InvalidateFrom(int32 index)
{
	BRect b = Bounds();
	Invalidate(BRect(b.left, ItemTop(index), b.right, std::max(b.bottom, ItemTop(CountItems()))));
}

void BListView::InvalidateItem(int32 index)
{
	BRect frame = ItemFrame(index);
	if (frame.IsValid())
		Invalidate(frame);
}

void BListView::Draw(BRect updateRect)
{
	ValidateLayout();
	int32 count = CountItems();
	// First item that reaches the update area.
	auto first = std::upper_bound(fTops.begin(), fTops.end() - 1, updateRect.top);
	// The search stops at the first top beyond the update area, so the item before it is the one
	// that reaches in. With tops 0, 15, 35 and an update starting at 20 this gives item 1. The
	// lower limit covers an update that starts above the list.
	int32 index = std::max((int32)0, (int32)(first - fTops.begin()) - 1);
	for (; index < count; index++) {
		BRect frame = ItemFrame(index);
		if (frame.top > updateRect.bottom)
			break;
		if (!frame.Intersects(updateRect))
			continue;
		fItems[index]->DrawItem(this, frame, false);
	}
	// Inside a scroll view the focus is shown by that view's border instead.
	if (fScrollView == nullptr && IsFocus() && Window() != nullptr && Window()->IsActive()) {
		SetHighColor(ControlLook::kFocus);
		StrokeRect(Bounds());
		SetHighColor(ControlLook::kText);
	}
}

void BListView::MakeFocus(bool focus)
{
	BView::MakeFocus(focus);
	if (fScrollView != nullptr)
		fScrollView->SetBorderHighlighted(focus);
	else
		Invalidate();
}

void BListView::WindowActivated(bool active)
{
	if (fScrollView != nullptr)
		fScrollView->SetBorderHighlighted(active && IsFocus());
	else if (IsFocus())
		Invalidate(); // the focus frame is drawn only while the window is active
	BView::WindowActivated(active);
}

void BListView::TargetedByScrollView(BScrollView* scrollView)
{
	fScrollView = scrollView;
	BView::TargetedByScrollView(scrollView);
}

void BListView::ScrollTo(BPoint where)
{
	// The view moves first because the bars take their values from the new Bounds().
	BView::ScrollTo(where);
	BScrollBar* bars[2] = {ScrollBar(B_HORIZONTAL), ScrollBar(B_VERTICAL)};
	if (fScrollView != nullptr) {
		bars[0] = fScrollView->ScrollBar(B_HORIZONTAL);
		bars[1] = fScrollView->ScrollBar(B_VERTICAL);
	}
	if (bars[0] != nullptr)
		bars[0]->SetValue(Bounds().left);
	if (bars[1] != nullptr)
		bars[1]->SetValue(Bounds().top);
}

void BListView::UpdateScrollBars()
{
	BScrollBar* vertical =
	    fScrollView != nullptr ? fScrollView->ScrollBar(B_VERTICAL) : ScrollBar(B_VERTICAL);
	BScrollBar* horizontal =
	    fScrollView != nullptr ? fScrollView->ScrollBar(B_HORIZONTAL) : ScrollBar(B_HORIZONTAL);
	BRect b = Bounds();
	if (vertical != nullptr) {
		// Content 300 high in a view of 100 gives a range of 0 to 200 and a proportion of one
		// third. The 1 added to the height counts the last pixel row.
		float total = ItemTop(CountItems());
		float visible = b.Height() + 1;
		vertical->SetRange(0, std::max(0.0f, total - visible));
		vertical->SetProportion(total > 0 ? std::min(1.0f, visible / total) : 1);
		// The first item's height stands for a line. A page is the visible height less one line,
		// so a row stays in view when paging.
		float step = CountItems() > 0 ? std::max(1.0f, fItems[0]->Height()) : 16;
		vertical->SetSteps(step, std::max(step, visible - step));
	}
	if (horizontal != nullptr) {
		float widest = 0;
		for (BListItem* item : fItems)
			widest = std::max(widest, item->Width());
		float visible = b.Width() + 1;
		horizontal->SetRange(0, std::max(0.0f, widest - visible));
		horizontal->SetProportion(widest > 0 ? std::min(1.0f, visible / widest) : 1);
		horizontal->SetSteps(10, std::max(10.0f, visible - 10));
	}
}

void BListView::FrameResized(float width, float height)
{
	UpdateScrollBars();
	Invalidate();
	BView::FrameResized(width, height);
}

void BListView::GetPreferredSize(float* width, float* height)
{
	float widest = 0;
	for (BListItem* item : fItems)
		widest = std::max(widest, item->Width());
	if (width != nullptr)
		*width = std::max(widest, Bounds().Width());
	if (height != nullptr)
		*height = std::max(ItemTop(CountItems()) - 1, 0.0f);
}

// The selection.

void BListView::NotifySelectionChanged()
{
	// The hook runs before the message is sent. The message then passes through this class's
	// Invoke(), which adds the selected indexes to a copy.
	SelectionChanged();
	if (fSelectionMessage != nullptr)
		InvokeNotify(fSelectionMessage, B_CONTROL_MODIFIED);
}

// Reports whether anything changed instead of notifying, so that callers can send one notification
// for a whole operation. A range of 0 to -1 contains no item and so deselects everything.
bool BListView::DeselectOutside(int32 from, int32 to)
{
	bool changed = false;
	for (int32 i = 0; i < CountItems(); i++) {
		if ((i < from || i > to) && fItems[i]->IsSelected()) {
			fItems[i]->Deselect();
			InvalidateItem(i);
			changed = true;
		}
	}
	return changed;
}

void BListView::Select(int32 index, bool extend)
{
	if (index < 0 || index >= CountItems())
		return;
	bool changed = false;
	if (!extend || fType == B_SINGLE_SELECTION_LIST)
		changed = DeselectOutside(index, index);
	if (!fItems[index]->IsSelected()) {
		fItems[index]->Select();
		InvalidateItem(index);
		changed = true;
	}
	// The anchor and last index move even when the item was already selected, a case that may send
	// no notification.
	fAnchor = index;
	fLastSelected = index;
	if (changed)
		NotifySelectionChanged();
}

// The ends may come in either order and are clipped to the list: -3 to 2 becomes 0 to 2, and a
// range wholly outside does nothing. For several items fAnchor is left alone and fLastSelected
// becomes the higher end, so callers that track a direction set both afterwards.
void BListView::Select(int32 from, int32 to, bool extend)
{
	if (from > to)
		std::swap(from, to);
	from = std::max(from, (int32)0);
	to = std::min(to, CountItems() - 1);
	if (from > to)
		return;
	if (fType == B_SINGLE_SELECTION_LIST) {
		// A single-selection list takes the higher end of the clipped range.
		Select(to, false);
		return;
	}
	bool changed = extend ? false : DeselectOutside(from, to);
	for (int32 i = from; i <= to; i++) {
		if (!fItems[i]->IsSelected()) {
			fItems[i]->Select();
			InvalidateItem(i);
			changed = true;
		}
	}
	fLastSelected = to;
	if (changed)
		NotifySelectionChanged();
}

bool BListView::IsItemSelected(int32 index) const
{
	BListItem* item = ItemAt(index);
	return item != nullptr && item->IsSelected();
}

// The index counts selected items, not rows: with rows 2, 5 and 7 selected, CurrentSelection(1) is
// 5. It returns -1 when there are fewer.
int32 BListView::CurrentSelection(int32 index) const
{
	if (index < 0)
		return -1;
	for (int32 i = 0; i < CountItems(); i++) {
		// The countdown runs only for selected items, because && skips it for the others.
		if (fItems[i]->IsSelected() && index-- == 0)
			return i;
	}
	return -1;
}

void BListView::Deselect(int32 index)
{
	BListItem* item = ItemAt(index);
	if (item == nullptr || !item->IsSelected())
		return;
	item->Deselect();
	InvalidateItem(index);
	NotifySelectionChanged();
}

void BListView::DeselectAll()
{
	if (DeselectOutside(0, -1))
		NotifySelectionChanged();
	fAnchor = fLastSelected = -1;
}

void BListView::DeselectExcept(int32 from, int32 to)
{
	if (from > to)
		std::swap(from, to);
	if (DeselectOutside(from, to))
		NotifySelectionChanged();
}

void BListView::SelectionChanged() {}

bool BListView::InitiateDrag(BPoint, int32, bool)
{
	return false;
}

void BListView::SetListType(list_view_type type)
{
	fType = type;
	if (fType == B_SINGLE_SELECTION_LIST) {
		// Going to single selection keeps the topmost selected item and drops the rest.
		int32 first = CurrentSelection(0);
		if (first >= 0 && DeselectOutside(first, first))
			NotifySelectionChanged();
	}
}

// Takes ownership and frees the previous message; null turns selection messages off.
void BListView::SetSelectionMessage(BMessage* message)
{
	if (message == fSelectionMessage)
		return;
	delete fSelectionMessage;
	fSelectionMessage = message;
}

void BListView::SetInvocationMessage(BMessage* message)
{
	SetMessage(message);
}

uint32 BListView::SelectionCommand() const
{
	return fSelectionMessage != nullptr ? fSelectionMessage->what : 0;
}

// Adds one "index" entry per selected row, in rising order, to a copy of the message. Selection
// notifications come through here too.
status_t BListView::Invoke(BMessage* message)
{
	BMessage copy;
	if (!MakeInvocation(message, this, &copy))
		return B_BAD_VALUE;
	for (int32 i = 0; i < CountItems(); i++)
		if (fItems[i]->IsSelected())
			copy.AddInt32("index", i);
	return BInvoker::Invoke(&copy);
}

// Items.

bool BListView::InsertItem(BListItem* item, int32 index)
{
	if (item == nullptr || index < 0 || index > CountItems())
		return false;
	fItems.insert(fItems.begin() + index, item);
	// Marks at or below the insertion point follow their items: an anchor of 3 becomes 4 after an
	// insertion at 1. A mark of -1 stays unset.
	if (fAnchor >= index)
		fAnchor++;
	if (fLastSelected >= index)
		fLastSelected++;
	InvalidateLayout();
	return true;
}

bool BListView::AddItem(BListItem* item)
{
	return AddItem(item, CountItems());
}

bool BListView::AddItem(BListItem* item, int32 atIndex)
{
	if (!InsertItem(item, atIndex))
		return false;
	UpdateItem(item);
	// Update() may have changed the item's height, so the positions are recomputed before they are
	// used for repainting.
	InvalidateLayout();
	if (Window() != nullptr) {
		InvalidateFrom(atIndex);
		UpdateScrollBars();
	}
	if (item->IsSelected())
		NotifySelectionChanged();
	return true;
}

bool BListView::AddList(BList* newItems)
{
	return newItems != nullptr && AddList(newItems, CountItems());
}

bool BListView::AddList(BList* newItems, int32 atIndex)
{
	if (newItems == nullptr || atIndex < 0 || atIndex > CountItems())
		return false;
	// One font for all: a long list is added in one step.
	BFont font;
	GetFont(&font);
	for (int32 i = 0; i < newItems->CountItems(); i++) {
		// BList holds untyped pointers, so the entries must have been stored as BListItem pointers
		// for this cast to be valid.
		auto* item = static_cast<BListItem*>(newItems->ItemAt(i));
		if (InsertItem(item, atIndex + i) && Window() != nullptr)
			item->Update(this, &font);
	}
	InvalidateLayout();
	if (Window() != nullptr) {
		// Items added below the visible ones change only the scroll bars.
		InvalidateFrom(atIndex);
		UpdateScrollBars();
	}
	return true;
}

// Keeps the three marks on the same items after a row is gone: a mark on the removed row becomes
// -1, and one below it moves up, as 5 becomes 4 when row 3 is removed.
void BListView::FixAnchorsAfterRemoval(int32 index)
{
	for (int32* mark : {&fAnchor, &fLastSelected, &fTrackIndex}) {
		if (*mark == index)
			*mark = -1;
		else if (*mark > index)
			(*mark)--;
	}
}

BListItem* BListView::RemoveItem(int32 index)
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	BListItem* item = fItems[index];
	// Done before the erase, while the layout still includes the item, so that the area the list
	// gives up at its end is repainted as well.
	if (Window() != nullptr)
		InvalidateFrom(index);
	fItems.erase(fItems.begin() + index);
	FixAnchorsAfterRemoval(index);
	InvalidateLayout();
	if (Window() != nullptr)
		UpdateScrollBars();
	// Notifies last, when the list no longer contains the item. The caller gets it back deselected
	// and is responsible for it.
	if (item->IsSelected()) {
		item->Deselect();
		NotifySelectionChanged();
	}
	return item;
}

bool BListView::RemoveItem(BListItem* item)
{
	// An unknown item gives index -1, which the other overload refuses.
	return RemoveItem(IndexOf(item)) != nullptr;
}

bool BListView::RemoveItems(int32 index, int32 count)
{
	if (index < 0 || count < 0 || index + count > CountItems())
		return false;
	bool selectionChanged = false;
	for (int32 i = 0; i < count; i++) {
		// The index stays the same because each erase moves the next item into its place. The
		// items are not returned, so a caller that must free them needs its own pointers
		// beforehand.
		BListItem* item = fItems[index];
		if (item->IsSelected()) {
			item->Deselect();
			selectionChanged = true;
		}
		fItems.erase(fItems.begin() + index);
		FixAnchorsAfterRemoval(index);
	}
	InvalidateLayout();
	if (Window() != nullptr) {
		Invalidate();
		UpdateScrollBars();
	}
	if (selectionChanged)
		NotifySelectionChanged();
	return true;
}

void BListView::MakeEmpty()
{
	if (fItems.empty())
		return;
	bool selectionChanged = false;
	// The selected state is stored in the items, which outlive their place in this list, so it is
	// cleared before they are let go.
	for (BListItem* item : fItems) {
		if (item->IsSelected()) {
			item->Deselect();
			selectionChanged = true;
		}
	}
	fItems.clear();
	fAnchor = fLastSelected = fTrackIndex = -1;
	InvalidateLayout();
	if (Window() != nullptr) {
		Invalidate();
		UpdateScrollBars();
		ScrollTo(BPoint(0, 0));
	}
	if (selectionChanged)
		NotifySelectionChanged();
}

// The old item is neither deleted nor deselected; a caller that needs it fetches it with ItemAt()
// first.
bool BListView::ReplaceItem(int32 index, BListItem* item)
{
	if (item == nullptr || index < 0 || index >= CountItems())
		return false;
	bool wasSelected = fItems[index]->IsSelected();
	fItems[index] = item;
	UpdateItem(item);
	InvalidateLayout();
	if (Window() != nullptr) {
		Invalidate();
		UpdateScrollBars();
	}
	if (wasSelected != item->IsSelected())
		NotifySelectionChanged();
	return true;
}

bool BListView::SwapItems(int32 a, int32 b)
{
	if (a < 0 || b < 0 || a >= CountItems() || b >= CountItems())
		return false;
	// The selected state moves with the items, while the anchor and last index stay on their rows.
	std::swap(fItems[a], fItems[b]);
	InvalidateLayout();
	InvalidateItem(a);
	InvalidateItem(b);
	// With unequal heights the rows between the two shift as well, so repainting the two frames is
	// not enough.
	if (fItems[a]->Height() != fItems[b]->Height())
		Invalidate();
	return true;
}

// The target is the item's final index: moving 1 to 3 in A B C D E gives A C D B E.
bool BListView::MoveItem(int32 from, int32 to)
{
	if (from < 0 || to < 0 || from >= CountItems() || to >= CountItems())
		return false;
	if (from == to)
		return true;
	BListItem* item = fItems[from];
	fItems.erase(fItems.begin() + from);
	fItems.insert(fItems.begin() + to, item);
	InvalidateLayout();
	// Rows outside the two positions keep their places, so only the span between them is
	// repainted.
	Invalidate(BRect(Bounds().left, ItemTop(std::min(from, to)), Bounds().right,
	                 ItemTop(std::max(from, to) + 1)));
	return true;
}

// The function is called as for qsort: its arguments point to BListItem pointers, not to the
// items. Items that compare equal keep their order.
void BListView::SortItems(int (*compare)(const void*, const void*))
{
	if (compare == nullptr || fItems.size() < 2)
		return;
	std::stable_sort(
	    fItems.begin(), fItems.end(),
	    [compare](BListItem* const& a, BListItem* const& b) { return compare(&a, &b) < 0; });
	InvalidateLayout();
	Invalidate();
}

BListItem* BListView::ItemAt(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	return fItems[index];
}

// Only y matters. With tops 0, 15, 35 a y of 15 is item 1, and 35 or more is -1, as is a negative
// y.
int32 BListView::IndexOf(BPoint point) const
{
	ValidateLayout();
	if (point.y < 0 || point.y >= fTops.back())
		return -1;
	auto it = std::upper_bound(fTops.begin(), fTops.end(), point.y);
	return (int32)(it - fTops.begin()) - 1;
}

int32 BListView::IndexOf(BListItem* item) const
{
	auto it = std::find(fItems.begin(), fItems.end(), item);
	return it == fItems.end() ? -1 : (int32)(it - fItems.begin());
}

void BListView::ScrollToSelection()
{
	int32 index = CurrentSelection(0);
	// The item touched last is preferred to the topmost selected one, so the view follows the
	// moving end of a range.
	if (fLastSelected >= 0 && IsItemSelected(fLastSelected))
		index = fLastSelected;
	if (index < 0)
		return;
	BRect frame = ItemFrame(index);
	BRect b = Bounds();
	if (frame.top < b.top)
		ScrollTo(BPoint(b.left, frame.top));
	else if (frame.bottom > b.bottom)
		ScrollTo(BPoint(b.left, std::max(0.0f, frame.bottom - b.Height())));
}

// Mouse and keys.

void BListView::MouseDown(BPoint where)
{
	int32 clicks = 1;
	int32 modifierKeys = 0;
	if (Window() != nullptr && Window()->CurrentMessage() != nullptr) {
		Window()->CurrentMessage()->FindInt32("clicks", &clicks);
		Window()->CurrentMessage()->FindInt32("modifiers", &modifierKeys);
	}
	if ((Flags() & B_NAVIGABLE) && !IsFocus())
		MakeFocus(true);
	int32 index = IndexOf(where);
	fTracking = false;
	if (index < 0) {
		// A click on empty space clears the selection, except with Shift or Command, where the
		// user is extending it.
		if (!(modifierKeys & (B_SHIFT_KEY | B_COMMAND_KEY)))
			DeselectAll();
		return;
	}
	bool wasSelected = fItems[index]->IsSelected();
	// The first click of a pair selects the item and makes it fLastSelected, so a second click on
	// the same item invokes. No tracking starts, so it cannot turn into a drag.
	if (clicks > 1 && wasSelected && index == fLastSelected) {
		Invoke();
		return;
	}
	bool extendKeys = (modifierKeys & (B_SHIFT_KEY | B_COMMAND_KEY)) != 0;
	if (fType == B_MULTIPLE_SELECTION_LIST && (modifierKeys & B_SHIFT_KEY)) {
		// The anchor stays fixed across Shift clicks: with anchor 2, a click on 5 selects 2 to 5
		// and a further one on 1 selects 1 to 2.
		int32 anchor = fAnchor >= 0 ? fAnchor : index;
		Select(std::min(anchor, index), std::max(anchor, index), false);
		// Selecting a range leaves fLastSelected at its higher end, so the clicked row is put back
		// here.
		fAnchor = anchor;
		fLastSelected = index;
	} else if (fType == B_MULTIPLE_SELECTION_LIST && (modifierKeys & B_COMMAND_KEY)) {
		if (wasSelected)
			Deselect(index);
		else
			Select(index, true);
		fAnchor = fLastSelected = index;
	} else if (!wasSelected)
		Select(index);
	else
		fLastSelected = index;

	// An already selected item keeps the whole selection for now, so that several items can be
	// dragged together. MouseUp() narrows it to one if no drag followed.
	fTracking = true;
	fDragged = false;
	fDragSelecting = false;
	fTrackWhere = where;
	fTrackIndex = index;
	fTrackWasSelected = wasSelected;
	fTrackModifiers = extendKeys;
	// Asks for pointer events outside the view too, so that tracking goes on when the pointer
	// leaves the list.
	SetMouseEventMask(B_POINTER_EVENTS, B_NO_POINTER_HISTORY);
}

void BListView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (fTracking && !fDragged && dragMessage == nullptr) {
		int32 buttons = 0;
		if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
			Window()->CurrentMessage()->FindInt32("buttons", &buttons);
		// The pointer must move more than 4 pixels, compared as squares: (4, 0) gives 16 and is
		// still a click, while (3, 3) gives 18 and starts a drag.
		float dx = where.x - fTrackWhere.x, dy = where.y - fTrackWhere.y;
		if (buttons == 0)
			fTracking = false;
		else if (dx * dx + dy * dy > 16 && IsItemSelected(fTrackIndex)) {
			// Set before asking, so InitiateDrag() is called at most once for a press.
			fDragged = true;
			if (InitiateDrag(fTrackWhere, fTrackIndex, fTrackWasSelected))
				fTracking = false;
			else
				fDragSelecting = !fTrackModifiers;
		}
	}
	// Without a drag of its own, dragging over the list selects what the pointer passes.
	if (fTracking && fDragSelecting && CountItems() > 0) {
		int32 at = IndexOf(where);
		// Beyond the ends of the list the nearest item counts: the first one above, the last one
		// below.
		if (at < 0)
			at = where.y < 0 ? 0 : CountItems() - 1;
		if (fType == B_MULTIPLE_SELECTION_LIST) {
			// The pressed row is the fixed end, so the range shrinks again when the pointer comes
			// back.
			Select(std::min(fTrackIndex, at), std::max(fTrackIndex, at), false);
			fAnchor = fTrackIndex;
			fLastSelected = at;
		} else
			Select(at);
	}
	BView::MouseMoved(where, transit, dragMessage);
}

// A second entry from CurrentSelection(1) is what shows that several items are selected.
void BListView::MouseUp(BPoint where)
{
	// A click on one of several selected items, without a drag, selects just that item.
	if (fTracking && !fDragged && fTrackWasSelected && !fTrackModifiers &&
	    IndexOf(where) == fTrackIndex && CurrentSelection(1) >= 0)
		Select(fTrackIndex);
	fTracking = false;
	BView::MouseUp(where);
}

void BListView::MoveSelectionBy(int32 delta, bool extend)
{
	if (CountItems() == 0)
		return;
	int32 from = fLastSelected >= 0 ? fLastSelected : CurrentSelection(0);
	// With nothing selected, a move down starts at the first item and a move up at the last.
	// Otherwise the target is clipped to the list.
	int32 to = from < 0 ? (delta > 0 ? 0 : CountItems() - 1)
	                    : std::clamp(from + delta, (int32)0, CountItems() - 1);
	if (extend && fType == B_MULTIPLE_SELECTION_LIST) {
		int32 anchor = fAnchor >= 0 ? fAnchor : (from >= 0 ? from : to);
		Select(std::min(anchor, to), std::max(anchor, to), false);
		fAnchor = anchor;
		fLastSelected = to;
	} else
		Select(to);
	ScrollToSelection();
}

void BListView::KeyDown(const char* bytes, int32 numBytes)
{
	int32 modifierKeys = 0;
	if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
		Window()->CurrentMessage()->FindInt32("modifiers", &modifierKeys);
	bool shift = (modifierKeys & B_SHIFT_KEY) != 0;
	int32 page = 1;
	// A page is the number of rows that fit, less one: a view of 150 with rows of 15 moves by 9.
	// It is at least 1, so the key has an effect in a very low view.
	if (CountItems() > 0)
		page = std::max((int32)1,
		                (int32)((Bounds().Height() + 1) / std::max(1.0f, fItems[0]->Height())) - 1);
	if (numBytes != 1) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	switch (bytes[0]) {
	case B_UP_ARROW:
		MoveSelectionBy(-1, shift);
		break;
	case B_DOWN_ARROW:
		MoveSelectionBy(1, shift);
		break;
	case B_PAGE_UP:
		MoveSelectionBy(-page, shift);
		break;
	case B_PAGE_DOWN:
		MoveSelectionBy(page, shift);
		break;
	case B_HOME:
		// A step of the whole count is clipped in MoveSelectionBy(), which brings a current row to
		// the first item here and to the last for End.
		MoveSelectionBy(-CountItems(), shift);
		break;
	case B_END:
		MoveSelectionBy(CountItems(), shift);
		break;
	case B_ENTER:
	case B_SPACE:
		if (CurrentSelection(0) >= 0)
			Invoke();
		break;
	default:
		BView::KeyDown(bytes, numBytes);
	}
}

void BListView::MessageReceived(BMessage* message)
{
	if (message->what == B_MOUSE_WHEEL_CHANGED) {
		BScrollBar* bar =
		    fScrollView != nullptr ? fScrollView->ScrollBar(B_VERTICAL) : ScrollBar(B_VERTICAL);
		float delta = 0;
		if (bar != nullptr && message->FindFloat("be:wheel_delta_y", &delta) == B_OK) {
			float small = 0, large = 0;
			bar->GetSteps(&small, &large);
			// One wheel unit scrolls three lines: a delta of 1 with a line step of 15 moves 45
			// pixels.
			bar->SetValue(bar->Value() + delta * small * 3);
		}
		// The wheel message ends here even without a scroll bar; it is not passed on to BView.
		return;
	}
	BView::MessageReceived(message);
}
