// The CLIPBOARD selection as UTF-8 text: owned through a helper window of ours, or read from
// the program that owns it.
#pragma once

#include "SelectionSender.h"
#include "SelectionTransfer.h"
#include "X11Atoms.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace BPrivate {

class X11Clipboard {
public:
	// lock: the backend's lock over every Xlib call; helper: our window that owns the
	// clipboard and receives its conversions; sender: puts our text into requestors' windows.
	X11Clipboard(Display* display, const X11Atoms& atoms, std::mutex& lock, Window helper,
	             SelectionSender& sender);

	// Any thread; take the lock.
	bool SetText(const std::string& text);
	// Waits a little for the owner's answer, and for as long as a large text keeps coming.
	bool GetText(std::string* text);

	// The backend's event thread, lock held.
	void HandleSelectionRequest(const XSelectionRequestEvent& request);
	void HandleSelectionClear(const XSelectionClearEvent& event);
	// True when the event was the answer to our own request.
	bool HandleSelectionNotify(const XSelectionEvent& event);
	// True when the event was a piece of a large text arriving in pieces.
	bool HandlePropertyNotify(const XPropertyEvent& event);

private:
	// Puts the clipboard as target into the requestor's property; false when refused.
	bool Convert(Window requestor, Atom target, Atom property);
	// A request for several targets at once: the pairs of target and property it names.
	bool ConvertEach(Window requestor, Atom pairsProperty);
	void Finish(bool ok, const std::string& text);

	Display* fDisplay;
	const X11Atoms& fAtoms;
	std::mutex& fLock;
	Window fHelper;
	SelectionSender& fSender;

	std::string fText;
	bool fOwned = false;
	std::condition_variable fArrived;
	bool fDone = false;
	bool fOk = false;
	std::string fReceived;
	std::unique_ptr<IncrementalTransfer> fIncoming;
};

} // namespace BPrivate
