#include "X11Clipboard.h"

#include <X11/Xatom.h>

#include <chrono>

namespace BPrivate {

// The largest text taken from another program.
static const size_t kTextLimit = 64 * 1024 * 1024;

X11Clipboard::X11Clipboard(Display* display, const X11Atoms& atoms, std::mutex& lock, Window helper,
                           SelectionSender& sender)
    : fDisplay(display), fAtoms(atoms), fLock(lock), fHelper(helper), fSender(sender)
{
}

bool X11Clipboard::SetText(const std::string& text)
{
	std::lock_guard<std::mutex> lock(fLock);
	fText = text;
	XSetSelectionOwner(fDisplay, fAtoms.clipboard, fHelper, CurrentTime);
	fOwned = XGetSelectionOwner(fDisplay, fAtoms.clipboard) == fHelper;
	XFlush(fDisplay);
	return fOwned;
}

bool X11Clipboard::GetText(std::string* text)
{
	std::unique_lock<std::mutex> lock(fLock);
	if (fOwned) {
		*text = fText;
		return true;
	}
	if (XGetSelectionOwner(fDisplay, fAtoms.clipboard) == None) {
		text->clear();
		return true;
	}
	fDone = false;
	fOk = false;
	fIncoming.reset();
	XConvertSelection(fDisplay, fAtoms.clipboard, fAtoms.utf8String, fAtoms.quernixSelection,
	                  fHelper, CurrentTime);
	XFlush(fDisplay);
	// An owner that sends in pieces has as long as it keeps sending.
	int32 pieces = -1;
	while (!fDone && pieces != (fIncoming ? fIncoming->Pieces() : 0)) {
		pieces = fIncoming ? fIncoming->Pieces() : 0;
		fArrived.wait_for(lock, std::chrono::seconds(2), [this, pieces] {
			return fDone || (fIncoming && fIncoming->Pieces() != pieces);
		});
	}
	if (!fDone) {
		fIncoming.reset();
		return false;
	}
	if (!fOk)
		return false;
	*text = fReceived;
	return true;
}

void X11Clipboard::HandleSelectionRequest(const XSelectionRequestEvent& request)
{
	bool owned = request.selection == fAtoms.clipboard && fOwned;
	if (owned && request.target == fAtoms.targets) {
		Atom property = RequestedProperty(request);
		Atom targets[] = {fAtoms.targets, fAtoms.utf8String, XA_STRING, fAtoms.textPlainUtf8};
		XChangeProperty(fDisplay, request.requestor, property, XA_ATOM, 32, PropModeReplace,
		                (unsigned char*)targets, 4);
		AnswerSelectionRequest(fDisplay, request, property);
	} else if (owned && (request.target == fAtoms.utf8String || request.target == XA_STRING ||
	                     request.target == fAtoms.textPlainUtf8)) {
		fSender.Send(request, request.target, fText);
	} else {
		AnswerSelectionRequest(fDisplay, request, None);
	}
}

void X11Clipboard::HandleSelectionClear(const XSelectionClearEvent& event)
{
	if (event.selection == fAtoms.clipboard)
		fOwned = false;
}

bool X11Clipboard::HandleSelectionNotify(const XSelectionEvent& event)
{
	if (event.requestor != fHelper || event.selection != fAtoms.clipboard)
		return false;
	fOk = false;
	SelectionProperty received;
	if (event.property != None &&
	    received.Take(fDisplay, fHelper, event.property, (long)(kTextLimit / 4 + 1)) &&
	    received.type == fAtoms.incr) {
		fIncoming = std::make_unique<IncrementalTransfer>(fHelper, event.property, kTextLimit);
		return true;
	}
	Finish(received.format == 8, received.bytes);
	return true;
}

bool X11Clipboard::HandlePropertyNotify(const XPropertyEvent& event)
{
	if (!fIncoming || !fIncoming->HandlePropertyNotify(fDisplay, event))
		return false;
	if (fIncoming->IsDone()) {
		Finish(fIncoming->Succeeded() && fIncoming->Result().format == 8,
		       fIncoming->Result().bytes);
		fIncoming.reset();
	}
	fArrived.notify_all();
	return true;
}

void X11Clipboard::Finish(bool ok, const std::string& text)
{
	fOk = ok;
	if (ok)
		fReceived = text;
	fDone = true;
	fArrived.notify_all();
}

} // namespace BPrivate
