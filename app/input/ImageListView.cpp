/*
 * Keeps the set of paths in step with the items by overriding the calls that add and remove them.
 * The items belong under the window lock, while the set has a mutex of its own, so a reader thread
 * can ask HasPath without the window. Clicks, keys and selection changes are posted to the
 * application and then passed on to BListView.
 */
#include "ImageListView.h"

#include "ClickNotice.h"
#include "InputGlobals.h"
#include "MessageCodes.h"

#include <Application.h>
#include <InterfaceDefs.h>
#include <List.h>
#include <ListItem.h>
#include <Message.h>
#include <Window.h>

#include <cstring>

namespace {

// Null for an item that is not a BStringItem; such an item never enters the path set.
const char* TextOf(BListItem* item)
{
	auto* string = dynamic_cast<BStringItem*>(item);
	return string != nullptr ? string->Text() : nullptr;
}

// "/a/b.png" gives 2; a null path or one without a slash gives -1.
int32 LastSlash(const char* path)
{
	const char* slash = path != nullptr ? strrchr(path, '/') : nullptr;
	return slash != nullptr ? (int32)(slash - path) : -1;
}

// Notices of the list go to the application, which hands them to the main window.
void PostToApp(BMessage* message)
{
	if (be_app != nullptr)
		be_app->PostMessage(message);
}

} // namespace

ImageListView::ImageListView(BRect frame, const char* name)
    : BListView(frame, name, B_MULTIPLE_SELECTION_LIST, B_FOLLOW_LEFT | B_FOLLOW_TOP,
                B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE)
{
}

ImageListView::~ImageListView()
{
	// The list owns its items.
	for (int32 i = CountItems() - 1; i >= 0; i--)
		delete BListView::RemoveItem(i);
}

void ImageListView::MouseDown(BPoint where)
{
	BMessage clicked = ClickNotice(kImageListClicked, where, Window());
	PostToApp(&clicked);
	BListView::MouseDown(where);
}

void ImageListView::KeyDown(const char* bytes, int32 count)
{
	BMessage* current = Window() != nullptr ? Window()->CurrentMessage() : nullptr;
	int8 byte = count > 0 ? bytes[0] : 0;
	int32 modifiers = 0;
	if (current != nullptr) {
		current->FindInt8("byte", &byte);
		current->FindInt32("modifiers", &modifiers);
	}
	// Through uint8, as a byte above 0x7F would be negative in an int8.
	switch ((uint8)byte) {
	case 0x20:
	case 0x0A:
	case 0x5B: {
		BMessage open(kOpenImageViewer);
		PostToApp(&open);
		break;
	}
	case 0x7F: {
		BMessage remove((modifiers & B_SHIFT_KEY) != 0 ? kDeleteAllImages : kDeleteSelectedImages);
		PostToApp(&remove);
		break;
	}
	}
	BListView::KeyDown(bytes, count);
}

void ImageListView::SelectionChanged()
{
	if (!gDeleteInProgress) {
		BMessage changed(kImageSelectionChanged);
		PostToApp(&changed);
	}
	BListView::SelectionChanged();
}

bool ImageListView::AddItem(BListItem* item)
{
	// Goes through the overload with an index, so the path is recorded in one place and only once.
	return AddItem(item, CountItems());
}

bool ImageListView::AddItem(BListItem* item, int32 atIndex)
{
	if (!BListView::AddItem(item, atIndex))
		return false;
	Listed(item);
	return true;
}

bool ImageListView::AddList(BList* newItems, int32 atIndex)
{
	if (!BListView::AddList(newItems, atIndex))
		return false;
	// Locked once for the whole run instead of once per item, as Listed would do.
	std::lock_guard<std::mutex> locker(fPathLock);
	for (int32 i = 0; i < newItems->CountItems(); i++) {
		if (const char* text = TextOf(static_cast<BListItem*>(newItems->ItemAt(i))))
			fPaths.insert(text);
	}
	return true;
}

BListItem* ImageListView::RemoveItem(int32 index)
{
	BListItem* item = BListView::RemoveItem(index);
	// The item is still alive here, as its text is needed to find the path; freeing it is left to
	// the caller.
	if (item != nullptr)
		Unlisted(item);
	return item;
}

bool ImageListView::RemoveItems(int32 index, int32 count)
{
	std::vector<BListItem*> leaving;
	// Collected before the removal, after which the same indices would name other items. Index 3
	// and count 5 in a list of 6 collect items 3, 4 and 5.
	for (int32 i = index; i >= 0 && i < index + count && i < CountItems(); i++)
		leaving.push_back(ItemAt(i));
	if (!BListView::RemoveItems(index, count))
		return false;
	for (BListItem* item : leaving)
		Unlisted(item);
	return true;
}

void ImageListView::MakeEmpty()
{
	BListView::MakeEmpty();
	std::lock_guard<std::mutex> locker(fPathLock);
	fPaths.clear();
}

void ImageListView::DeleteSelectedItems()
{
	gDeleteInProgress = true;
	int32 selected = 0;
	for (int32 i = 0; i < CountItems(); i++)
		selected += IsItemSelected(i) ? 1 : 0;
	int32 count = CountItems();
	// Moves the selected items to the end, looking at each item once. With B and D selected in A B
	// C D, B goes last (A C D B), then D (A C B D), and the loop below deletes two from the end.
	// The index k stays put after a move, as the next item has slid into its place.
	for (int32 k = 0, seen = 0; seen < count; seen++) {
		if (IsItemSelected(k)) {
			Deselect(k);
			if (LockLooper()) {
				MoveItem(k, CountItems() - 1);
				UnlockLooper();
			}
		} else {
			k++;
		}
	}
	for (int32 i = 0; i < selected; i++) {
		if (LockLooper()) {
			delete RemoveItem(CountItems() - 1);
			UnlockLooper();
		}
	}
	gDeleteInProgress = false;
}

void ImageListView::AddPaths(const std::vector<std::string>& paths)
{
	if (paths.empty())
		return;
	BList items((int32)paths.size());
	for (const std::string& path : paths)
		items.AddItem(new BStringItem(path.c_str()));
	// Calls the override, so the paths enter the set too.
	AddList(&items, CountItems());
}

bool ImageListView::HasPath(const std::string& path) const
{
	std::lock_guard<std::mutex> locker(fPathLock);
	return fPaths.count(path) > 0;
}

void ImageListView::SortByFolder()
{
	SortItems(CompareFunc);
}

int ImageListView::CompareFunc(const void* first, const void* second)
{
	// SortItems hands over pointers to the item pointers, hence the extra dereference.
	const char* a = TextOf(*static_cast<BListItem* const*>(first));
	const char* b = TextOf(*static_cast<BListItem* const*>(second));
	int32 x = LastSlash(a);
	int32 y = LastSlash(b);
	return x < y ? -1 : (x > y ? 1 : 0);
}

void ImageListView::Listed(BListItem* item)
{
	if (const char* text = TextOf(item)) {
		std::lock_guard<std::mutex> locker(fPathLock);
		fPaths.insert(text);
	}
}

void ImageListView::Unlisted(BListItem* item)
{
	if (const char* text = TextOf(item)) {
		std::lock_guard<std::mutex> locker(fPathLock);
		// Erases one copy by its iterator: erasing by value would drop every copy, and a path
		// listed twice would no longer be found after one item is removed.
		auto found = fPaths.find(text);
		if (found != fPaths.end())
			fPaths.erase(found);
	}
}
