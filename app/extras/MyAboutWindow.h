// The about window: the logo and the rolling text, centred on the screen.
#pragma once

#include <Window.h>

class MyAboutView;

class MyAboutWindow : public BWindow {
public:
	MyAboutWindow();
	~MyAboutWindow() override;

	void MessageReceived(BMessage* message) override;
	void Quit() override;

	MyAboutView* View() const { return fView; }

private:
	MyAboutView* fView = nullptr;
};
