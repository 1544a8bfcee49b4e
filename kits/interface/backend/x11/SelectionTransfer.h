// Selection transfers, both ways: the data an owner converted into a property of one of our
// windows, and our answer to another program's request for a selection we own.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace BPrivate {

struct SelectionProperty {
	Atom type = None;
	int format = 0;          // 8, 16 or 32
	unsigned long count = 0; // items of the format
	std::string bytes;       // as Xlib returns them: 16 and 32-bit items as short and long

	// Reads the property (at most maxLongs 32-bit units) and deletes it, as the owner expects.
	bool Take(Display* display, Window window, Atom property, long maxLongs);
};

// The property a request asks for: old clients name none and mean the target's name.
Atom RequestedProperty(const XSelectionRequestEvent& request);

// Tells the requestor its data is in the property, or with None that it was refused.
void AnswerSelectionRequest(Display* display, const XSelectionRequestEvent& request, Atom property);

} // namespace BPrivate
