// Adding inputs: the reader threads of the main view and what they read from a drop, an open
// panel, the command line or an image list file.
#include "View.h"

#include "ImageListScrollView.h"
#include "ImageListView.h"
#include "InputGlobals.h"
#include "InputReader.h"
#include "ListFiles.h"
#include "MessageCodes.h"

#include <PrefsStorage.h>

#include <Box.h>
#include <Entry.h>
#include <Message.h>
#include <Messenger.h>
#include <Node.h>
#include <NodeInfo.h>
#include <Path.h>
#include <TextControl.h>
#include <Window.h>

#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// Runs work as one reader: one at a time on the drop semaphore, with gDirDropInProgress set.
status_t RunReader(void* data, void (*work)(View*, BMessage*))
{
	auto* request = static_cast<ReaderRequest*>(data);
	View* view = request->view;
	BMessage* message = request->message;
	// The request only carries the two pointers into the thread. The message belongs to this
	// function from here on and is deleted on both ways out.
	delete request;
	if (acquire_sem(gDropSemaphore) != B_OK) {
		gCancelFileDrop = false;
		delete message;
		return B_OK;
	}
	gDirDropInProgress = true;
	work(view, message);
	delete message;
	gDirDropInProgress = false;
	// When the window is gone or cannot be locked, only the redraw is lost; the semaphore is still
	// released below.
	if (view->Window() != nullptr && InputReader::LockWindow(view->Window())) {
		view->ImageListScroll()->Invalidate(view->ImageListScroll()->ToggleSquare());
		view->Window()->Unlock();
	}
	// Cleared while the semaphore is still held, so that a cancel meant for this reader does not
	// stop the next one waiting.
	gCancelFileDrop = false;
	release_sem(gDropSemaphore);
	return B_OK;
}

// The entry is resolved through symbolic links, so a link to a list file counts as a list file. An
// entry without a path gives an empty type.
std::string TypeOf(const entry_ref& ref)
{
	BEntry entry(&ref, true);
	BPath path;
	if (entry.GetPath(&path) != B_OK)
		return "";
	return BPrivate::file_type(path.Path());
}

} // namespace

// Files from a drop are added only when the drop point lies in the image box; OpenThread passes
// true and adds them wherever they came from.
status_t View::DropThread(void* data)
{
	return RunReader(data,
	                 [](View* view, BMessage* message) { view->GetFileDrops(message, false); });
}

status_t View::OpenThread(void* data)
{
	return RunReader(data,
	                 [](View* view, BMessage* message) { view->GetFileDrops(message, true); });
}

status_t View::OpenImageListThread(void* data)
{
	return RunReader(data, [](View* view, BMessage* message) { view->GetImageListOpen(message); });
}

// Sorts the refs into image lists, filter lists and the rest, then uses the rest in up to two
// ways: a folder dropped on the options box becomes the output folder, and files meant for the
// image list go through an InputReader. Each path that creates the reader also calls its Finish,
// with false when the work was cut short.
void View::GetFileDrops(BMessage* request, bool forceAdd)
{
	BPoint drop;
	bool hasPoint = request->FindPoint("_drop_point_", &drop) == B_OK;

	// List files go to their own readers, which run after this one.
	BMessage imageLists(kImageListChosen);
	BMessage filterLists(kFilterListChosen);
	std::vector<entry_ref> kept;
	entry_ref ref;
	for (int32 i = 0; request->FindRef("refs", i, &ref) == B_OK; i++) {
		std::string type = TypeOf(ref);
		if (type == kImageListType)
			imageLists.AddRef("refs", &ref);
		else if (type == kFilterListType)
			filterLists.AddRef("refs", &ref);
		else
			kept.push_back(ref);
	}
	// Sent before the drop point is looked at, so list files are taken wherever in the window they
	// land.
	BMessenger window(Window());
	if (imageLists.HasRef("refs"))
		window.SendMessage(&imageLists);
	if (filterLists.HasRef("refs"))
		window.SendMessage(&filterLists);

	BPoint where = drop;
	BRect imageBox, optionsBox;
	// The drop point is in screen coordinates and is moved to the window's: a drop at x 500 in a
	// window whose left is 400 becomes 100. Without the lock both boxes stay invalid and contain
	// no point.
	if (Window() != nullptr && InputReader::LockWindow(Window())) {
		BRect frame = Window()->Frame();
		where.x -= frame.left;
		where.y -= frame.top;
		imageBox = fImageBox->Frame();
		optionsBox = fFileOptionsBox->Frame();
		Window()->Unlock();
	}

	// Only the first of the kept refs is considered, and only when it is a folder.
	if (hasPoint && optionsBox.Contains(where) && !kept.empty()) {
		BEntry entry(&kept.front(), true);
		BPath path;
		struct stat st;
		if (entry.GetPath(&path) == B_OK && stat(path.Path(), &st) == 0 && S_ISDIR(st.st_mode)) {
			// The path comes without a trailing slash, and the output folder is stored with one.
			std::string folder = std::string(path.Path()) + "/";
			strNEWcpy(&fSettings.OutputDirectoryPath, folder.c_str());
			if (InputReader::LockWindow(Window())) {
				fOutputPathDisplay->SetText(fSettings.OutputDirectoryPath);
				Window()->Unlock();
			}
		}
	}

	if (!(forceAdd || (hasPoint && imageBox.Contains(where))))
		return;
	InputReader reader(fImageList, Window(), gPrefs->FilterNonImages.value);
	for (const entry_ref& each : kept) {
		if (InputReader::Canceled()) {
			reader.Finish(false);
			return;
		}
		BEntry entry(&each, true);
		BPath path;
		if (entry.GetPath(&path) != B_OK)
			continue;
		if (reader.Listed(path.Path()))
			continue;
		if (!reader.Add(path.Path())) {
			reader.Finish(false);
			return;
		}
	}
	reader.Finish(true);
}

void View::GetImageListOpen(BMessage* request)
{
	InputReader reader(fImageList, Window(), gPrefs->FilterNonImages.value);
	entry_ref ref;
	for (int32 i = 0; request->FindRef("refs", i, &ref) == B_OK; i++) {
		BEntry entry(&ref, true);
		BPath path;
		if (entry.GetPath(&path) != B_OK)
			continue;
		bool canceled = false;
		// ReadListFile also returns B_OK when the callback stops it, so canceled is what tells a
		// stop from the end of the file. A list that cannot be opened is passed over and the next
		// one is read.
		ReadListFile(path.Path(), kImageListLineLength, [&](const std::string& line) {
			if (InputReader::Canceled()) {
				canceled = true;
				return false;
			}
			reader.AddListed(line);
			return true;
		});
		if (canceled) {
			reader.Finish(false);
			return;
		}
	}
	reader.Finish(true);
}
