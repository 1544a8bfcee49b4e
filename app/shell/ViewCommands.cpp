// The main view's command dispatch: every menu, button, list, panel and drop message of the main
// window, with the guards that keep the lists still while a batch or a reader runs.
#include "View.h"

#include "AppGlobals.h"
#include "FeedbackWindow.h"
#include "FilterListView.h"
#include "ImageListScrollView.h"
#include "ImageListView.h"
#include "InfoAlert.h"
#include "InputGlobals.h"
#include "ListFiles.h"
#include "MessageCodes.h"
#include "MyAboutWindow.h"
#include "PanelFactory.h"
#include "PrefsWindow.h"
#include "ViewerWindow.h"

#include <ConversionGlobals.h>
#include <PrefsStorage.h>

#include <AppDefs.h>
#include <Bitmap.h>
#include <Button.h>
#include <CheckBox.h>
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <ListItem.h>
#include <Message.h>
#include <NodeInfo.h>
#include <Path.h>
#include <Roster.h>
#include <StatusBar.h>
#include <StringView.h>
#include <TextControl.h>
#include <Window.h>

#include <string>

void View::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kChooseOutputDirectory:
	case kShowOpenImagesPanel:
	case kShowOpenImageListPanel:
	case kShowOpenFilterListPanel:
	case kShowSaveImageListPanel:
	case kShowSaveFilterListPanel:
		ShowPanel(message->what);
		break;
	case kSendFeedback:
		// The pointer is null until the first request and again after the window's closing notice,
		// so there is one feedback window at a time. The about window works the same way.
		if (fFeedbackWindow == nullptr)
			fFeedbackWindow = new FeedbackWindow();
		else
			OpenOrBringForward(fFeedbackWindow);
		break;
	case kShowAbout:
		if (fAboutWindow == nullptr)
			fAboutWindow = new MyAboutWindow();
		else
			OpenOrBringForward(fAboutWindow);
		break;
	case kShowPreferences:
		ShowPreferences();
		break;
	case kFeedbackWindowClosed:
		fFeedbackWindow = nullptr;
		break;
	case kAboutWindowClosed:
		fAboutWindow = nullptr;
		break;
	case kPrefsWindowClosed:
		fPrefsWindow = nullptr;
		fPrefsMessenger = BMessenger();
		break;
	case kViewerWindowClosed:
		fViewerWindow = nullptr;
		fViewerMessenger = BMessenger();
		break;
	case kDeleteSelectedImages:
		if (!Busy()) {
			fImageList->DeleteSelectedItems();
			// Has to follow the deletion, since it checks whether the thumbnail's item is still in
			// the list.
			ForgetDeletedThumbnail();
		}
		break;
	case kDeleteAllImages:
		if (!Busy())
			DeleteAllImages();
		break;
	case kOutputFormatChosen:
		break;
	case kConvert:
		// One button starts and cancels: idle, it starts a batch; during a batch, it cancels it;
		// while only a reader runs, it does nothing.
		if (!Busy())
			DoConversion();
		else if (gConversionInProgress)
			CancelConversion();
		break;
	case kImageSelectionChanged:
		SelectionChanged();
		break;
	case kCancelAddition:
		// Without a running reader this clears the flag, so a late click leaves no cancel request
		// behind.
		gCancelFileDrop = gDirDropInProgress.load();
		break;
	case kShowDocumentation:
		ShowDocumentation();
		break;
	case kImageListClicked: {
		BPoint where;
		// Stays 1 when the message carries no count, which then passes for a single click and
		// opens nothing.
		int32 clicks = 1;
		message->FindPoint("where", &where);
		message->FindInt32("clicks", &clicks);
		int32 index = fImageList->IndexOf(where);
		if (index >= 0 && fImageList->IsItemSelected(index) && clicks > 1)
			ShowInViewer(index);
		break;
	}
	case kOpenImageViewer:
		// With nothing selected the index is -1, for which ShowInViewer() finds no item and
		// returns.
		ShowInViewer(fImageList->CurrentSelection(0));
		break;
	case kReverseImageList:
		if (!Busy())
			ReverseImageList();
		break;
	case kConfigureFilter:
	case kFilterListClicked:
	case kMoveSelectedFilterRight:
	case kMoveAllFiltersRight:
	case kMoveSelectedFilterLeft:
	case kMoveAllFiltersLeft:
	case kAvailableFilterSelected:
	case kActiveFilterSelected:
		FilterCommand(message);
		break;
	case kTranslatorSettings:
		TranslatorSettings();
		break;
	case kSaveInOriginalFolderChanged:
		SaveInOriginalFolderChanged();
		break;
	case kOutputDirectoryChosen:
		OutputFolderChosen(message);
		break;
	case kImagesChosen:
	case kImageListChosen:
	case kFilterListChosen:
		RememberPanelFolder(message);
		// A panel's choice has its folder noted first and is then read like any other request to
		// open files.
		[[fallthrough]];
	case kOpenFiles:
	case B_REFS_RECEIVED:
		if (!gConversionInProgress)
			StartReader(message);
		break;
	case B_SIMPLE_DATA:
		if (!Busy())
			StartReader(message);
		break;
	case kSaveImageList:
		SaveList(message, true);
		break;
	case kSaveFilterList:
		SaveList(message, false);
		break;
	case B_PASTE:
		// A dropped colour arrives as B_PASTE; without usable "RGBColor" data the message is
		// ignored.
		ColourDropped(message);
		break;
	default:
		BView::MessageReceived(message);
		break;
	}
}

