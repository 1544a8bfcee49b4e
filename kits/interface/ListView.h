// A list of items, one above the other, with single or multiple selection by mouse and keys.
// It sends its selection message when the selection changes and its invocation message on a
// double click or Enter. The list does not delete its items: whoever adds them frees them.
#pragma once

#include <Invoker.h>
#include <ListItem.h>
#include <View.h>

#include <vector>

class BList;
class BScrollView;

enum list_view_type { B_SINGLE_SELECTION_LIST, B_MULTIPLE_SELECTION_LIST };

class BListView : public BView, public BInvoker {
public:
	BListView(BRect frame, const char* name, list_view_type type = B_SINGLE_SELECTION_LIST,
	          uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	          uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
	~BListView() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MessageReceived(BMessage* message) override;
	void FrameResized(float width, float height) override;
	void MakeFocus(bool focus = true) override;
	void WindowActivated(bool active) override;
	void TargetedByScrollView(BScrollView* scrollView) override;
	void ScrollTo(BPoint where) override;
	using BView::ScrollTo;
	void GetPreferredSize(float* width, float* height) override;

	// Hooks: the selection changed; the user began to drag selected items (answer true when a
	// drag was started, which ends the list's own tracking of the press).
	virtual void SelectionChanged();
	virtual bool InitiateDrag(BPoint where, int32 index, bool wasSelected);

	virtual bool AddItem(BListItem* item);
	virtual bool AddItem(BListItem* item, int32 atIndex);
	virtual bool AddList(BList* newItems);
	virtual bool AddList(BList* newItems, int32 atIndex);
	virtual bool RemoveItem(BListItem* item);
	virtual BListItem* RemoveItem(int32 index);
	virtual bool RemoveItems(int32 index, int32 count);
	virtual void MakeEmpty();
	bool ReplaceItem(int32 index, BListItem* item);
	bool SwapItems(int32 a, int32 b);
	bool MoveItem(int32 from, int32 to);
	// compare gets pointers to two item pointers, as qsort does.
	void SortItems(int (*compare)(const void*, const void*));

	BListItem* ItemAt(int32 index) const;
	BListItem* FirstItem() const { return ItemAt(0); }
	BListItem* LastItem() const { return ItemAt(CountItems() - 1); }
	int32 IndexOf(BPoint point) const;
	int32 IndexOf(BListItem* item) const;
	bool HasItem(BListItem* item) const { return IndexOf(item) >= 0; }
	int32 CountItems() const { return (int32)fItems.size(); }
	bool IsEmpty() const { return fItems.empty(); }
	BListItem** Items() { return fItems.data(); }

	void SetListType(list_view_type type);
	list_view_type ListType() const { return fType; }
	virtual void SetSelectionMessage(BMessage* message);
	virtual void SetInvocationMessage(BMessage* message);
	BMessage* SelectionMessage() const { return fSelectionMessage; }
	uint32 SelectionCommand() const;
	BMessage* InvocationMessage() const { return Message(); }
	uint32 InvocationCommand() const { return Command(); }

	void Select(int32 index, bool extend = false);
	void Select(int32 from, int32 to, bool extend = false);
	bool IsItemSelected(int32 index) const;
	// The index of the index-th selected item, -1 past the last.
	int32 CurrentSelection(int32 index = 0) const;
	void Deselect(int32 index);
	void DeselectAll();
	void DeselectExcept(int32 from, int32 to);

	// Adds "when", "source" and one "index" per selected item.
	status_t Invoke(BMessage* message = nullptr) override;

	void ScrollToSelection();
	BRect ItemFrame(int32 index) const;
	void InvalidateItem(int32 index);

protected:
	// Items may change their height after they are added; the list measures again.
	void InvalidateLayout();
	// The scroll view the list sits in, when it has one.
	BScrollView* ScrollViewOwner() const { return fScrollView; }
	// The top of the item at index (index == count gives the height of all items).
	float ItemTop(int32 index) const;
	// Inserts without updating the item's height (the outline list lays out its own items).
	bool InsertItem(BListItem* item, int32 index);
	void UpdateItem(BListItem* item);
	void UpdateScrollBars();
	void NotifySelectionChanged();
	// Clears the selection except the range; true when something changed.
	bool DeselectOutside(int32 from, int32 to);

private:
	void MoveSelectionBy(int32 delta, bool extend);
	void ValidateLayout() const;
	// Redraws from the item at index to the end (of the list or of the view).
	void InvalidateFrom(int32 index);
	void FixAnchorsAfterRemoval(int32 index);

	std::vector<BListItem*> fItems;
	mutable std::vector<float> fTops;
	mutable bool fLayoutValid = false;
	list_view_type fType;
	BMessage* fSelectionMessage = nullptr;
	BScrollView* fScrollView = nullptr;
	int32 fAnchor = -1;       // where a shift-selection starts
	int32 fLastSelected = -1; // where the keyboard moves from
	bool fTracking = false;
	BPoint fTrackWhere;
	int32 fTrackIndex = -1;
	bool fTrackWasSelected = false;
	bool fTrackModifiers = false;
	bool fDragged = false;
	bool fDragSelecting = false;
};
