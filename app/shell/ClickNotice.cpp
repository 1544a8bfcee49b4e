/*
 * Copies the details of the current mouse message into the notice, so that a receiver handling it
 * later still knows the buttons, modifiers and click count.
 */
#include "ClickNotice.h"

#include <Window.h>

BMessage ClickNotice(uint32 what, BPoint where, BWindow* window)
{
	BMessage notice(what);
	notice.AddPoint("where", where);
	BMessage* current = window != nullptr ? window->CurrentMessage() : nullptr;
	int32 buttons = 0, modifiers = 0, clicks = 1;
	if (current != nullptr) {
		current->FindInt32("buttons", &buttons);
		current->FindInt32("modifiers", &modifiers);
		current->FindInt32("clicks", &clicks);
	}
	notice.AddInt32("buttons", buttons);
	notice.AddInt32("modifiers", modifiers);
	notice.AddInt32("clicks", clicks);
	return notice;
}
