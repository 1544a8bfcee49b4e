// The settings record: every option with its value, and, for the preferences window, the label
// and the frame of its control. One instance, gPrefs, lives for the whole run.
#pragma once

#include "PanelFolders.h"

#include <Point.h>
#include <Rect.h>
#include <SupportDefs.h>

// Replaces the owned string *target by a fresh copy of source (malloc; the old one is freed).
void strNEWcpy(char** target, const char* source);

struct PrefsOption {
	bool value = false;
	BRect frame;
	char* label = nullptr; // owned
};

struct PrefsText {
	BRect frame;
	char* text = nullptr; // owned
	int32 maxBytes = 0;
};

class PrefsStorage {
public:
	PrefsStorage();
	~PrefsStorage();
	PrefsStorage(const PrefsStorage&) = delete;
	PrefsStorage& operator=(const PrefsStorage&) = delete;

	// Every position, value, frame, label, text and length back to its default
	// (LastPrefsPanel stays).
	void SetDefaults();

	int32 LastPrefsPanel = 1; // 1 "File Input", 2 "File Output", 3 "Window"
	BPoint MainWindowTopLeft;
	BPoint PrefsWindowTopLeft;
	BPoint FeedbackWindowTopLeft;

	PrefsOption FilterNonImages;
	PrefsOption OverWriteFiles;
	PrefsOption MaintainDirStructure;
	PrefsOption GenerateFileIcon;
	PrefsOption SaveInOriginalFolder;
	PrefsOption ChangeBaseName;
	PrefsText ChangeBaseNameText;
	PrefsOption ChangeExtentionName;
	PrefsText ChangeExtentionNameText;
	PrefsOption SaveWinPosition;
	PrefsOption ResizeImageViewer;
	PrefsOption SnapToScreenEdge;
	PrefsOption ShowThumbnailSelected;
	PrefsOption DeleteImageList;

	// Where feedback mail goes and the page the about window's logo opens; owned.
	char* SupportMailAddress = nullptr;
	char* MakerWebPage = nullptr;

	PanelFolders Folders;
};

extern PrefsStorage* gPrefs;
