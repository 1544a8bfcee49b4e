// The main view's filter lists: moving filters into and out of the chain, the information box,
// configuring a filter, and reading filter list files.
#include "View.h"

#include "FilterListView.h"
#include "InputReader.h"
#include "ListFiles.h"
#include "MessageCodes.h"

#include <ConversionGlobals.h>
#include <FilterHost.h>

#include <Box.h>
#include <Entry.h>
#include <Message.h>
#include <Path.h>
#include <StringView.h>
#include <TextView.h>
#include <Window.h>

#include <sys/stat.h>

// The index is read from the lists on arrival, not taken from the message, and CurrentSelection
// gives a negative value when nothing is selected, so an outdated notice does nothing.
void View::FilterCommand(BMessage* message)
{
	BWindow* window = Window();
	switch (message->what) {
	case kAvailableFilterSelected:
	case kActiveFilterSelected: {
		bool available = message->what == kAvailableFilterSelected;
		FilterListView* list = available ? fAvailableList : fActiveList;
		FilterListView* other = available ? fActiveList : fAvailableList;
		int32 index = list->CurrentSelection(0);
		if (index >= 0) {
			// Only one of the two lists keeps a selection. A notice from a list without a
			// selection stops at the index test, so clearing one list does not clear the other in
			// turn.
			other->DeselectAll();
			FilterInfo(&list, index);
		}
		break;
	}
	case kConfigureFilter: {
		int32 index = fActiveList->CurrentSelection(0);
		if (!gConversionInProgress && fActiveList->IsFocus() && index >= 0)
			FilterSettings(&fActiveList, index);
		break;
	}
	case kFilterListClicked: {
		BPoint where;
		int32 clicks = 1, listType = 0;
		message->FindPoint("where", &where);
		message->FindInt32("clicks", &clicks);
		message->FindInt32("list_type", &listType);
		FilterListView* list = listType == kActiveFilterSelected ? fActiveList : fAvailableList;
		int32 index = list->IndexOf(where);
		// Only a double click on a selected entry goes on: it configures a filter of the chain, or
		// appends an available one to it.
		if (index < 0 || !list->IsItemSelected(index) || gConversionInProgress || clicks <= 1)
			break;
		if (list == fActiveList) {
			FilterSettings(&fActiveList, index);
		} else if (window->Lock()) {
			fActiveList->AddEntry(fAvailableList->EntryText(fAvailableList->CurrentSelection(0)));
			window->Unlock();
		}
		break;
	}
	case kMoveSelectedFilterRight: {
		int32 index = fAvailableList->CurrentSelection(0);
		if (index >= 0 && window->Lock()) {
			fActiveList->AddEntry(fAvailableList->EntryText(index));
			window->Unlock();
		}
		break;
	}
	case kMoveAllFiltersRight:
		if (gConversionInProgress)
			break;
		// Entries are copied, not moved: the available list keeps its own, and a filter already in
		// the chain is appended once more.
		for (int32 i = 0; i < fAvailableList->CountItems(); i++) {
			if (window->Lock()) {
				fActiveList->AddEntry(fAvailableList->EntryText(i));
				window->Unlock();
			}
		}
		break;
	case kMoveSelectedFilterLeft: {
		int32 index = fActiveList->CurrentSelection(0);
		if (!gConversionInProgress && index >= 0 && window->Lock()) {
			// RemoveItem only detaches the entry, so it is freed here.
			delete fActiveList->RemoveItem(index);
			window->Unlock();
		}
		break;
	}
	case kMoveAllFiltersLeft:
		if (gConversionInProgress)
			break;
		while (!fActiveList->IsEmpty() && window->Lock()) {
			// The cast picks the overload by index, as a plain 0 could also mean a null item
			// pointer.
			delete fActiveList->RemoveItem((int32)0);
			window->Unlock();
		}
		break;
	}
}

// Copies the entry's text into name while the window is locked, so the lookup after the unlock
// does not depend on the entry still being there. Null means that the lock failed or no loaded
// filter has that name.
Filter* View::LoadedFilterAt(FilterListView* list, long index, std::string* name)
{
	BWindow* window = Window();
	if (!window->Lock())
		return nullptr;
	*name = list->EntryText((int32)index);
	window->Unlock();
	int32 slot = FindFilter(name->c_str());
	return slot >= 0 ? gExternalFilters[slot] : nullptr;
}

void View::FilterInfo(FilterListView** list, long index)
{
	std::string name;
	Filter* filter = LoadedFilterAt(*list, index, &name);
	if (filter == nullptr)
		return;
	BWindow* window = Window();
	if (!window->Lock())
		return;
	fFilterInfoBox->SetLabel(name.c_str());
	// A null field is shown as empty text, or the box would keep the previous filter's words.
	fFilterDescription->SetText(filter->description != nullptr ? filter->description : "");
	fFilterAuthor->SetText(filter->author != nullptr ? filter->author : "");
	fFilterVersion->SetText(filter->version != nullptr ? filter->version : "");
	window->Unlock();
}

void View::FilterSettings(FilterListView** list, long index)
{
	std::string name;
	if (Filter* filter = LoadedFilterAt(*list, index, &name))
		filter->Configure();
}

// The thread owns the request and its message, and frees both once the files are read.
status_t View::OpenFilterListThread(void* data)
{
	auto* request = static_cast<ReaderRequest*>(data);
	request->view->GetFilterListOpen(request->message);
	delete request->message;
	delete request;
	return 0;
}

void View::GetFilterListOpen(BMessage* request)
{
	entry_ref ref;
	for (int32 i = 0; request->FindRef("refs", i, &ref) == B_OK; i++) {
		BEntry entry(&ref, true);
		BPath path;
		struct stat st;
		if (entry.GetPath(&path) != B_OK || stat(path.Path(), &st) != 0 || S_ISDIR(st.st_mode))
			continue;
		ReadListFile(path.Path(), kFilterListLineLength, [this](const std::string& line) {
			// Names without a loaded filter are passed over. LockWindow gives up on a cancel or a
			// closed window, and the line is then left out.
			if (fActiveList != nullptr && FindFilter(line.c_str()) >= 0 &&
			    InputReader::LockWindow(Window())) {
				fActiveList->AddEntry(line.c_str());
				Window()->Unlock();
			}
			return true;
		});
	}
}
