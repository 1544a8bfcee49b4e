// The viewer's save panel: a file panel in save mode with a "Format:" menu of every translator
// that writes a picture format and a "Settings..." button for the chosen one. The handler part
// sits in the panel's window, so the menu and the button can target it.
#pragma once

#include <FilePanel.h>
#include <Handler.h>
#include <Messenger.h>

class BMenuField;
class BPopUpMenu;
class BView;
class BWindow;
class TranslatorMenuItem;

// The panel's own commands.
enum {
	kSavePanelFormatChosen = 'sfpf',
	kSavePanelSettings = 'sfps',
};

class TranslatorSavePanel : public BFilePanel, public BHandler {
public:
	TranslatorSavePanel(const char* name, BMessenger* target, entry_ref* directory,
	                    uint32 nodeFlavors, bool multipleSelection, BMessage* message,
	                    BRefFilter* filter, bool modal, bool hideWhenDone);
	~TranslatorSavePanel() override;

	void MessageReceived(BMessage* message) override;

	void BuildMenu();
	TranslatorMenuItem* GetCurrentMenuItem();
	void TranslatorSettings();

	BPopUpMenu* FormatMenu() const { return fFormatMenu; }

private:
	void BuildPanel(BWindow* window);
	void ArrangePanelControls(BView* background);
	void AddSettingsButton(BView* background);
	void AddFormatField(BView* background);
	void LimitSize(BView* background);
	// The save message for the marked format, handed to the panel.
	void UpdateSaveMessage();

	BPopUpMenu* fFormatMenu = nullptr;
	BMenuField* fFormatField = nullptr;
	uint32 fSaveCode;
	BMessenger fConfigMessenger; // the settings window shown last
};
