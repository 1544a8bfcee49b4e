/*
 * Keeps a tree as a flat list in which descendants follow their superitem at deeper levels, and
 * mirrors the visible part into the base list view. Adding, removing, expanding and collapsing
 * change fFullList or the item's state first, then RebuildShown fills the base list anew. Drawing
 * and input work on the shown rows alone. Shown indexes and full-list indexes differ as soon as
 * something is collapsed, so they must not be mixed. Items taken out are not deleted here.
 */
#include "OutlineListView.h"

#include <ControlLook.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>
#include <cmath>

namespace {
constexpr float kIndent = 12;
}

BOutlineListView::BOutlineListView(BRect frame, const char* name, list_view_type type,
                                   uint32 resizingMode, uint32 flags)
    : BListView(frame, name, type, resizingMode, flags)
{
}

BOutlineListView::~BOutlineListView() = default;

// Scans to the first item that is not deeper than the one at fullIndex, which must be a valid
// index. With levels 0, 1, 2, 1, 0, index 0 gives 4 and index 1 gives 3.
int32 BOutlineListView::SubtreeEnd(int32 fullIndex) const
{
	uint32 level = fFullList[fullIndex]->OutlineLevel();
	int32 end = fullIndex + 1;
	while (end < FullListCountItems() && fFullList[end]->OutlineLevel() > level)
		end++;
	return end;
}

void BOutlineListView::RebuildShown()
{
	// Show what lies under expanded superitems; keep the selection of what stays shown.
	std::vector<BListItem*> shown;
	bool selectionLost = false;
	uint32 hiddenBelow = UINT32_MAX; // items deeper than this level are hidden
	for (BListItem* item : fFullList) {
		uint32 level = item->OutlineLevel();
		if (level > hiddenBelow) {
			if (item->IsSelected()) {
				item->Deselect();
				selectionLost = true;
			}
			continue;
		}
		// A collapsed item hides what follows until a level no deeper than its own. With levels 0,
		// 1, 2, 0 and the first item collapsed, the limit becomes 0, the next two are skipped, and
		// the last is shown and sets the limit anew.
		hiddenBelow = item->IsExpanded() ? UINT32_MAX : level;
		shown.push_back(item);
	}
	while (CountItems() > 0) {
		BListItem* item = BListView::ItemAt(CountItems() - 1);
		bool selected = item->IsSelected();
		// Take items out without reporting: the selection is restored below.
		if (selected)
			item->Deselect();
		// The base class is named outright because the override here would take the item and its
		// subtree out of fFullList as well.
		BListView::RemoveItem(CountItems() - 1);
		if (selected)
			item->Select();
	}
	for (BListItem* item : shown) {
		InsertItem(item, CountItems());
		UpdateItem(item);
	}
	InvalidateLayout();
	if (Window() != nullptr) {
		Invalidate();
		UpdateScrollBars();
	}
	// Reported last, so that a handler sees the rebuilt list.
	if (selectionLost)
		NotifySelectionChanged();
}

bool BOutlineListView::AddItem(BListItem* item)
{
	return AddItem(item, FullListCountItems());
}

// The index may equal the count, which appends. The item's level is used as it stands and decides
// whose subitem it becomes; below a collapsed superitem it joins the full list but is not shown.
bool BOutlineListView::AddItem(BListItem* item, int32 fullListIndex)
{
	if (item == nullptr || fullListIndex < 0 || fullListIndex > FullListCountItems())
		return false;
	fFullList.insert(fFullList.begin() + fullListIndex, item);
	RebuildShown();
	return true;
}

// A null superitem fails too, since null never gets into fFullList. Adding A and then B under one
// superitem leaves B before A.
bool BOutlineListView::AddUnder(BListItem* item, BListItem* superitem)
{
	int32 super = FullListIndexOf(superitem);
	if (item == nullptr || super < 0)
		return false;
	item->SetOutlineLevel(superitem->OutlineLevel() + 1);
	fFullList.insert(fFullList.begin() + super + 1, item);
	RebuildShown();
	return true;
}

