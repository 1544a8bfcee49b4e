// Selection transfers, both ways: the data an owner converted into a property of one of our
// windows, in one piece or in many (INCR), and our answer to another program's request for a
// selection we own.
#pragma once

#include <SupportDefs.h>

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

// Data larger than one request arrives in pieces: the owner answers with the INCR marker,
// then puts each piece into the property once we have taken (deleted) the one before, and an
// empty piece ends it. Pieces come as PropertyNotify events on the window.
class IncrementalTransfer {
public:
	// Starts once the marker has been taken from the property, which asks for the first piece;
	// limit: the most bytes taken in all.
	IncrementalTransfer(Window window, Atom property, size_t limit);

	// False when the event is no piece of this transfer.
	bool HandlePropertyNotify(Display* display, const XPropertyEvent& event);

	bool IsDone() const { return fDone; }
	bool Succeeded() const { return fDone && fOk; }
	// The pieces joined, with their type and format.
	const SelectionProperty& Result() const { return fResult; }
	// How many pieces have come, for waiting on an owner that still sends.
	int32 Pieces() const { return fPieces; }

private:
	Window fWindow;
	Atom fProperty;
	size_t fLimit;
	SelectionProperty fResult;
	int32 fPieces = 0;
	bool fDone = false;
	bool fOk = false;
};

// The property a request asks for: old clients name none and mean the target's name.
Atom RequestedProperty(const XSelectionRequestEvent& request);

// Tells the requestor its data is in the property, or with None that it was refused.
void AnswerSelectionRequest(Display* display, const XSelectionRequestEvent& request, Atom property);

} // namespace BPrivate