void View::ShowInViewer(int32 index)
{
	// The cast also gives null for an index with no item, so one test covers both cases.
	auto* item = dynamic_cast<BStringItem*>(fImageList->ItemAt(index));
	if (item == nullptr)
		return;
	std::string path = item->Text();
	// A viewer that closed while this request waited in the queue is gone already.
	if (fViewerWindow != nullptr && !fViewerMessenger.IsValid())
		fViewerWindow = nullptr;
	if (fViewerWindow == nullptr) {
		auto* viewer = new ViewerWindow(fActiveList, path.data());
		fViewerWindow = viewer;
		fViewerMessenger = BMessenger(viewer);
		return;
	}
	static_cast<ViewerWindow*>(fViewerWindow)->UpdateImage(path.data());
	OpenOrBringForward(fViewerWindow);
}

// Hidden and minimized are separate states of a window, so each is tested and undone on its own.
void View::OpenOrBringForward(BWindow* window)
{
	if (window == nullptr)
		return;
	if (!window->IsFront())
		window->Activate(true);
	if (window->IsHidden())
		window->Show();
	if (window->IsMinimized())
		window->Minimize(false);
}

void View::ShowPreferences()
{
	if (fPrefsWindow != nullptr) {
		OpenOrBringForward(fPrefsWindow);
		return;
	}
	fPrefsWindow = new PrefsWindow();
	fPrefsMessenger = BMessenger(fPrefsWindow);
}

void View::SaveShownPrefsPanel()
{
	BLooper* looper = nullptr;
	fPrefsMessenger.Target(&looper);
	// LockTarget() fails when the window has gone, which is why the messenger is used here and not
	// fPrefsWindow. On success the lock is held and must be released below.
	if (looper == nullptr || !fPrefsMessenger.LockTarget())
		return;
	static_cast<PrefsWindow*>(looper)->SaveCurrentPrefsPanel();
	looper->Unlock();
}

void View::DeleteAllImages()
{
	// Stays raised for the whole loop, because the window lock is given up between removals.
	gDeleteInProgress = true;
	while (!fImageList->IsEmpty()) {
		if (!Window()->Lock())
			break;
		// RemoveItem() only hands the item back, so it is deleted here. The cast picks the
		// overload that takes an index, as a plain 0 could also mean a null item pointer.
		delete fImageList->RemoveItem((int32)0);
		Window()->Unlock();
	}
	gDeleteInProgress = false;
}

void View::ReverseImageList()
{
	if (!Window()->Lock())
		return;
	int32 n = fImageList->CountItems();
	// Swaps pairs from the ends inwards. With n = 5 it swaps 0 with 4 and 1 with 3, and item 2
	// stays in the middle.
	for (int32 i = 0; i < n / 2; i++)
		fImageList->SwapItems(i, n - 1 - i);
	Window()->Unlock();
}

