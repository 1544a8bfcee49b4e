/*
 * Passes panel calls on to a window that other threads may be using. Calls that read or change the
 * window's state first go through LockWindow, which locks it by way of the messenger and gives
 * null once the window is gone; setters then do nothing and getters return a default. WindowLock
 * releases the lock at the end of a scope, while Show unlocks by hand. The position in a walk over
 * the selection is kept here, not in the window.
 */
#include "FilePanel.h"

#include "PanelWindow.h"
#include "PoseView.h"

#include <Application.h>
#include <Directory.h>
#include <Entry.h>
#include <Message.h>
#include <Window.h>

using BPrivate::PanelWindow;

namespace {

// Unlocks the panel's window at the end of a scope.
class WindowLock {
public:
	// Takes over a lock that is already held and does not lock by itself. Null means there is
	// nothing to release.
	explicit WindowLock(PanelWindow* window) : fWindow(window) {}
	~WindowLock()
	{
		if (fWindow != nullptr)
			fWindow->Unlock();
	}
	// A copy would unlock the window a second time.
	WindowLock(const WindowLock&) = delete;
	WindowLock& operator=(const WindowLock&) = delete;

	PanelWindow* operator->() const { return fWindow; }
	explicit operator bool() const { return fWindow != nullptr; }

private:
	PanelWindow* fWindow;
};

} // namespace

BFilePanel::BFilePanel(file_panel_mode mode, BMessenger* target, const entry_ref* directory,
                       uint32 nodeFlavors, bool allowMultipleSelection, BMessage* message,
                       BRefFilter* filter, bool modal, bool hideWhenDone)
{
	BMessenger messenger = target != nullptr ? *target : be_app_messenger;
	fWindow = new PanelWindow(this, mode, messenger, directory, nodeFlavors, allowMultipleSelection,
	                          message, filter, modal, hideWhenDone);
	// Unlike the raw pointer, the messenger can tell later whether the window still exists.
	fWindowMessenger = BMessenger(fWindow);
}

BFilePanel::~BFilePanel()
{
	// fWindow is touched only if the lock succeeds, since the window may have gone first. Quit
	// needs the lock and destroys the window, so no Unlock follows.
	if (fWindowMessenger.LockTarget())
		fWindow->Quit();
}

// A non-null result comes with one lock, which the caller must release.
PanelWindow* BFilePanel::LockWindow() const
{
	return fWindowMessenger.LockTarget() ? fWindow : nullptr;
}

void BFilePanel::SelectionChanged() {}

void BFilePanel::WasHidden() {}

void BFilePanel::SendMessage(const BMessenger* messenger, BMessage* message)
{
	if (messenger != nullptr)
		messenger->SendMessage(message);
}

// The window whose thread shows the panel is the one that opened it.
static BWindow* Opener(const BWindow* panel)
{
	// The calling thread may belong to no looper or to one that is not a window; the result is
	// then null.
	BWindow* caller = dynamic_cast<BWindow*>(BLooper::LooperForThread(find_thread(nullptr)));
	// When the panel's own thread calls Show, the panel must not be told to stay with itself.
	return caller != panel ? caller : nullptr;
}

void BFilePanel::Show()
{
	PanelWindow* window = LockWindow();
	if (window == nullptr)
		return;
	// Read once under the lock and reused after Unlock, so that both halves of Show act on the
	// same answer.
	bool hidden = window->IsHidden();
	if (hidden)
		window->StayWith(Opener(window));
	if (!hidden)
		window->Activate();
	window->Unlock();
	// Show may start the window's thread, so it runs unlocked.
	if (hidden)
		window->Show();
}

void BFilePanel::Hide()
{
	WindowLock window(LockWindow());
	if (window && !window->IsHidden())
		window->Hide();
}

bool BFilePanel::IsShowing() const
{
	WindowLock window(LockWindow());
	return window && !window->IsHidden();
}

BWindow* BFilePanel::Window() const
{
	// Returned unlocked: the caller must lock the window before using it.
	return fWindowMessenger.IsValid() ? fWindow : nullptr;
}

