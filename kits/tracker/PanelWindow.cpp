/*
 * Builds the window of an open or save panel, fills its list from one folder and turns the user's
 * choice into a message for the panel's target. The controls and the list send codes that
 * MessageReceived routes; Choose, OpenInvoked and SaveAs then either enter a folder or lead to
 * SendRefs or SendSave. SetDirectory moves fDirectory, its recorded modification time, the rows,
 * the count and the buttons on together. It replaces the rows, so a PanelEntry pointer taken from
 * the list before that call must not be used after it.
 */
#include "PanelWindow.h"

#include "FolderReader.h"
#include "PanelMessages.h"
#include "PoseView.h"
#include "TitleView.h"

#include <Alert.h>
#include <AppDefs.h>
#include <Button.h>
#include <ControlLook.h>
#include <Entry.h>
#include <Font.h>
#include <Invoker.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Path.h>
#include <PopUpMenu.h>
#include <ScrollBar.h>
#include <StringView.h>
#include <TextControl.h>
#include <TextView.h>
#include <WindowPrivate.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace BPrivate {

namespace {

// 519 wide and 329 high; BuildViews places the controls from these bounds, and their resizing
// modes carry the layout on from there.
const BRect kPanelFrame(100, 100, 619, 429);

// The folder the panel starts in when it is given none, or the one given is no folder.
entry_ref StartFolder()
{
	entry_ref ref;
	char cwd[B_PATH_NAME_LENGTH];
	// getcwd gives null when the path does not fit the buffer or the directory is gone; the root
	// then stands in.
	if (getcwd(cwd, sizeof(cwd)) == nullptr || get_ref_for_path(cwd, &ref) != B_OK)
		get_ref_for_path("/", &ref);
	return ref;
}

void ShowWarning(const char* title, const char* text)
{
	BAlert* alert =
	    new BAlert(title, text, "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT);
	// Go with an invoker returns at once, so the window keeps handling messages while the alert is
	// up. Null means that nobody is told how it was closed.
	alert->Go(nullptr);
}

} // namespace

PanelWindow::PanelWindow(BFilePanel* panel, file_panel_mode mode, const BMessenger& target,
                         const entry_ref* directory, uint32 nodeFlavors, bool multipleSelection,
                         const BMessage* message, BRefFilter* filter, bool modal, bool hideWhenDone)
    : BWindow(kPanelFrame, mode == B_SAVE_PANEL ? "Save" : "Open", B_TITLED_WINDOW_LOOK,
              modal ? B_MODAL_APP_WINDOW_FEEL : B_NORMAL_WINDOW_FEEL,
              B_ASYNCHRONOUS_CONTROLS | B_NOT_ZOOMABLE | B_CLOSE_ON_ESCAPE),
      fPanel(panel), fMode(mode), fTarget(target), fFilter(filter), fFlavors(nodeFlavors),
      fHideWhenDone(hideWhenDone)
{
	// SetMessage and BuildViews both read fMode, which the initialiser list has set by now.
	SetMessage(message);
	SetSizeLimits(360, 10000, 250, 10000);
	// In microseconds: twice a second the list's Pulse makes the window compare the folder's
	// modification time.
	SetPulseRate(500000);
	// The views must exist before SetDirectory, which fills the list, the path menu and the count.
	// A save panel yields one name, so it gets single selection whatever the caller asked for.
	BuildViews(multipleSelection && mode == B_OPEN_PANEL);
	if (directory == nullptr || SetDirectory(*directory) != B_OK)
		SetDirectory(StartFolder());
}

PanelWindow::~PanelWindow() = default;

// With the starting frame, right is 509 and bottom 329, so the list spans 10 to 495 across and 55
// to 271 down, and the vertical bar takes 496 to 509. A resize reaches the controls through the
// background view, which follows all sides of the window.
void PanelWindow::BuildViews(bool multipleSelection)
{
	BRect bounds = Bounds();
	float right = bounds.right - 10;
	float bottom = bounds.bottom;
	float listTop = 55;
	float listBottom = bottom - 58;

	fBackground = new BView(bounds, "BackView", B_FOLLOW_ALL, B_WILL_DRAW);
	fBackground->SetViewColor(ControlLook::kPanel);
	AddChild(fBackground);

	fParentButton = new BButton(BRect(10, 6, 70, 30), "parent button", "Parent",
	                            new BMessage(kPanelParentButton));
	fBackground->AddChild(fParentButton);

	fDirMenu = new BPopUpMenu("DirMenu");
	fDirField = new BMenuField(BRect(80, 8, right, 28), "DirMenuField", "", fDirMenu,
	                           B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
	fDirField->SetDivider(0);
	fBackground->AddChild(fDirField);

	// The list is made first, since the title view and both scroll bars take it in their
	// constructors. SetTitleView then links back, so that scrolling sideways moves the titles too.
	fPoseView = new PoseView(BRect(10, listTop, right - 14, listBottom), multipleSelection);
	fTitleView = new TitleView(BRect(10, 38, right - 14, listTop - 1), fPoseView);
	fPoseView->SetTitleView(fTitleView);
	fBackground->AddChild(fTitleView);
	fBackground->AddChild(fPoseView);

	fVScrollBar = new BScrollBar(BRect(right - 13, listTop, right, listBottom), "VScrollBar",
	                             fPoseView, 0, 0, B_VERTICAL);
	fVScrollBar->SetResizingMode(B_FOLLOW_RIGHT | B_FOLLOW_TOP_BOTTOM);
	fBackground->AddChild(fVScrollBar);

	fCountView = new BStringView(BRect(10, listBottom + 1, 110, listBottom + 14), "CountVw", "",
	                             B_FOLLOW_LEFT | B_FOLLOW_BOTTOM);
	fBackground->AddChild(fCountView);

	fHScrollBar = new BScrollBar(BRect(111, listBottom + 1, right - 14, listBottom + 14),
	                             "HScrollBar", fPoseView, 0, 0, B_HORIZONTAL);
	fHScrollBar->SetResizingMode(B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
	fBackground->AddChild(fHScrollBar);

	fDefaultButton =
	    new BButton(BRect(right - 75, bottom - 34, right, bottom - 10), "default button",
	                fMode == B_SAVE_PANEL ? "Save" : "Open", new BMessage(kPanelDefaultButton),
	                B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	fCancelButton =
	    new BButton(BRect(right - 160, bottom - 34, right - 85, bottom - 10), "cancel button",
	                "Cancel", new BMessage(kPanelCancelButton), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	fBackground->AddChild(fCancelButton);
	fBackground->AddChild(fDefaultButton);
	SetDefaultButton(fDefaultButton);

	// In an open panel fNameControl stays null, which SetSaveText and Show test for.
	if (fMode == B_SAVE_PANEL) {
		fNameControl = new BTextControl(BRect(10, bottom - 33, 250, bottom - 13), "text view",
		                                "Name:", "", nullptr, B_FOLLOW_LEFT | B_FOLLOW_BOTTOM);
		fNameControl->SetDivider(be_plain_font->StringWidth("Name:") + 8);
		fBackground->AddChild(fNameControl);
	}
}

// The window keeps its own copy, so the caller's message stays the caller's. The constructor calls
// this, so fMessage is set from then on; SendRefs, SendSave and SendCancel dereference it without
// a test.
void PanelWindow::SetMessage(const BMessage* message)
{
	if (message != nullptr)
		fMessage = std::make_unique<BMessage>(*message);
	else
		fMessage =
		    std::make_unique<BMessage>(fMode == B_SAVE_PANEL ? B_SAVE_REQUESTED : B_REFS_RECEIVED);
}

// The filter is handed to ReadFolder, so the rows already listed would go on showing the old
// filter's result without a new reading. Only the pointer is kept: the filter must live as long as
// the window uses it.
void PanelWindow::SetRefFilter(BRefFilter* filter)
{
	fFilter = filter;
	Refresh();
}

// The flavors decide what may be chosen, not what is listed, so no new reading is needed. Zero
// counts as B_FILE_NODE in UpdateButtons and Choose.
void PanelWindow::SetNodeFlavors(uint32 flavors)
{
	fFlavors = flavors;
	UpdateButtons();
}

void PanelWindow::SetSaveText(const char* text)
{
	if (fNameControl == nullptr)
		return;
	fNameControl->SetText(text);
}

// Any code other than B_CANCEL_BUTTON means the default button.
void PanelWindow::SetButtonLabel(file_panel_button button, const char* label)
{
	BButton* target = button == B_CANCEL_BUTTON ? fCancelButton : fDefaultButton;
	target->SetLabel(label);
}

// All that can fail comes first, and the entries are read into a local vector. The members and the
// rows change only after that, so an error return leaves the folder on show untouched.
status_t PanelWindow::SetDirectory(const entry_ref& folder)
{
	// Links are followed, so that "directory" names the folder itself and Parent goes up
	// from where the files really are.
	BEntry entry(&folder, true);
	entry_ref resolved;
	struct stat st;
	if (entry.InitCheck() != B_OK || entry.GetRef(&resolved) != B_OK || entry.GetStat(&st) != B_OK)
		return B_ENTRY_NOT_FOUND;
	if (!S_ISDIR(st.st_mode))
		return B_NOT_A_DIRECTORY;
	std::vector<PanelEntry> entries;
	status_t status = ReadFolder(resolved, fFilter, &entries);
	if (status != B_OK)
		return status;
	// Reading the same folder again keeps what the user selected and where the list was.
	bool same = resolved == fDirectory;
	std::vector<std::string> keep;
	// Position and selection are taken now, because SetEntries deletes the rows and scrolls to the
	// top.
	float top = fPoseView->Bounds().top;
	if (same)
		keep = fPoseView->SelectedNames();
	fDirectory = resolved;
	// This time was read before ReadFolder ran. A change made during the reading gives the folder
	// a later time than the one stored, so CheckFolder notices it.
	fDirectoryChanged = st.st_mtim;
	fPoseView->SetEntries(std::move(entries), keep);
	// The path menu stays as it is (it may be open) when only the folder's contents changed.
	if (same)
		fPoseView->ScrollTo(BPoint(0, top));
	else
		BuildDirectoryMenu();
	UpdateCount();
	UpdateButtons();
	return B_OK;
}

// A folder that was removed or can no longer be read is swapped for the start folder. The copy
// keeps the argument apart from fDirectory, which SetDirectory assigns to.
void PanelWindow::Refresh()
{
	entry_ref current = fDirectory;
	if (SetDirectory(current) != B_OK)
		SetDirectory(StartFolder());
}

void PanelWindow::CheckFolder()
{
	// Show reads the folder again anyway, so a hidden panel can skip the work.
	if (IsHidden())
		return;
	BEntry entry(&fDirectory);
	struct stat st;
	// The times are tested for being different, not later, so one that was set back counts as
	// well. A failed stat, as for a deleted folder, also goes to Refresh, which then finds another
	// folder.
	if (entry.GetStat(&st) != B_OK || st.st_mtim.tv_sec != fDirectoryChanged.tv_sec ||
	    st.st_mtim.tv_nsec != fDirectoryChanged.tv_nsec)
		Refresh();
}

// For /home/me the loop adds "me", "home" and "/", cutting current at its last slash each time. A
// slash at position 0 means that the parent is the root, where cutting would leave an empty
// string. The first item is the folder on show and gets the mark.
void PanelWindow::BuildDirectoryMenu()
{
	fDirMenu->RemoveItems(0, fDirMenu->CountItems(), true);
	BPath path(&fDirectory);
	std::string current = path.Path() != nullptr ? path.Path() : "/";
	// The folder first, then each of its parents up to the root.
	while (true) {
		entry_ref ref;
		if (get_ref_for_path(current.c_str(), &ref) != B_OK)
			break;
		std::string label = current == "/" ? "/" : current.substr(current.rfind('/') + 1);
		BMessage* message = new BMessage(kPanelGoToFolder);
		message->AddRef("refs", &ref);
		BMenuItem* item = new BMenuItem(label.c_str(), message);
		item->SetTarget(this);
		fDirMenu->AddItem(item);
		if (fDirMenu->CountItems() == 1)
			item->SetMarked(true);
		if (current == "/")
			break;
		size_t slash = current.rfind('/');
		current = slash == 0 ? "/" : current.substr(0, slash);
	}
	// At the root the menu has one item only, and there is nowhere to go up to.
	fParentButton->SetEnabled(fDirMenu->CountItems() > 1);
}

void PanelWindow::UpdateCount()
{
	char text[48];
	int32 count = fPoseView->CountItems();
	snprintf(text, sizeof(text), count == 1 ? "%d item" : "%d items", (int)count);
	fCountView->SetText(text);
}

void PanelWindow::UpdateButtons()
{
	// The save button stays as it is, since SaveAs judges the name when it is pressed.
	if (fMode == B_SAVE_PANEL)
		return;
	uint32 flavors = fFlavors != 0 ? fFlavors : (uint32)B_FILE_NODE;
	std::vector<const PanelEntry*> selected = fPoseView->SelectedEntries();
	// With nothing selected, the button works only if the folder on show can itself be the answer.
	// Otherwise one matching entry is enough, as Choose drops the rest.
	bool enabled = selected.empty() && (flavors & B_DIRECTORY_NODE) != 0;
	for (const PanelEntry* entry : selected)
		enabled = enabled || entry->MatchesFlavors(flavors);
	// A single folder can be entered even where folders are no valid answer.
	if (selected.size() == 1 && selected[0]->isFolder)
		enabled = true;
	fDefaultButton->SetEnabled(enabled);
}

void PanelWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kPanelDefaultButton:
		Choose();
		break;
	case kPanelCancelButton:
		SendCancel();
		break;
	case kPanelParentButton:
		GoToParent();
		break;
	case kPanelPoseInvoked:
		OpenInvoked();
		break;
	case kPanelSelectionChanged:
		if (fMode == B_SAVE_PANEL) {
			// Picking a file offers its name to save over.
			std::vector<const PanelEntry*> selected = fPoseView->SelectedEntries();
			// Selecting a folder leaves the typed name alone.
			if (selected.size() == 1 && !selected[0]->isFolder)
				fNameControl->SetText(selected[0]->name.c_str());
		}
		UpdateButtons();
		fPanel->SelectionChanged();
		break;
	case kPanelSortColumn: {
		int32 column = message->GetInt32("column", -1);
		// A missing column reads as -1; the test keeps it, and numbers past the last column, out
		// of the cast.
		if (column >= 0 && column < kColumnCount)
			fPoseView->SortBy((pose_column)column);
		break;
	}
	case kPanelGoToFolder: {
		entry_ref ref;
		if (message->FindRef("refs", &ref) == B_OK)
			SetDirectory(ref);
		break;
	}
	case kPanelCheckFolder:
		CheckFolder();
		break;
	case kPanelReplaceAnswer: {
		const char* name = nullptr;
		// The alert numbers its buttons from 0, so 1 is Replace. A missing "which" reads as 0, the
		// Cancel button, and nothing is sent.
		if (message->GetInt32("which", 0) == 1 && message->FindString("name", &name) == B_OK)
			SendSave(name);
		break;
	}
	default:
		BWindow::MessageReceived(message);
	}
}

bool PanelWindow::QuitRequested()
{
	// Closing the window is cancelling; the panel's owner deletes it. When the application
	// quits (another thread asks), the window goes.
	if (find_thread(nullptr) != Thread())
		return true;
	SendCancel();
	return false;
}

void PanelWindow::StayWith(const BWindow* opener)
{
	native_window_id owner = opener != nullptr ? opener->State()->nativeId : 0;
	DisplayBackend::Default()->SetOwner(State()->nativeId, owner);
}

void PanelWindow::Show()
{
	// The panel may be shown from any thread; the listing is the window's to change.
	if (Lock()) {
		// Calling Show on a visible panel leaves its list, focus and typed name alone.
		if (IsHidden()) {
			// What changed in the folder while the panel was hidden shows now.
			Refresh();
			// The name shown is selected, so that typing replaces it.
			if (fNameControl != nullptr) {
				fNameControl->MakeFocus(true);
				fNameControl->TextView()->SelectAll();
			} else
				fPoseView->MakeFocus(true);
		}
		Unlock();
	}
	BWindow::Show();
}

// BWindow counts its Show and Hide calls, so one Hide need not make the window vanish. The panel
// is told only when this call took the window from visible to hidden.
void PanelWindow::Hide()
{
	if (!Lock())
		return;
	bool wasShowing = !IsHidden();
	BWindow::Hide();
	if (wasShowing && IsHidden())
		fPanel->WasHidden();
	Unlock();
}

void PanelWindow::GoToParent()
{
	BEntry entry(&fDirectory);
	BEntry parent;
	entry_ref ref;
	BPath path(&fDirectory);
	if (path.Path() == nullptr || strcmp(path.Path(), "/") == 0)
		return;
	if (entry.GetParent(&parent) == B_OK && parent.GetRef(&ref) == B_OK) {
		std::string child = path.Leaf();
		// After going up from /home/me, the list of /home has "me" selected, so the user sees
		// where they came from.
		if (SetDirectory(ref) == B_OK)
			fPoseView->SelectName(child.c_str());
	}
}

// Unlike OpenInvoked, this sends a selected folder rather than entering it when the flavors
// include folders.
void PanelWindow::Choose()
{
	if (fMode == B_SAVE_PANEL) {
		SaveAs(fNameControl->Text());
		return;
	}
	uint32 flavors = fFlavors != 0 ? fFlavors : (uint32)B_FILE_NODE;
	std::vector<const PanelEntry*> selected = fPoseView->SelectedEntries();
	if (selected.empty()) {
		// A panel for folders chooses the one it shows.
		if (flavors & B_DIRECTORY_NODE)
			SendRefs({fDirectory});
		return;
	}
	std::vector<entry_ref> refs;
	// Selected entries of other kinds are left out. If none remains, a lone folder is entered,
	// while several folders together do nothing.
	for (const PanelEntry* entry : selected)
		if (entry->MatchesFlavors(flavors))
			refs.push_back(entry->ref);
	if (!refs.empty())
		SendRefs(refs);
	else if (selected.size() == 1 && selected[0]->isFolder) {
		// Copied out, because SetDirectory deletes the row that holds the entry.
		entry_ref folder = selected[0]->ref;
		SetDirectory(folder);
	}
}

// A double click on a folder goes into it in both modes, even where the default button would send
// it to the target.
void PanelWindow::OpenInvoked()
{
	std::vector<const PanelEntry*> selected = fPoseView->SelectedEntries();
	if (selected.size() == 1 && selected[0]->isFolder) {
		entry_ref folder = selected[0]->ref;
		SetDirectory(folder);
		return;
	}
	if (fMode == B_SAVE_PANEL) {
		if (selected.size() == 1) {
			std::string name = selected[0]->name;
			fNameControl->SetText(name.c_str());
			SaveAs(name);
		}
		return;
	}
	Choose();
}

bool PanelWindow::CheckName(const std::string& name)
{
	if (name.empty()) {
		beep();
		return false;
	}
	const char* problem = nullptr;
	// A slash would make the name a path into another folder. B_FILE_NAME_LENGTH includes the
	// terminating null, hence >=, and size counts bytes, not characters.
	if (name.find('/') != std::string::npos)
		problem = "A file name cannot contain \"/\".";
	else if (name == "." || name == "..")
		problem = "\".\" and \"..\" cannot be used as file names.";
	else if (name.size() >= B_FILE_NAME_LENGTH)
		problem = "The file name is too long.";
	if (problem == nullptr)
		return true;
	ShowWarning(Title(), problem);
	return false;
}

void PanelWindow::SaveAs(const std::string& name)
{
	if (!CheckName(name))
		return;
	BPath folder(&fDirectory);
	if (folder.Path() == nullptr)
		return;
	// The root's path already ends in a slash: "/" and "a" give "/a", while "/home" and "a" give
	// "/home/a".
	std::string path = std::string(folder.Path()) + (strcmp(folder.Path(), "/") ? "/" : "") + name;
	struct stat st;
	// stat follows links, so naming a link to a folder enters that folder too.
	if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
		// Naming a folder goes into it, as a double click would.
		entry_ref ref;
		if (get_ref_for_path(path.c_str(), &ref) == B_OK && SetDirectory(ref) == B_OK)
			fNameControl->SetText("");
		return;
	}
	// lstat looks at the name itself, so a broken link, which stat reports as missing, still
	// counts as taken.
	if (lstat(path.c_str(), &st) == 0) {
		AskToReplace(name);
		return;
	}
	SendSave(name);
}

void PanelWindow::AskToReplace(const std::string& name)
{
	std::string text = "The file \"" + name + "\" already exists. Do you want to replace it?";
	BAlert* alert = new BAlert(Title(), text.c_str(), "Cancel", "Replace", nullptr,
	                           B_WIDTH_AS_USUAL, B_WARNING_ALERT);
	// The answer comes back later through MessageReceived. It carries the name, so editing the
	// field meanwhile does not alter it.
	BMessage* answer = new BMessage(kPanelReplaceAnswer);
	answer->AddString("name", name.c_str());
	alert->Go(new BInvoker(answer, this));
}

void PanelWindow::SendRefs(const std::vector<entry_ref>& refs)
{
	// Working on a copy keeps the refs of one choice from piling up in fMessage for the next.
	BMessage message(*fMessage);
	for (const entry_ref& ref : refs)
		message.AddRef("refs", &ref);
	fPanel->SendMessage(&fTarget, &message);
	Done();
}

// No file is created here; the target only learns the folder and the name.
void PanelWindow::SendSave(const std::string& name)
{
	BMessage message(*fMessage);
	message.AddRef("directory", &fDirectory);
	message.AddString("name", name.c_str());
	fPanel->SendMessage(&fTarget, &message);
	Done();
}

void PanelWindow::SendCancel()
{
	BMessage message(B_CANCEL);
	// The code the target would have received had the user made a choice.
	message.AddInt32("old_what", (int32)fMessage->what);
	message.AddPointer("source", fPanel);
	fPanel->SendMessage(&fTarget, &message);
	// A cancelled panel always goes, whether it hides when done or not.
	if (!IsHidden())
		Hide();
}

void PanelWindow::Done()
{
	if (fHideWhenDone && !IsHidden())
		Hide();
}

} // namespace BPrivate
