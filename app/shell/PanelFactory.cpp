/*
 * Hides the file panel kit behind plain functions, with a second set of bodies for builds without
 * QUERNIX_FILE_PANEL. There the two Make functions return null. The other functions accept null in
 * both builds, so callers need no checks of their own.
 */
#include "PanelFactory.h"

#ifdef QUERNIX_FILE_PANEL
#include <Application.h>
#include <FilePanel.h>
#include <Message.h>
#include <Messenger.h>
#include <Window.h>

namespace {

// For example, 0x5, files and folders, becomes B_FILE_NODE | B_DIRECTORY_NODE.
uint32 Flavors(uint32 kinds)
{
	uint32 flavors = 0;
	if ((kinds & kPanelFiles) != 0)
		flavors |= B_FILE_NODE;
	if ((kinds & kPanelLinks) != 0)
		flavors |= B_SYMLINK_NODE;
	if ((kinds & kPanelFolders) != 0)
		flavors |= B_DIRECTORY_NODE;
	return flavors;
}

BFilePanel* Make(file_panel_mode mode, uint32 kinds, bool multiple, uint32 what, const char* title)
{
	BMessenger application(be_app);
	BMessage message(what);
	// The last two arguments make the panel non-modal and hide it after a choice, so it can be
	// shown again.
	BFilePanel* panel = new BFilePanel(mode, &application, nullptr, Flavors(kinds), multiple,
	                                   &message, nullptr, false, true);
	// The panel's window runs in its own thread, so the title is set under its lock.
	if (panel->Window() != nullptr && panel->Window()->Lock()) {
		panel->Window()->SetTitle(title);
		panel->Window()->Unlock();
	}
	return panel;
}

} // namespace

BFilePanel* MakeOpenPanel(uint32 nodeKinds, bool multiple, uint32 what, const char* title)
{
	return Make(B_OPEN_PANEL, nodeKinds, multiple, what, title);
}

BFilePanel* MakeSavePanel(uint32 what, const char* title)
{
	return Make(B_SAVE_PANEL, kPanelFiles, false, what, title);
}

void ShowPanel(BFilePanel* panel)
{
	if (panel != nullptr)
		panel->Show();
}

void SetPanelFolder(BFilePanel* panel, const char* folder)
{
	if (panel != nullptr)
		panel->SetPanelDirectory(folder);
}

// The header only declares BFilePanel, so the delete belongs here, where its destructor is known.
void DeletePanel(BFilePanel* panel)
{
	delete panel;
}

#else

BFilePanel* MakeOpenPanel(uint32, bool, uint32, const char*)
{
	return nullptr;
}

BFilePanel* MakeSavePanel(uint32, const char*)
{
	return nullptr;
}

void ShowPanel(BFilePanel*) {}

void SetPanelFolder(BFilePanel*, const char*) {}

void DeletePanel(BFilePanel*) {}

#endif
