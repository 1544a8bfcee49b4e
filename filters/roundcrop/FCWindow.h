// The configuration window "Roundcrop Configure": a colour control for the background outside
// the circle and a swatch that shows it. Every change is saved at once.
#pragma once

#include <Window.h>

class FCView;

// The window's own code: the colour was changed.
enum {
	kColorChanged = 178,
};

class FCWindow : public BWindow {
public:
	FCWindow(BRect frame, const char* title);

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

	FCView* ConfigView() const { return fView; }

private:
	void InvalidateSwatch();

	FCView* fView = nullptr;
};
