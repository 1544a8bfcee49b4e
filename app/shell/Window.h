// The main window: made with its settings record and main view, kept on screen and snapped to
// the screen edges; closing it saves the settings and quits the program.
#pragma once

#include <Window.h>

class View;

class Window : public BWindow {
public:
	explicit Window(BRect frame);
	~Window() override;

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;
	void FrameMoved(BPoint where) override;

	View* MainView() const { return fView; }

	// Whether the window hands a message with this code to the main view.
	static bool Forwards(uint32 what);
	// The saved position pulled onto the screen: 5 pixels from the left, right and bottom
	// edges and 23 from the top at least.
	static BPoint ClampToScreen(BPoint where, float width, float height, BRect screen);
	// Where a window with this frame snaps to (moved tells whether it does).
	static BPoint SnapTarget(BRect frame, BRect screen, bool* moved);

private:
	View* fView = nullptr;
	bool fQuitAsked = false;
	BPoint fPlacedAt;
	bool fPlacing = true;
};
