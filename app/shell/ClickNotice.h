// The notice a list sends the application when it is clicked.
#pragma once

#include <Message.h>
#include <Point.h>

class BWindow;

// Code what with the point clicked, and the buttons, modifiers and click count of the mouse
// message the window is handling (none, none and one when there is none).
BMessage ClickNotice(uint32 what, BPoint where, BWindow* window);
