// A drag of the program's own that left its windows, offered to other programs as an XDND
// (version 5) source: the drag's MIME types, XdndDirectSave0 for a file manager's folder, and
// text/uri-list for programs that take only files, answered from a scratch file that goes when
// the program ends. Over the program's own windows the drag stays the program's. Escape, a
// refused drop or a peer that stops answering end it cleanly.
#pragma once

#include "SelectionSender.h"
#include "X11Atoms.h"

#include "../DisplayBackend.h"

#include <OS.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace BPrivate {

class XdndDragSource {
public:
	struct Hooks {
		std::function<bool(Window)> isOurs; // a window of the program's own
		std::function<Window()> picture;    // the window showing the drag's picture
	};

	// window: ours, never mapped; it speaks for the drag and owns XdndSelection. sender: puts
	// the drag's data into the drop target's window.
	XdndDragSource(Display* display, const X11Atoms& atoms, Window root, Window window,
	               const char* hostName, SelectionSender& sender, Hooks hooks);
	~XdndDragSource();

	// Lock held. Offers the drag to the windows of other programs under the pointer. The
	// pointer's events keep going to the window the drag started in (the button is down), which
	// passes them on here as well.
	bool Start(const DragOffer& offer, std::shared_ptr<DragSource> source);
	// Lock held: the pointer moved or its button went up, in screen coordinates.
	void PointerMoved(int x, int y, Time time);
	void ButtonReleased(Time time);
	// Lock held: true when the event belonged to the drag (its peer's messages and requests,
	// Escape).
	bool HandleEvent(XEvent& event);
	// Lock held, every turn of the event loop: gives up on a target that went silent.
	void CheckTimeouts();
	// Lock not held: answers the data requests that came in and reports a drag that ended;
	// both call the program, which may use the display meanwhile.
	void RunUnlocked(std::mutex& lock);

private:
	struct Request {
		XSelectionRequestEvent event;
		std::string directSaveUri;
	};
	struct Answer {
		Atom type = None;
		std::string bytes;
	};

	Window TargetAt(int x, int y, int* version);
	void SendMessage(Atom type, long l1, long l2, long l3, long l4);
	void DropOrLeave();
	void Leave();
	void End(bool dropped);
	void AnswerTargets(const XSelectionRequestEvent& request);
	// Made unlocked: type is the requested target's name.
	Answer AnswerFor(const Request& request, const std::string& type, DragSource* source);
	std::string ReadDirectSaveUri();
	std::string ScratchPath();

	Display* fDisplay;
	const X11Atoms& fAtoms;
	Window fRoot;
	Window fWindow;
	const char* fHostName;
	SelectionSender& fSender;
	Hooks fHooks;

	std::shared_ptr<DragSource> fSource;
	DragOffer fOffer;
	std::vector<Atom> fTypes;
	Window fTarget = 0;
	int fTargetVersion = 0;
	bool fAccepted = false;
	bool fStatusPending = false; // a position the target has not answered yet
	bool fReleased = false;      // the button went up; the drop waits for that answer
	Time fReleaseTime = CurrentTime;
	bool fDropped = false;
	bigtime_t fDeadline = 0; // for the status a release waits for, then for XdndFinished
	std::vector<Request> fRequests;
	bool fEnded = false;
	bool fEndedWithDrop = false;
	bool fCancelled = false;
	std::string fScratchFolder; // made at the first file drop, removed with this object
};

} // namespace BPrivate
