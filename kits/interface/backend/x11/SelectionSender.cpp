/*
 * Writes selection data into the properties of other programs' windows and keeps the state of
 * transfers that need several pieces. Send calls Put, which either stores everything at once or
 * stores the marker and queues a Transfer. From then on the event loop drives it: HandleEvent
 * sends a piece for each deletion, and CheckTimeouts removes transfers that stall. fWatched holds
 * a requestor's earlier event mask as long as fTransfers has an entry for that window.
 */
#include "SelectionSender.h"

#include "SelectionTransfer.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <climits>

namespace BPrivate {

namespace {

// The largest piece; it is also kept to half of what one basic request carries on the display.
const size_t kLargestPiece = 64 * 1024;
// How long a requestor may leave a piece untaken before its transfer is given up.
const bigtime_t kPiecePatience = 5000000;

} // namespace

// XMaxRequestSize counts units of 4 bytes. With 65535 units, half is 131070 bytes and the 64 KiB
// limit wins; with 16384 units the piece is 32768 bytes.
SelectionSender::SelectionSender(Display* display, Atom incr)
    : fDisplay(display), fIncr(incr),
      fPieceSize(std::min(kLargestPiece, (size_t)XMaxRequestSize(display) * 4 / 2))
{
}

void SelectionSender::Send(const XSelectionRequestEvent& request, Atom type, std::string bytes)
{
	Atom property = RequestedProperty(request);
	bool put = Put(request.requestor, property, type, std::move(bytes));
	// The answer goes out after the property is written, since the requestor reads it as soon as
	// it is told.
	AnswerSelectionRequest(fDisplay, request, put ? property : None);
}

bool SelectionSender::Put(Window requestor, Atom property, Atom type, std::string bytes)
{
	// New data replaces a transfer still running on the same property, so a deletion matches at
	// most one entry. Going backwards keeps the indices still to visit valid when Drop erases.
	for (size_t i = fTransfers.size(); i-- > 0;) {
		if (fTransfers[i].requestor == requestor && fTransfers[i].property == property)
			Drop(i);
	}
	if (bytes.size() <= fPieceSize) {
		XChangeProperty(fDisplay, requestor, property, type, 8, PropModeReplace,
		                (const unsigned char*)bytes.data(), (int)bytes.size());
		return true;
	}
	// The requestor's deletions must reach us before the marker goes in.
	if (!Watch(requestor))
		return false;
	// Xlib takes 32-bit items as an array of long, whatever the size of long, so the total must be
	// a long too.
	long total = (long)std::min(bytes.size(), (size_t)INT_MAX);
	XChangeProperty(fDisplay, requestor, property, fIncr, 32, PropModeReplace,
	                (const unsigned char*)&total, 1);
	Transfer transfer;
	transfer.requestor = requestor;
	transfer.property = property;
	transfer.type = type;
	transfer.bytes = std::move(bytes);
	transfer.deadline = system_time() + kPiecePatience;
	fTransfers.push_back(std::move(transfer));
	return true;
}

bool SelectionSender::HandleEvent(const XEvent& event)
{
	if (event.type == DestroyNotify) {
		Window gone = event.xdestroywindow.window;
		if (fWatched.erase(gone) == 0)
			return false;
		// Drop is not used here: it would select events on a window that no longer exists.
		std::erase_if(fTransfers, [gone](const Transfer& t) { return t.requestor == gone; });
		return true;
	}
	if (event.type != PropertyNotify)
		return false;
	const XPropertyEvent& property = event.xproperty;
	for (size_t i = 0; i < fTransfers.size(); i++) {
		Transfer& transfer = fTransfers[i];
		if (transfer.requestor != property.window || transfer.property != property.atom)
			continue;
		// Our own writes come back as new values; a deletion asks for the next piece.
		if (property.state == PropertyDelete && SendNextPiece(transfer))
			Drop(i);
		// The loop must end here, as Drop may have erased the entry that transfer refers to.
		return true;
	}
	return false;
}

// With pieces of 65536 bytes, 150000 bytes go as 65536, 65536, 18928 and 0. The empty piece needs
// a deletion of its own, and only then is the result true.
bool SelectionSender::SendNextPiece(Transfer& transfer)
{
	size_t length = std::min(fPieceSize, transfer.bytes.size() - transfer.sent);
	XChangeProperty(fDisplay, transfer.requestor, transfer.property, transfer.type, 8,
	                PropModeReplace, (const unsigned char*)transfer.bytes.data() + transfer.sent,
	                (int)length);
	XFlush(fDisplay);
	transfer.sent += length;
	transfer.deadline = system_time() + kPiecePatience;
	return length == 0;
}

void SelectionSender::CheckTimeouts()
{
	// Each piece renews the deadline, so a long transfer lives on as long as no single piece waits
	// more than five seconds.
	bigtime_t now = system_time();
	for (size_t i = fTransfers.size(); i-- > 0;) {
		if (fTransfers[i].deadline < now)
			Drop(i);
	}
}

bool SelectionSender::Watch(Window requestor)
{
	// Returning early also protects the saved mask, which a second visit would overwrite with the
	// widened one.
	if (fWatched.count(requestor) != 0)
		return true;
	XWindowAttributes attributes;
	if (!XGetWindowAttributes(fDisplay, requestor, &attributes))
		return false;
	fWatched[requestor] = attributes.your_event_mask;
	// XSelectInput replaces our whole mask for the window, so the events selected earlier are
	// added back in.
	XSelectInput(fDisplay, requestor,
	             attributes.your_event_mask | PropertyChangeMask | StructureNotifyMask);
	return true;
}

void SelectionSender::Drop(size_t index)
{
	Window requestor = fTransfers[index].requestor;
	fTransfers.erase(fTransfers.begin() + (long)index);
	// Another transfer may still depend on this window's events, so the old mask returns only with
	// the last one.
	bool stillUsed =
	    std::any_of(fTransfers.begin(), fTransfers.end(),
	                [requestor](const Transfer& t) { return t.requestor == requestor; });
	auto watched = fWatched.find(requestor);
	if (stillUsed || watched == fWatched.end())
		return;
	XSelectInput(fDisplay, requestor, watched->second);
	XFlush(fDisplay);
	fWatched.erase(watched);
}

} // namespace BPrivate
