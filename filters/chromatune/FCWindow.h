// The configuration window "Color Levels Configure": three channel sliders and "No change". Every
// change is saved at once, so the next conversion or preview uses it.
#pragma once

#include <Window.h>

class FCView;

// The window's own codes.
enum {
	kFactorChanged = 178,
	kNoChange = 179,
};

class FCWindow : public BWindow {
public:
	FCWindow(BRect frame, const char* title);

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

	FCView* ConfigView() const { return fView; }

private:
	FCView* fView = nullptr;
};
