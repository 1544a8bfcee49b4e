// The image list: one absolute path per item, multiple selection. Beside the items it keeps the
// set of listed paths, so that the readers' duplicate test does not walk the whole list.
#pragma once

#include <ListView.h>

#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

class ImageListView : public BListView {
public:
	ImageListView(BRect frame, const char* name);
	~ImageListView() override;

	void MouseDown(BPoint where) override;
	void KeyDown(const char* bytes, int32 count) override;
	void SelectionChanged() override;

	bool AddItem(BListItem* item) override;
	bool AddItem(BListItem* item, int32 atIndex) override;
	bool AddList(BList* newItems, int32 atIndex) override;
	using BListView::AddList;
	BListItem* RemoveItem(int32 index) override;
	using BListView::RemoveItem;
	bool RemoveItems(int32 index, int32 count) override;
	void MakeEmpty() override;

	// Removes the selected items and destroys them; the others keep their order and no selection
	// notice goes out meanwhile.
	void DeleteSelectedItems();
	// Appends one item per path in one step (call with the window locked).
	void AddPaths(const std::vector<std::string>& paths);
	// Whether an item holds exactly this path. Safe without the window lock.
	bool HasPath(const std::string& path) const;
	// Sorts by the length of the folder part, shorter first.
	void SortByFolder();

	// Items compare by the position of the last slash of their paths.
	static int CompareFunc(const void* first, const void* second);

private:
	void Listed(BListItem* item);
	void Unlisted(BListItem* item);

	mutable std::mutex fPathLock;
	std::unordered_multiset<std::string> fPaths;
};
