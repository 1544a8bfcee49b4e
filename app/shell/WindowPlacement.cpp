/*
 * Applies the main window's limits to the window passed in, using its current size, and reports
 * the adjusted position.
 */
#include "WindowPlacement.h"

#include "Window.h"

#include <Screen.h>

BPoint PlaceOnScreen(BWindow* window, BPoint where)
{
	BRect frame = window->Frame();
	BPoint placed = Window::ClampToScreen(where, frame.Width(), frame.Height(),
	                                      BScreen(B_MAIN_SCREEN_ID).Frame());
	window->MoveTo(placed);
	return placed;
}
