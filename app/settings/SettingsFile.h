// The settings file: <user settings>/Quernix/config, an empty file whose every setting is a named
// attribute (colours as 4 bytes, everything else as text with its NUL).
#pragma once

#include <GraphicsDefs.h>
#include <SupportDefs.h>

#include <string>

class PrefsStorage;

// The settings the main view holds rather than the record.
struct ViewSettings {
	ViewSettings();
	~ViewSettings();
	ViewSettings(const ViewSettings&) = delete;
	ViewSettings& operator=(const ViewSettings&) = delete;

	rgb_color DragBoxColor;
	rgb_color ConversionStatusColor;
	rgb_color FilterBoxColor;
	rgb_color FileOptionsBoxColor;
	rgb_color MainBackgroundViewColor;
	uint32 OutputGraphicType = 0;        // the output format's type code; 0: none chosen yet
	char* OutputDirectoryPath = nullptr; // owned, ends in a slash
};

class SettingsFile {
public:
	// <user settings>/Quernix and the file in it.
	static std::string Folder();
	static std::string Path();
	// Makes Quernix and Quernix/filters in the user settings folder where missing.
	static void CreateFolders();

	// Reads the file into the record and the view's settings; what it lacks keeps its value.
	// False when the file cannot be opened (nothing changes then).
	static bool Load(PrefsStorage* prefs, ViewSettings* view, const char* path = nullptr);
	// Writes all 32 settings into a complete new file and renames it over the old one, so that
	// a failed save leaves the old file whole. Nothing is written when the folder is missing.
	static status_t Save(const PrefsStorage& prefs, const ViewSettings& view,
	                     const char* path = nullptr);
};
