// A screen: its frame and colour space. Only the main screen exists here.
#pragma once

#include <GraphicsDefs.h>
#include <Rect.h>

class BWindow;

struct screen_id {
	int32 id;
};

extern const screen_id B_MAIN_SCREEN_ID;

class BScreen {
public:
	explicit BScreen(screen_id id = B_MAIN_SCREEN_ID);
	explicit BScreen(BWindow* window);
	~BScreen() = default;

	bool IsValid(); // false also when the display asked for could not be reached
	status_t SetToNext();
	// The whole screen in screen coordinates, (0, 0) at its top left.
	BRect Frame();
	color_space ColorSpace();
	screen_id ID();
	status_t WaitForRetrace();

private:
	bool fValid = false;
};