bool BOutlineListView::RemoveItem(BListItem* item)
{
	int32 full = FullListIndexOf(item);
	if (full < 0)
		return false;
	int32 end = SubtreeEnd(full);
	bool selected = false;
	// Deselected before the rebuild, which would otherwise select the removed items again after
	// taking them out of the base list.
	for (int32 i = full; i < end; i++) {
		if (fFullList[i]->IsSelected()) {
			fFullList[i]->Deselect();
			selected = true;
		}
	}
	fFullList.erase(fFullList.begin() + full, fFullList.begin() + end);
	RebuildShown();
	if (selected)
		NotifySelectionChanged();
	return true;
}

BListItem* BOutlineListView::RemoveItem(int32 index)
{
	// The shown index is turned into a pointer, which the other overload then looks up in the full
	// list.
	BListItem* item = ItemAt(index);
	if (item == nullptr || !RemoveItem(item))
		return nullptr;
	return item;
}

bool BOutlineListView::RemoveItems(int32 index, int32 count)
{
	if (index < 0 || count < 0 || index + count > CountItems())
		return false;
	// The pointers are copied first because every removal shifts the shown indexes. An item that
	// already went with its superitem is no longer found, and removing it again does nothing.
	std::vector<BListItem*> doomed(Items() + index, Items() + index + count);
	for (BListItem* item : doomed)
		RemoveItem(item);
	return true;
}

void BOutlineListView::MakeEmpty()
{
	fFullList.clear();
	BListView::MakeEmpty();
}

BListItem* BOutlineListView::FullListItemAt(int32 fullListIndex) const
{
	if (fullListIndex < 0 || fullListIndex >= FullListCountItems())
		return nullptr;
	return fFullList[fullListIndex];
}

int32 BOutlineListView::FullListIndexOf(BListItem* item) const
{
	auto it = std::find(fFullList.begin(), fFullList.end(), item);
	return it == fFullList.end() ? -1 : (int32)(it - fFullList.begin());
}

int32 BOutlineListView::FullListCurrentSelection(int32 index) const
{
	// The index counts down only at selected items. With items 2 and 5 selected, index 1 passes
	// over 2 and returns 5.
	for (int32 i = 0; i < FullListCountItems(); i++)
		if (fFullList[i]->IsSelected() && index-- == 0)
			return i;
	return -1;
}

BListItem* BOutlineListView::Superitem(const BListItem* item) const
{
	auto it = std::find(fFullList.begin(), fFullList.end(), item);
	if (it == fFullList.end() || item->OutlineLevel() == 0)
		return nullptr;
	// The nearest earlier item with a lower level is the superitem, even if levels were skipped
	// between the two.
	for (auto back = it; back != fFullList.begin();) {
		--back;
		if ((*back)->OutlineLevel() < item->OutlineLevel())
			return *back;
	}
	return nullptr;
}

bool BOutlineListView::HasSubitems(const BListItem* item) const
{
	int32 full = FullListIndexOf(const_cast<BListItem*>(item));
	return full >= 0 && full + 1 < FullListCountItems() &&
	       fFullList[full + 1]->OutlineLevel() > item->OutlineLevel();
}

// A null superitem stands for the root: full is then -1, so the walk starts at 0 and covers the
// whole list. With levels 0, 1, 2, 1, the first item has three items under it, two of them one
// level down.
int32 BOutlineListView::CountItemsUnder(BListItem* superitem, bool oneLevelOnly) const
{
	int32 full = superitem == nullptr ? -1 : FullListIndexOf(superitem);
	if (superitem != nullptr && full < 0)
		return 0;
	uint32 childLevel = superitem == nullptr ? 0 : superitem->OutlineLevel() + 1;
	int32 end = superitem == nullptr ? FullListCountItems() : SubtreeEnd(full);
	int32 count = 0;
	for (int32 i = full + 1; i < end; i++)
		if (!oneLevelOnly || fFullList[i]->OutlineLevel() == childLevel)
			count++;
	return count;
}

// Walks the same range as CountItemsUnder, so valid indexes run from 0 to that count minus 1.
BListItem* BOutlineListView::ItemUnderAt(BListItem* superitem, bool oneLevelOnly, int32 index) const
{
	int32 full = superitem == nullptr ? -1 : FullListIndexOf(superitem);
	if (superitem != nullptr && full < 0)
		return nullptr;
	uint32 childLevel = superitem == nullptr ? 0 : superitem->OutlineLevel() + 1;
	int32 end = superitem == nullptr ? FullListCountItems() : SubtreeEnd(full);
	for (int32 i = full + 1; i < end; i++)
		if ((!oneLevelOnly || fFullList[i]->OutlineLevel() == childLevel) && index-- == 0)
			return fFullList[i];
	return nullptr;
}

