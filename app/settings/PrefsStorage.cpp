/*
 * Fills the settings record with its defaults and frees the strings it owns. Labels, texts and the
 * two addresses are all malloc'ed copies made by strNEWcpy, which is why everything here is
 * released with free. SetDefaults serves both the constructor and a later reset, since each copy
 * frees the one before it.
 */
#include "PrefsStorage.h"

#include <cstdlib>
#include <cstring>

PrefsStorage* gPrefs = nullptr;

// source must not be null, nor point into the old *target, which is freed before source is read.
// *target must be null or come from malloc. When memory runs out it is left null.
void strNEWcpy(char** target, const char* source)
{
	free(*target);
	size_t length = strlen(source) + 1;
	*target = static_cast<char*>(malloc(length));
	if (*target != nullptr)
		memcpy(*target, source, length);
}

PrefsStorage::PrefsStorage()
{
	// Frames start invalid (0, 0, -1, -1) and strings null, as declared.
	SetDefaults();
}

static void FreeOption(PrefsOption& option)
{
	free(option.label);
	option.label = nullptr;
}

static void FreeText(PrefsText& text)
{
	free(text.text);
	text.text = nullptr;
}

// Every option and text member has to be named here, because PrefsOption and PrefsText do not free
// their strings themselves. An option added to the record needs its place in this list, or its
// label leaks.
PrefsStorage::~PrefsStorage()
{
	for (PrefsOption* option :
	     {&FilterNonImages, &OverWriteFiles, &MaintainDirStructure, &GenerateFileIcon,
	      &SaveInOriginalFolder, &ChangeBaseName, &ChangeExtentionName, &SaveWinPosition,
	      &ResizeImageViewer, &SnapToScreenEdge, &ShowThumbnailSelected, &DeleteImageList}) {
		FreeOption(*option);
	}
	FreeText(ChangeBaseNameText);
	FreeText(ChangeExtentionNameText);
	free(SupportMailAddress);
	free(MakerWebPage);
}

static void SetOption(PrefsOption& option, bool value, BRect frame, const char* label)
{
	option.value = value;
	option.frame = frame;
	strNEWcpy(&option.label, label);
}

static void SetText(PrefsText& text, BRect frame, const char* value, int32 maxBytes)
{
	text.frame = frame;
	strNEWcpy(&text.text, value);
	text.maxBytes = maxBytes;
}

// The remembered Folders are left as they are too.
void PrefsStorage::SetDefaults()
{
	MainWindowTopLeft = BPoint(10, 30);
	PrefsWindowTopLeft = BPoint(50, 50);
	FeedbackWindowTopLeft = BPoint(50, 50);
	strNEWcpy(&SupportMailAddress, "support@quernix.example");
	strNEWcpy(&MakerWebPage, "https://quernix.example/");

	// Frames are relative to the panel box. Tops repeat between options of different panels, since
	// one panel is shown at a time; within a panel the rows are 20 apart.
	SetOption(FilterNonImages, true, BRect(5, 15, 335, 50),
	          "Filter non-image/non-video files when dropped onto list.");
	SetOption(OverWriteFiles, false, BRect(5, 15, 335, 50), "Overwrite files.");
	SetOption(MaintainDirStructure, true, BRect(5, 35, 335, 75), "Maintain directory structure.");
	SetOption(GenerateFileIcon, false, BRect(5, 55, 335, 100), "Generate file icon from image.");
	SetOption(SaveInOriginalFolder, false, BRect(5, 75, 335, 125),
	          "Save images in original directory.");
	SetOption(ChangeBaseName, false, BRect(5, 75, 335, 130), "Change base name to:");
	// The field shares its top, 75, with its check box and starts at 132, to the right of the
	// label. The last number is the most bytes the user may type.
	SetText(ChangeBaseNameText, BRect(132, 75, 250, 140), "temp", 100);
	SetOption(ChangeExtentionName, false, BRect(5, 95, 335, 155), "Change extention to:");
	SetText(ChangeExtentionNameText, BRect(132, 95, 250, 165), "temp", 30);
	SetOption(SaveWinPosition, true, BRect(5, 15, 335, 50), "Save apps window position on exit.");
	SetOption(ResizeImageViewer, false, BRect(5, 35, 335, 75),
	          "Resize image viewer to fit image to screen if too large.");
	SetOption(SnapToScreenEdge, true, BRect(5, 55, 335, 100),
	          "Snap main window to edge of screen.");
	SetOption(ShowThumbnailSelected, true, BRect(5, 75, 335, 120),
	          "Show thumbnail and stats of selected image.");
	SetOption(DeleteImageList, true, BRect(5, 95, 335, 140),
	          "Delete the image list after conversion.");
}
