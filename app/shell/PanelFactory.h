// The main view's file panels. They are the tracker kit's BFilePanel when the build has it;
// without it the menu items that would show a panel do nothing.
#pragma once

#include <SupportDefs.h>

class BFilePanel;

enum {
	kPanelFiles = 0x1,
	kPanelLinks = 0x2,
	kPanelFolders = 0x4,
};

// A hidden open panel whose choice goes to the application as a message with code what. Panels
// start in the working folder; SetPanelFolder moves them before they are shown.
BFilePanel* MakeOpenPanel(uint32 nodeKinds, bool multiple, uint32 what, const char* title);
BFilePanel* MakeSavePanel(uint32 what, const char* title);
void ShowPanel(BFilePanel* panel);
void SetPanelFolder(BFilePanel* panel, const char* folder);
void DeletePanel(BFilePanel* panel);