// Picks the thread function by the message code and starts it on a copy of the message, since the
// looper deletes the original once it has been handled. Codes not named below go to OpenThread.
void View::StartReader(BMessage* message)
{
	uint32 what = message->what;
	// A filter list adds no images, so it leaves the image list's direction as it is.
	if (what != kFilterListChosen && Window()->Lock()) {
		fImageListScroll->ResetDirection();
		Window()->Unlock();
	}
	thread_func function = OpenThread;
	const char* name = "OpenThread";
	if (what == B_SIMPLE_DATA) {
		function = DropThread;
		name = "DropThread";
	} else if (what == kImageListChosen) {
		function = OpenImageListThread;
		name = "DropThread";
	} else if (what == kFilterListChosen) {
		function = OpenFilterListThread;
		name = "gFilterListThreadID";
	}
	// Each request gets its own copy, which its thread takes over and destroys.
	ReaderRequest* request = new ReaderRequest{this, new BMessage(*message)};
	thread_id thread = spawn_thread(function, name, B_NORMAL_PRIORITY, request);
	if (thread < 0) {
		// No thread came into being to take over the request, so both parts are freed here.
		delete request->message;
		delete request;
		return;
	}
	// A spawned thread waits until it is resumed, so its id is stored before any of its code runs.
	if (what == kFilterListChosen)
		gFilterListThreadID = thread;
	else
		gDropThreadID = thread;
	resume_thread(thread);
}

void View::RememberPanelFolder(BMessage* message)
{
	entry_ref ref;
	BPath folder;
	// Only the first choice counts: after /boot/home/a.png the next open panel starts in
	// /boot/home.
	if (message->FindRef("refs", &ref) == B_OK && BPath(&ref).GetParent(&folder) == B_OK)
		gPrefs->Folders.Set(PanelFolders::kOpenFolder, folder.Path());
}

void View::SaveList(BMessage* message, bool imageList)
{
	entry_ref folder;
	const char* name = nullptr;
	if (message->FindRef("directory", &folder) != B_OK ||
	    message->FindString("name", &name) != B_OK || name == nullptr)
		return;
	BPath path(&folder);
	if (path.InitCheck() != B_OK)
		return;
	path.Append(name);
	// An existing file of that name is emptied first, so no old entries remain after a shorter
	// list.
	BFile file(path.Path(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
	if (file.InitCheck() != B_OK) {
		ShowInfoAlert("Could not create file.");
		return;
	}
	BNodeInfo info(&file);
	info.SetType(imageList ? kImageListType : kFilterListType);
	BListView* list = imageList ? static_cast<BListView*>(fImageList) : fActiveList;
	WriteListFile(&file, list, Window());
}

void View::OutputFolderChosen(BMessage* message)
{
	entry_ref ref;
	if (message->FindRef("refs", &ref) != B_OK)
		return;
	// The panel offers links too; passing true follows a link to the folder it points at.
	BEntry entry(&ref, true);
	BPath path;
	if (entry.GetPath(&path) != B_OK)
		return;
	// The stored path ends in a slash: /boot/home/out becomes /boot/home/out/.
	std::string folder = std::string(path.Path()) + "/";
	strNEWcpy(&fSettings.OutputDirectoryPath, folder.c_str());
	if (Window()->Lock()) {
		fOutputPathDisplay->SetText(fSettings.OutputDirectoryPath);
		Window()->Unlock();
	}
}

void View::SaveInOriginalFolderChanged()
{
	gPrefs->SaveInOriginalFolder.value = fSaveInOriginalFolder->Value() != 0;
	bool original = gPrefs->SaveInOriginalFolder.value;
	fChooseFolderButton->SetEnabled(!original);
	if (Window()->Lock()) {
		// Only the display is blanked. The chosen folder stays in fSettings, so clearing the check
		// box brings it back.
		fOutputPathDisplay->SetText(original ? "" : fSettings.OutputDirectoryPath);
		Window()->Unlock();
	}
}

void View::SelectionChanged()
{
	if (gPrefs->ShowThumbnailSelected.value) {
		GenerateThumbNailPreview();
		ShowStatistics(true);
	} else {
		if (fThumbnail != nullptr) {
			delete fThumbnail;
			// Draw() tests this pointer, so it must not keep the address of the deleted bitmap.
			fThumbnail = nullptr;
		}
		Invalidate(ThumbnailFrame());
		ShowStatistics(false);
	}
}

void View::ShowStatistics(bool show)
{
	if (!Window()->Lock())
		return;
	// Hide() and Show() calls are counted, so each label is switched only when its state differs;
	// otherwise two hides would need two shows.
	for (BStringView* label : fStatistics) {
		if (show && label->IsHidden())
			label->Show();
		else if (!show && !label->IsHidden())
			label->Hide();
	}
	Window()->Unlock();
}

void View::ShowDocumentation()
{
	std::string url =
	    std::string("file://") + (gAppPath != nullptr ? gAppPath : "") + "docs/index.html";
	BMessage open('NPOP');
	open.AddString("be:url", url.c_str());
	be_roster->Launch("application/x-vnd.Be-NPOS", &open);
}
