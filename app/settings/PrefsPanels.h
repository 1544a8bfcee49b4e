// What each panel of the preferences window shows: its check boxes and text fields, in the order
// they are made, each tied to its entry of the settings record.
#pragma once

#include <PrefsStorage.h>

#include <vector>

enum PrefsPanel {
	kFileInputPanel = 1,
	kFileOutputPanel = 2,
	kWindowPanel = 3,
};

struct PrefsControl {
	// Check box 1 ... 6 (its code is 151 + number), or text field 1, 2 when text is set.
	int32 number;
	PrefsOption PrefsStorage::*option = nullptr;
	PrefsText PrefsStorage::*text = nullptr;
	// For a check box: the text field it enables, 0 when it stores its value at once.
	int32 enables = 0;
};

const char* PanelName(int32 panel);
const std::vector<PrefsControl>& PanelControls(int32 panel);
