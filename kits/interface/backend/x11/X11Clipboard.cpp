/*
 * Offers our own text as the CLIPBOARD selection and fetches the text of other programs. SetText
 * keeps the text and claims ownership; requests are then served through Convert until another
 * program takes the selection. GetText asks the owner for its text and sleeps on fArrived, while
 * the event thread feeds the answer in through HandleSelectionNotify and, for large texts,
 * HandlePropertyNotify, both ending in Finish. The two threads share fDone, fOk, fReceived and
 * fIncoming under fLock, which the wait releases so that events can be handled.
 */
#include "X11Clipboard.h"

#include <X11/Xatom.h>

#include <chrono>
#include <vector>

namespace BPrivate {

// The largest text taken from another program.
static const size_t kTextLimit = 64 * 1024 * 1024;
// The most target and property pairs one request for several targets is answered for.
static const long kMostPairs = 256;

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
	// XSetSelectionOwner reports no failure, so the owner is read back to learn whether the claim
	// took effect.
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
	// Cleared before the request goes out, or the result of a finished earlier request would end
	// the wait at once.
	fDone = false;
	fOk = false;
	fIncoming.reset();
	XConvertSelection(fDisplay, fAtoms.clipboard, fAtoms.utf8String, fAtoms.quernixSelection,
	                  fHelper, CurrentTime);
	XFlush(fDisplay);
	// An owner that sends in pieces has as long as it keeps sending.
	int32 pieces = -1;
	// Starting at -1 makes the first pass certain. Each pass waits up to two seconds for the end
	// or a new piece: when the count goes from 0 to 1 the loop goes round again, and when it is
	// still 1 two seconds later the loop gives up.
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
	Atom property = RequestedProperty(request);
	bool answered = false;
	if (request.selection == fAtoms.clipboard && fOwned) {
		answered = request.target == fAtoms.multiple
		               ? ConvertEach(request.requestor, request.property)
		               : Convert(request.requestor, request.target, property);
	}
	AnswerSelectionRequest(fDisplay, request, answered ? property : None);
}

bool X11Clipboard::Convert(Window requestor, Atom target, Atom property)
{
	if (target == fAtoms.targets) {
		Atom targets[] = {fAtoms.targets, fAtoms.multiple, fAtoms.utf8String, XA_STRING,
		                  fAtoms.textPlainUtf8};
		XChangeProperty(fDisplay, requestor, property, XA_ATOM, 32, PropModeReplace,
		                (unsigned char*)targets, (int)(sizeof(targets) / sizeof(targets[0])));
		return true;
	}
	if (target == fAtoms.utf8String || target == XA_STRING || target == fAtoms.textPlainUtf8)
		return fSender.Put(requestor, property, target, fText);
	return false;
}

bool X11Clipboard::ConvertEach(Window requestor, Atom pairsProperty)
{
	Atom type = None;
	int format = 0;
	unsigned long count = 0;
	unsigned long after = 0;
	unsigned char* data = nullptr;
	bool read =
	    pairsProperty != None &&
	    XGetWindowProperty(fDisplay, requestor, pairsProperty, 0, kMostPairs * 2, False,
	                       fAtoms.atomPair, &type, &format, &count, &after, &data) == Success &&
	    data != nullptr && type == fAtoms.atomPair && format == 32;
	std::vector<Atom> pairs;
	// Rounds down to whole pairs: of 5 atoms 4 are kept.
	if (read)
		pairs.assign((Atom*)data, (Atom*)data + count / 2 * 2);
	if (data != nullptr)
		XFree(data);
	if (!read)
		return false;
	// Each pair names a target and the property for it; a target refused gets None there.
	for (size_t i = 0; i < pairs.size(); i += 2) {
		if (pairs[i] == fAtoms.multiple || pairs[i + 1] == None ||
		    !Convert(requestor, pairs[i], pairs[i + 1]))
			pairs[i + 1] = None;
	}
	// Written back before the caller sends its answer, so the requestor can read there which
	// targets were refused.
	XChangeProperty(fDisplay, requestor, pairsProperty, fAtoms.atomPair, 32, PropModeReplace,
	                (unsigned char*)pairs.data(), (int)pairs.size());
	return true;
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
		// INCR only announces a text in pieces, so fDone stays false here and HandlePropertyNotify
		// finishes the request.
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
		// Finish copies the text out of the transfer, so the reset has to come after it.
		Finish(fIncoming->Succeeded() && fIncoming->Result().format == 8,
		       fIncoming->Result().bytes);
		fIncoming.reset();
	}
	// A piece that is not the last wakes GetText too, which starts its two seconds afresh.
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
