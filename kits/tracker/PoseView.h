// The list of a file panel: one row per entry of the folder, folders first, sorted by the chosen
// column. Double click and Enter invoke it; the title view above it scrolls along sideways.
#pragma once

#include "PanelEntry.h"
#include "PoseColumns.h"

#include <ListView.h>

#include <string>
#include <vector>

namespace BPrivate {

class PoseItem;

class PoseView : public BListView {
public:
	PoseView(BRect frame, bool multipleSelection);
	~PoseView() override;

	void AttachedToWindow() override;
	void Pulse() override;
	void ScrollTo(BPoint where) override;
	using BListView::ScrollTo;

	// Replaces the rows; the entries whose names are in keepSelected stay selected.
	void SetEntries(std::vector<PanelEntry> entries,
	                const std::vector<std::string>& keepSelected = {});
	// A click on a column title: the same column again turns the order round.
	void SortBy(pose_column column);
	pose_column SortColumn() const { return fSortColumn; }
	bool SortAscending() const { return fAscending; }

	const PanelEntry* EntryAt(int32 index) const;
	std::vector<const PanelEntry*> SelectedEntries() const;
	std::vector<std::string> SelectedNames() const;
	// Selects the row of the named entry alone; false when there is none.
	bool SelectName(const char* name);

	void SetTitleView(BView* titleView) { fTitleView = titleView; }

private:
	void Sort(std::vector<PanelEntry>* entries) const;
	void DeleteRows();

	BView* fTitleView = nullptr;
	pose_column fSortColumn = kNameColumn;
	bool fAscending = true;
};

} // namespace BPrivate
