// The demo window: one of each control of the interface kit, wired so that using one shows in
// the status bar.
#pragma once

#include <Window.h>

class BColorControl;
class BListView;
class BOutlineListView;
class BPopUpMenu;
class BSlider;
class BStatusBar;
class BStringView;

class DemoWindow : public BWindow {
public:
	DemoWindow();
	~DemoWindow() override;

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

private:
	void BuildMenuBar(BView* top);
	void BuildButtons(BView* top);
	void BuildText(BView* top);
	void BuildLists(BView* top);
	void BuildValues(BView* top);

	BStatusBar* fStatus = nullptr;
	BStringView* fEcho = nullptr;
	BSlider* fSlider = nullptr;
	BColorControl* fColor = nullptr;
	BListView* fList = nullptr;
	BOutlineListView* fOutline = nullptr;
};
