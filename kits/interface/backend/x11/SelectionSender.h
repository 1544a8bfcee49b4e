// Our answers to other programs' requests for a selection we own (the clipboard, a drag's
// data). What one request cannot carry goes in pieces (INCR): the property first holds the
// marker with the total size; each time the requestor deletes it the next piece goes in, and an
// empty piece ends it. Several transfers run at once; one whose requestor goes away or stops
// taking pieces is dropped, and the event loop never waits for a requestor.
#pragma once

#include <OS.h>

#include <X11/Xlib.h>

#include <map>
#include <string>
#include <vector>

namespace BPrivate {

class SelectionSender {
public:
	SelectionSender(Display* display, Atom incr);

	// Lock held. Puts bytes (8-bit items of this type) into the property the request names,
	// at once or as the first step of a transfer in pieces, and tells the requestor.
	void Send(const XSelectionRequestEvent& request, Atom type, std::string bytes);
	// The same without telling: false when the requestor's window is gone.
	bool Put(Window requestor, Atom property, Atom type, std::string bytes);
	// Lock held. True when the event belonged to a transfer: a piece taken, a requestor gone.
	bool HandleEvent(const XEvent& event);
	// Lock held, every turn of the event loop: drops transfers whose requestor went silent.
	void CheckTimeouts();

private:
	struct Transfer {
		Window requestor = None;
		Atom property = None;
		Atom type = None;
		std::string bytes;
		size_t sent = 0;
		bigtime_t deadline = 0;
	};

	// True when the piece written was the empty one that ends the transfer.
	bool SendNextPiece(Transfer& transfer);
	bool Watch(Window requestor);
	void Drop(size_t index);

	Display* fDisplay;
	Atom fIncr;
	size_t fPieceSize;
	std::vector<Transfer> fTransfers;
	// The requestors' windows we hear of while their transfers run, with the events we had
	// asked of each before.
	std::map<Window, long> fWatched;
};

} // namespace BPrivate
