// The configuration window "Resize Configure": the box pictures are fitted in and whether
// smaller ones grow. Every change is saved at once, so the next conversion or preview uses it.
#pragma once

#include <Window.h>

class FCView;

// The window's own code.
enum {
	kBoxChanged = 178,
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
