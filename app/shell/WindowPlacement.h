// Where the program's windows open: their saved position, pulled inside the main screen.
#pragma once

#include <Point.h>

class BWindow;

// Moves window to where, kept 5 pixels inside the main screen's left, right and bottom edges
// and 23 below its top; the position it took, for the settings record.
BPoint PlaceOnScreen(BWindow* window, BPoint where);
