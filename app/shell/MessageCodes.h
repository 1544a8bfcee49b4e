// The commands of the main view: the what codes of the messages its menus, buttons, lists and
// panels send, and those the other windows post when they close.
#pragma once

#include <SupportDefs.h>

enum {
	kChooseOutputDirectory = 129,
	kSendFeedback = 130,
	kFeedbackWindowClosed = 131,
	kDeleteSelectedImages = 132,
	kDeleteAllImages = 133,
	kOutputFormatChosen = 134,
	kConvert = 135,
	kImageSelectionChanged = 139,
	kViewerWindowClosed = 140,
	kCancelAddition = 141,
	kShowDocumentation = 142,
	kImageListClicked = 144,
	kShowAbout = 145,
	kAboutWindowClosed = 146,
	kOpenImageViewer = 147,
	kShowPreferences = 148,
	kPrefsWindowClosed = 149,
	kReverseImageList = 150,
	kConfigureFilter = 162,
	kFilterListClicked = 163,
	kMoveSelectedFilterRight = 164,
	kMoveAllFiltersRight = 165,
	kMoveSelectedFilterLeft = 166,
	kMoveAllFiltersLeft = 167,
	kTranslatorSettings = 168,
	kAvailableFilterSelected = 169,
	kActiveFilterSelected = 170,
	kSaveInOriginalFolderChanged = 173,
	kOpenFiles = 176,
	kOutputDirectoryChosen = 177,
	kShowOpenImagesPanel = 178,
	kShowOpenImageListPanel = 179,
	kShowOpenFilterListPanel = 180,
	kShowSaveImageListPanel = 181,
	kShowSaveFilterListPanel = 182,
	kImagesChosen = 183,
	kImageListChosen = 184,
	kFilterListChosen = 185,
	kSaveImageList = 186,
	kSaveFilterList = 187,
};

// The program's signature and the types of its two list files.
#define kAppSignature "application/x-vnd.Ostrel-Quernix"
#define kImageListType "text/x-vnd.Quernix-imagelist"
#define kFilterListType "text/x-vnd.Quernix-filterlist"
