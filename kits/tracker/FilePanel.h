// The file panel: a window that lists a folder and lets the user choose files or folders to
// open, or a folder and a name to save under. Choosing sends the panel's message to its target:
// an open panel adds "refs" (one entry_ref per chosen entry), a save panel "directory" (entry_ref
// of the folder) and "name" (string). Cancelling or closing sends B_CANCEL with "old_what".
#pragma once

#include <EntryRef.h>
#include <Messenger.h>
#include <RefFilter.h>
#include <StorageDefs.h> // the node flavours: B_FILE_NODE, B_DIRECTORY_NODE, B_SYMLINK_NODE
#include <SupportDefs.h>

class BDirectory;
class BEntry;
class BMessage;
class BWindow;

namespace BPrivate {
class PanelWindow;
}

enum file_panel_mode { B_OPEN_PANEL, B_SAVE_PANEL };

enum file_panel_button { B_CANCEL_BUTTON, B_DEFAULT_BUTTON };

class BFilePanel {
public:
	// nodeFlavors: what an open panel may choose, 0 meaning B_FILE_NODE. target null: the
	// application. directory null: the current working folder. message null:
	// B_REFS_RECEIVED (open) or B_SAVE_REQUESTED (save); the panel copies it. The filter stays
	// the caller's.
	BFilePanel(file_panel_mode mode = B_OPEN_PANEL, BMessenger* target = NULL,
	           const entry_ref* directory = NULL, uint32 nodeFlavors = 0,
	           bool allowMultipleSelection = true, BMessage* message = NULL,
	           BRefFilter* filter = NULL, bool modal = false, bool hideWhenDone = true);
	virtual ~BFilePanel();

	BFilePanel(const BFilePanel&) = delete;
	BFilePanel& operator=(const BFilePanel&) = delete;

	// Hooks, called with the panel's window locked.
	virtual void SelectionChanged();
	virtual void WasHidden();
	// Delivers a choice or a cancel; the default sends message to messenger.
	virtual void SendMessage(const BMessenger* messenger, BMessage* message);

	void Show();
	void Hide();
	bool IsShowing() const;

	BWindow* Window() const;
	BMessenger Messenger() const;
	file_panel_mode PanelMode() const;
	BRefFilter* RefFilter() const;
	uint32 NodeFlavors() const;
	bool HidesWhenDone() const;

	void SetTarget(BMessenger target);
	// Copies message; null restores the default.
	void SetMessage(BMessage* message);
	void SetRefFilter(BRefFilter* filter);
	void SetNodeFlavors(uint32 flavors);
	void SetHideWhenDone(bool hideWhenDone);
	void SetSaveText(const char* text);
	void SetButtonLabel(file_panel_button button, const char* label);

	void SetPanelDirectory(const BEntry* entry);
	void SetPanelDirectory(const BDirectory* directory);
	void SetPanelDirectory(const entry_ref* ref);
	void SetPanelDirectory(const char* path);
	void GetPanelDirectory(entry_ref* ref) const;

	// Reads the folder again.
	void Refresh();

	// Walks the selected entries: Rewind, then GetNextSelectedRef until B_ENTRY_NOT_FOUND.
	void Rewind();
	status_t GetNextSelectedRef(entry_ref* ref);

private:
	// The window, while it lives: it goes when the application quits before the panel does.
	BPrivate::PanelWindow* LockWindow() const;

	BPrivate::PanelWindow* fWindow = nullptr; // deleted through Quit
	BMessenger fWindowMessenger;
	int32 fSelectionCursor = 0;
};