void BOutlineListView::Expand(BListItem* item)
{
	if (item == nullptr || item->IsExpanded())
		return;
	item->SetExpanded(true);
	RebuildShown();
}

void BOutlineListView::Collapse(BListItem* item)
{
	if (item == nullptr || !item->IsExpanded())
		return;
	item->SetExpanded(false);
	RebuildShown();
}

bool BOutlineListView::IsExpanded(int32 fullListIndex) const
{
	BListItem* item = FullListItemAt(fullListIndex);
	return item != nullptr && item->IsExpanded();
}

// At level 2 the latch starts 25 to the right of the row's left edge and ends at 33, just before
// the item's own content, which Draw places at 36.
BRect BOutlineListView::LatchRect(int32 index) const
{
	BRect frame = ItemFrame(index);
	BListItem* item = ItemAt(index);
	if (item == nullptr)
		return BRect();
	float left = frame.left + item->OutlineLevel() * kIndent;
	float cy = std::floor((frame.top + frame.bottom) / 2);
	return BRect(left + 1, cy - 4, left + 9, cy + 4);
}

void BOutlineListView::Draw(BRect updateRect)
{
	for (int32 i = 0; i < CountItems(); i++) {
		BRect frame = ItemFrame(i);
		// Rows run downwards, so the first one below the update area ends the loop.
		if (frame.top > updateRect.bottom)
			break;
		if (!frame.Intersects(updateRect))
			continue;
		BListItem* item = ItemAt(i);
		// The item draws right of its level's indent and latch.
		BRect itemFrame = frame;
		itemFrame.left += item->OutlineLevel() * kIndent + kIndent;
		if (item->IsSelected()) {
			SetHighColor(ControlLook::Tint(ViewColor(), -22));
			FillRect(frame);
			SetHighColor(ControlLook::kText);
		}
		item->DrawItem(this, itemFrame, false);
		if (HasSubitems(item)) {
			BRect latch = LatchRect(i);
			SetHighColor(ControlLook::kDarkShadow);
			if (item->IsExpanded())
				FillTriangle(BPoint(latch.left, latch.top + 2), BPoint(latch.right, latch.top + 2),
				             BPoint((latch.left + latch.right) / 2, latch.bottom - 1));
			else
				FillTriangle(BPoint(latch.left + 2, latch.top),
				             BPoint(latch.left + 2, latch.bottom),
				             BPoint(latch.right - 1, (latch.top + latch.bottom) / 2));
			SetHighColor(ControlLook::kText);
		}
	}
	if (ScrollViewOwner() == nullptr && IsFocus() && Window() != nullptr && Window()->IsActive()) {
		SetHighColor(ControlLook::kFocus);
		StrokeRect(Bounds());
		SetHighColor(ControlLook::kText);
	}
}

void BOutlineListView::MouseDown(BPoint where)
{
	int32 index = IndexOf(where);
	BListItem* item = ItemAt(index);
	// The clickable area is 2 larger than the triangle on each side. A click there changes only
	// the expanded state and never reaches the base class, so the selection is not touched by the
	// click itself.
	if (item != nullptr && HasSubitems(item) &&
	    LatchRect(index).InsetByCopy(-2, -2).Contains(where)) {
		if (item->IsExpanded())
			Collapse(item);
		else
			Expand(item);
		return;
	}
	BListView::MouseDown(where);
}

void BOutlineListView::KeyDown(const char* bytes, int32 numBytes)
{
	// The arrows act on the first selected item only, and are consumed even when it already has
	// the wanted state.
	BListItem* item = ItemAt(CurrentSelection(0));
	if (numBytes == 1 && item != nullptr && HasSubitems(item)) {
		if (bytes[0] == B_RIGHT_ARROW) {
			Expand(item);
			return;
		}
		if (bytes[0] == B_LEFT_ARROW) {
			Collapse(item);
			return;
		}
	}
	BListView::KeyDown(bytes, numBytes);
}
