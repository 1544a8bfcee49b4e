/*
 * Holds the fixed tables from which PrefsView builds, saves and toggles its panels. An unknown
 * panel number gets the File Input name and controls from both functions, so title and contents
 * agree.
 */
#include "PrefsPanels.h"

const char* PanelName(int32 panel)
{
	switch (panel) {
	case kFileOutputPanel:
		return "File Output";
	case kWindowPanel:
		return "Window";
	default:
		return "File Input";
	}
}

// The tables are static, so the returned reference stays valid for the whole run.
const std::vector<PrefsControl>& PanelControls(int32 panel)
{
	using P = PrefsStorage;
	static const std::vector<PrefsControl> fileInput = {{1, &P::FilterNonImages}};
	// Check boxes and text fields are numbered separately, so 1 occurs in both kinds. {5,
	// &P::ChangeExtentionName, nullptr, 2} is check box 5, code 156, which enables text field 2.
	static const std::vector<PrefsControl> fileOutput = {
	    {1, &P::OverWriteFiles},
	    {2, &P::MaintainDirStructure},
	    {3, &P::GenerateFileIcon},
	    {4, &P::ChangeBaseName, nullptr, 1},
	    {1, nullptr, &P::ChangeBaseNameText},
	    {5, &P::ChangeExtentionName, nullptr, 2},
	    {2, nullptr, &P::ChangeExtentionNameText},
	};
	// The Window panel has no third check box; the others keep their numbers.
	static const std::vector<PrefsControl> window = {
	    {1, &P::SaveWinPosition},       {2, &P::ResizeImageViewer}, {4, &P::SnapToScreenEdge},
	    {5, &P::ShowThumbnailSelected}, {6, &P::DeleteImageList},
	};
	switch (panel) {
	case kFileOutputPanel:
		return fileOutput;
	case kWindowPanel:
		return window;
	default:
		return fileInput;
	}
}