BMessenger BFilePanel::Messenger() const
{
	WindowLock window(LockWindow());
	// The return value is built before the lock's destructor runs, so the target is read under the
	// lock.
	return window ? window->Target() : BMessenger();
}

file_panel_mode BFilePanel::PanelMode() const
{
	WindowLock window(LockWindow());
	// A window that is gone also reports B_OPEN_PANEL, so this answer does not prove that the
	// panel exists.
	return window ? window->Mode() : B_OPEN_PANEL;
}

BRefFilter* BFilePanel::RefFilter() const
{
	WindowLock window(LockWindow());
	return window ? window->RefFilter() : nullptr;
}

uint32 BFilePanel::NodeFlavors() const
{
	WindowLock window(LockWindow());
	return window ? window->NodeFlavors() : 0;
}

bool BFilePanel::HidesWhenDone() const
{
	WindowLock window(LockWindow());
	return window ? window->HidesWhenDone() : true;
}

void BFilePanel::SetTarget(BMessenger target)
{
	// The lock lives as long as the if statement: it is tested for null, used, then released.
	if (WindowLock window{LockWindow()})
		window->SetTarget(target);
}

void BFilePanel::SetMessage(BMessage* message)
{
	if (WindowLock window{LockWindow()})
		window->SetMessage(message);
}

void BFilePanel::SetRefFilter(BRefFilter* filter)
{
	if (WindowLock window{LockWindow()})
		window->SetRefFilter(filter);
}

void BFilePanel::SetNodeFlavors(uint32 flavors)
{
	if (WindowLock window{LockWindow()})
		window->SetNodeFlavors(flavors);
}

void BFilePanel::SetHideWhenDone(bool hideWhenDone)
{
	if (WindowLock window{LockWindow()})
		window->SetHideWhenDone(hideWhenDone);
}

void BFilePanel::SetSaveText(const char* text)
{
	if (WindowLock window{LockWindow()})
		window->SetSaveText(text);
}

void BFilePanel::SetButtonLabel(file_panel_button button, const char* label)
{
	if (WindowLock window{LockWindow()})
		window->SetButtonLabel(button, label);
}

void BFilePanel::SetPanelDirectory(const BEntry* entry)
{
	entry_ref ref;
	// The overloads lead down to the entry_ref one; if a step fails, the panel keeps its folder.
	if (entry != nullptr && entry->GetRef(&ref) == B_OK)
		SetPanelDirectory(&ref);
}

void BFilePanel::SetPanelDirectory(const BDirectory* directory)
{
	BEntry entry;
	if (directory != nullptr && directory->GetEntry(&entry) == B_OK)
		SetPanelDirectory(&entry);
}

void BFilePanel::SetPanelDirectory(const entry_ref* ref)
{
	if (ref == nullptr)
		return;
	if (WindowLock window{LockWindow()})
		window->SetDirectory(*ref);
}

void BFilePanel::SetPanelDirectory(const char* path)
{
	entry_ref ref;
	if (path != nullptr && get_ref_for_path(path, &ref) == B_OK)
		SetPanelDirectory(&ref);
}

void BFilePanel::GetPanelDirectory(entry_ref* ref) const
{
	if (ref == nullptr)
		return;
	// Without a window, ref is left as the caller set it.
	if (WindowLock window{LockWindow()})
		*ref = window->Directory();
}

void BFilePanel::Refresh()
{
	if (WindowLock window{LockWindow()})
		window->Refresh();
}

void BFilePanel::Rewind()
{
	fSelectionCursor = 0;
}

status_t BFilePanel::GetNextSelectedRef(entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	WindowLock window(LockWindow());
	if (!window)
		return B_NO_INIT;
	// The cursor is a position within the selection, which is turned into an index into the list.
	int32 index = window->Poses()->CurrentSelection(fSelectionCursor);
	const BPrivate::PanelEntry* entry = window->Poses()->EntryAt(index);
	if (entry == nullptr)
		return B_ENTRY_NOT_FOUND;
	// Moves on only after a hit, so calls past the end repeat the same question until Rewind. A
	// selection changed during the walk can make it skip or repeat entries.
	fSelectionCursor++;
	*ref = entry->ref;
	return B_OK;
}
