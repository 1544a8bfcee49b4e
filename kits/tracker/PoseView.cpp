/*
 * Keeps the rows of the file list in order and reports selection and invocation to the window as
 * messages. New rows come in through SetEntries, which sorts the entries, deletes the old rows and
 * builds new ones; SortBy goes through it as well. The view owns its rows and the rows hold the
 * entries, so pointers from EntryAt and SelectedEntries end with the next SetEntries or SortBy.
 */
#include "PoseView.h"

#include "PanelMessages.h"
#include "PoseItem.h"

#include <List.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace BPrivate {

namespace {

// Case aside, and with runs of digits compared as numbers: "img9" comes before "img10".
int NaturalCompare(const char* a, const char* b)
{
	while (*a != '\0' && *b != '\0') {
		// The casts matter: the ctype functions are undefined for negative values other than EOF,
		// which bytes of non-ASCII names can be.
		if (isdigit((unsigned char)*a) && isdigit((unsigned char)*b)) {
			// Leading zeros are skipped, so "007" equals "7". The runs are never turned into
			// integers, so a long one cannot overflow.
			while (*a == '0')
				a++;
			while (*b == '0')
				b++;
			// For "img9" and "img10" the runs have 1 and 2 digits, which gives -1. For "img19" and
			// "img10" the lengths agree and strncmp decides.
			const char* aEnd = a;
			const char* bEnd = b;
			while (isdigit((unsigned char)*aEnd))
				aEnd++;
			while (isdigit((unsigned char)*bEnd))
				bEnd++;
			// More digits without leading zeros is the larger number; as many compare as text.
			if (aEnd - a != bEnd - b)
				return aEnd - a < bEnd - b ? -1 : 1;
			int digits = strncmp(a, b, size_t(aEnd - a));
			if (digits != 0)
				return digits;
			a = aEnd;
			b = bEnd;
			continue;
		}
		int ca = tolower((unsigned char)*a);
		int cb = tolower((unsigned char)*b);
		if (ca != cb)
			return ca < cb ? -1 : 1;
		a++;
		b++;
	}
	// The name with text left over comes later: "a" before "ab".
	return *a != '\0' ? 1 : (*b != '\0' ? -1 : 0);
}

// Names that are naturally equal, such as "File1" and "file1" or "a7" and "a07", fall back to byte
// order, so only identical names give 0.
int CompareNames(const PanelEntry& a, const PanelEntry& b)
{
	int result = NaturalCompare(a.name.c_str(), b.name.c_str());
	return result != 0 ? result : a.name.compare(b.name);
}

// Ties go to the names. Sort has already separated folders from files, so testing a alone is
// enough.
int CompareBy(pose_column column, const PanelEntry& a, const PanelEntry& b)
{
	switch (column) {
	case kSizeColumn:
		// Folders have no size of their own to sort by: they keep the name order.
		if (!a.isFolder && a.size != b.size)
			return a.size < b.size ? -1 : 1;
		break;
	case kDateColumn:
		if (a.modified != b.modified)
			return a.modified < b.modified ? -1 : 1;
		break;
	default:
		break;
	}
	return CompareNames(a, b);
}

} // namespace

PoseView::PoseView(BRect frame, bool multipleSelection)
    : BListView(frame, "PoseView",
                multipleSelection ? B_MULTIPLE_SELECTION_LIST : B_SINGLE_SELECTION_LIST,
                B_FOLLOW_ALL, B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE | B_PULSE_NEEDED)
{
	SetSelectionMessage(new BMessage(kPanelSelectionChanged));
	SetInvocationMessage(new BMessage(kPanelPoseInvoked));
}

PoseView::~PoseView()
{
	DeleteRows();
}

void PoseView::AttachedToWindow()
{
	BListView::AttachedToWindow();
	// The constructor cannot do this, as the view has no window yet.
	SetTarget(Window());
}

void PoseView::Pulse()
{
	// The window looks at the folder again; there is no notice of changes to wait for.
	if (Window() != nullptr)
		Window()->PostMessage(kPanelCheckFolder, Window());
}

