// The window of a file panel. Its first child is a background view that holds every control,
// each found by its name: "PoseView" (the list), "TitleView", "VScrollBar", "HScrollBar",
// "CountVw" (the number of entries), "DirMenuField" (the folder and its parents), "parent
// button", "cancel button", "default button" and, in a save panel, "text view" (the name field).
#pragma once

#include "FilePanel.h"
#include "PanelEntry.h"

#include <Message.h>
#include <Window.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

class BButton;
class BMenuField;
class BPopUpMenu;
class BScrollBar;
class BStringView;
class BTextControl;

namespace BPrivate {

class PoseView;
class TitleView;

class PanelWindow : public BWindow {
public:
	PanelWindow(BFilePanel* panel, file_panel_mode mode, const BMessenger& target,
	            const entry_ref* directory, uint32 nodeFlavors, bool multipleSelection,
	            const BMessage* message, BRefFilter* filter, bool modal, bool hideWhenDone);
	~PanelWindow() override;

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;
	void Show() override;
	void Hide() override;

	// The rest is called with the window locked.
	file_panel_mode Mode() const { return fMode; }
	const BMessenger& Target() const { return fTarget; }
	void SetTarget(const BMessenger& target) { fTarget = target; }
	void SetMessage(const BMessage* message);
	BRefFilter* RefFilter() const { return fFilter; }
	void SetRefFilter(BRefFilter* filter);
	uint32 NodeFlavors() const { return fFlavors; }
	void SetNodeFlavors(uint32 flavors);
	bool HidesWhenDone() const { return fHideWhenDone; }
	void SetHideWhenDone(bool hide) { fHideWhenDone = hide; }
	void SetSaveText(const char* text);
	void SetButtonLabel(file_panel_button button, const char* label);
	// The window manager keeps the panel with opener (null: with none) from its next showing.
	void StayWith(const BWindow* opener);

	// Shows another folder; the old one stays when the new one cannot be read.
	status_t SetDirectory(const entry_ref& folder);
	const entry_ref& Directory() const { return fDirectory; }
	// Reads the folder again, keeping the selection.
	void Refresh();

	PoseView* Poses() const { return fPoseView; }

private:
	void BuildViews(bool multipleSelection);
	void BuildDirectoryMenu();
	void UpdateCount();
	void UpdateButtons();
	// Reads the folder again when it changed since it was read.
	void CheckFolder();

	// The default button, Enter and double clicks end here.
	void Choose();
	void OpenInvoked();
	void SaveAs(const std::string& name);
	void SendRefs(const std::vector<entry_ref>& refs);
	void SendSave(const std::string& name);
	void SendCancel();
	void Done();
	// Refuses, with an alert, a name that would leave the folder or that no file can have.
	bool CheckName(const std::string& name);
	void AskToReplace(const std::string& name);
	void GoToParent();

	BFilePanel* fPanel;
	file_panel_mode fMode;
	BMessenger fTarget;
	std::unique_ptr<BMessage> fMessage;
	BRefFilter* fFilter;
	uint32 fFlavors;
	bool fHideWhenDone;
	entry_ref fDirectory;
	struct timespec fDirectoryChanged = {}; // the folder's modification time when read

	BView* fBackground = nullptr;
	PoseView* fPoseView = nullptr;
	TitleView* fTitleView = nullptr;
	BScrollBar* fVScrollBar = nullptr;
	BScrollBar* fHScrollBar = nullptr;
	BStringView* fCountView = nullptr;
	BPopUpMenu* fDirMenu = nullptr;
	BMenuField* fDirField = nullptr;
	BButton* fParentButton = nullptr;
	BButton* fCancelButton = nullptr;
	BButton* fDefaultButton = nullptr;
	BTextControl* fNameControl = nullptr;
};

} // namespace BPrivate
