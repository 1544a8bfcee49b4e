// One of the two filter lists of the main window: the available add-ons, or the active chain,
// which the user reorders by dragging an entry to a new place.
#pragma once

#include <ListView.h>

class FilterListView : public BListView {
public:
	// listCode is kAvailableFilterSelected or kActiveFilterSelected: the what of the list's
	// selection notice and the "list_type" of its click notice.
	FilterListView(BRect frame, const char* name, int32 listCode, list_view_type type,
	               uint32 resizingMode, uint32 flags);
	~FilterListView() override;

	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void Pulse() override;
	void SelectionChanged() override;
	bool InitiateDrag(BPoint where, int32 index, bool wasSelected) override;

	int32 ListCode() const { return fListCode; }
	bool IsActiveList() const;
	bool IsDragging() const { return fDragFlag; }
	// Appends a new entry with text (call with the window locked).
	void AddEntry(const char* text);
	// The text of the entry at index, or an empty string.
	const char* EntryText(int32 index) const;
	// Removes and frees every entry.
	void RemoveAllEntries();

private:
	void InvalidateDropLine();

	int32 fListCode;
	BPoint fMouseDownPoint;
	bool fDragFlag = false;
	BPoint fLineStart;
	BPoint fLineEnd;
};
