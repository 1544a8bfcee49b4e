// A list whose items form a tree by their outline levels. The full list holds every item; the
// list view shows the items whose superitems are all expanded, and its indexes count those.
#pragma once

#include <ListView.h>

class BOutlineListView : public BListView {
public:
	BOutlineListView(BRect frame, const char* name, list_view_type type = B_SINGLE_SELECTION_LIST,
	                 uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	                 uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
	~BOutlineListView() override;

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;

	bool AddItem(BListItem* item) override;
	// Index counts the full list.
	bool AddItem(BListItem* item, int32 fullListIndex) override;
	// Inserts item as the first child of superitem, one level below it.
	virtual bool AddUnder(BListItem* item, BListItem* superitem);
	bool RemoveItem(BListItem* item) override;
	// Removes the shown item at index and its subitems.
	BListItem* RemoveItem(int32 index) override;
	bool RemoveItems(int32 index, int32 count) override;
	void MakeEmpty() override;

	BListItem* FullListItemAt(int32 fullListIndex) const;
	int32 FullListIndexOf(BListItem* item) const;
	int32 FullListCountItems() const { return (int32)fFullList.size(); }
	BListItem* FullListFirstItem() const { return FullListItemAt(0); }
	BListItem* FullListLastItem() const { return FullListItemAt(FullListCountItems() - 1); }
	bool FullListHasItem(BListItem* item) const { return FullListIndexOf(item) >= 0; }
	int32 FullListCurrentSelection(int32 index = 0) const;

	BListItem* Superitem(const BListItem* item) const;
	int32 CountItemsUnder(BListItem* superitem, bool oneLevelOnly) const;
	BListItem* ItemUnderAt(BListItem* superitem, bool oneLevelOnly, int32 index) const;
	bool HasSubitems(const BListItem* item) const;

	void Expand(BListItem* item);
	void Collapse(BListItem* item);
	bool IsExpanded(int32 fullListIndex) const;

	// The triangle that expands or collapses an item, in view coordinates.
	BRect LatchRect(int32 index) const;

private:
	// The full-list range of item and its descendants: [index, end).
	int32 SubtreeEnd(int32 fullIndex) const;
	void RebuildShown();

	std::vector<BListItem*> fFullList;
};