void PoseView::ScrollTo(BPoint where)
{
	BListView::ScrollTo(where);
	// Bounds is read after the base call, so the titles follow the offset the list really took.
	if (fTitleView != nullptr)
		fTitleView->ScrollTo(BPoint(Bounds().left, 0));
}

void PoseView::DeleteRows()
{
	// Copied first, because MakeEmpty forgets the items without deleting them.
	std::vector<BListItem*> rows(Items(), Items() + CountItems());
	MakeEmpty();
	for (BListItem* row : rows)
		delete row;
}

void PoseView::Sort(std::vector<PanelEntry>* entries) const
{
	pose_column column = fSortColumn;
	bool ascending = fAscending;
	std::stable_sort(entries->begin(), entries->end(),
	                 [column, ascending](const PanelEntry& a, const PanelEntry& b) {
		                 // Folders stay on top in both directions. Descending asks for order > 0,
		                 // not for the opposite of order < 0, which would put equal entries before
		                 // each other and break the rules of std::stable_sort.
		                 if (a.isFolder != b.isFolder)
			                 return a.isFolder;
		                 int order = CompareBy(column, a, b);
		                 return ascending ? order < 0 : order > 0;
	                 });
}

void PoseView::SetEntries(std::vector<PanelEntry> entries,
                          const std::vector<std::string>& keepSelected)
{
	Sort(&entries);
	DeleteRows();
	// All at once: adding rows one by one measures the list again for each.
	BList rows(int32(entries.size()));
	for (const PanelEntry& entry : entries)
		rows.AddItem(new PoseItem(entry));
	AddList(&rows);
	// Quietly: a new listing is no choice of the user's.
	BMessage* selectionMessage =
	    SelectionMessage() != nullptr ? new BMessage(*SelectionMessage()) : nullptr;
	// Setting a message deletes the one held before, hence the copy to put back afterwards.
	SetSelectionMessage(nullptr);
	for (int32 i = 0; i < CountItems(); i++) {
		const PanelEntry* entry = EntryAt(i);
		// true adds to the selection instead of replacing it. Kept names that are no longer listed
		// are passed over.
		if (std::find(keepSelected.begin(), keepSelected.end(), entry->name) != keepSelected.end())
			Select(i, true);
	}
	SetSelectionMessage(selectionMessage);
	// SortBy and PanelWindow::SetDirectory scroll back themselves when the old position should
	// stay.
	ScrollTo(BPoint(0, 0));
	Invalidate();
}

void PoseView::SortBy(pose_column column)
{
	if (column == fSortColumn)
		fAscending = !fAscending;
	else {
		fSortColumn = column;
		fAscending = true;
	}
	// The entries are copied, since SetEntries deletes the rows that hold them.
	std::vector<PanelEntry> entries;
	for (int32 i = 0; i < CountItems(); i++)
		entries.push_back(*EntryAt(i));
	float top = Bounds().top;
	SetEntries(std::move(entries), SelectedNames());
	ScrollTo(BPoint(0, top));
	if (fTitleView != nullptr)
		fTitleView->Invalidate();
}

// Null when there is no row at index.
const PanelEntry* PoseView::EntryAt(int32 index) const
{
	auto* row = dynamic_cast<PoseItem*>(ItemAt(index));
	return row != nullptr ? &row->Entry() : nullptr;
}

std::vector<const PanelEntry*> PoseView::SelectedEntries() const
{
	std::vector<const PanelEntry*> selected;
	// CurrentSelection(i) gives the row of the i-th selected item, and a negative number when
	// there are no more.
	for (int32 i = 0, index; (index = CurrentSelection(i)) >= 0; i++)
		selected.push_back(EntryAt(index));
	return selected;
}

std::vector<std::string> PoseView::SelectedNames() const
{
	std::vector<std::string> names;
	for (const PanelEntry* entry : SelectedEntries())
		names.push_back(entry->name);
	return names;
}

// The name must match exactly, case included.
bool PoseView::SelectName(const char* name)
{
	for (int32 i = 0; i < CountItems(); i++) {
		if (EntryAt(i)->name == name) {
			Select(i);
			ScrollToSelection();
			return true;
		}
	}
	return false;
}

} // namespace BPrivate
