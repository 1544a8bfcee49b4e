// The preferences window: the options of the settings record in three panels, "File Input",
// "File Output" and "Window". Values reach the record when a check box is clicked, when a panel
// is left, when the window closes, and when the main view asks before it saves or converts.
#pragma once

#include <Window.h>

class PrefsView;

class PrefsWindow : public BWindow {
public:
	PrefsWindow();
	~PrefsWindow() override;

	void MessageReceived(BMessage* message) override;
	void Quit() override;

	// Stores the shown panel's controls into the settings record; the controls stay.
	void SaveCurrentPrefsPanel();

	PrefsView* View() const { return fView; }

private:
	PrefsView* fView = nullptr;
};
