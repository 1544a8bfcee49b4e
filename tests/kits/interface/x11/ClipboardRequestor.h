// Another program's side of the clipboard, driven a step at a time through a display connection
// of its own: a text that comes in pieces (INCR), which the test can make it stop reading or
// vanish midway, and a request for several targets at once.
#pragma once

#include <OS.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <string>
#include <vector>

namespace {

class ClipboardRequestor {
public:
	ClipboardRequestor()
	{
		fDisplay = XOpenDisplay(nullptr);
		if (fDisplay == nullptr)
			return;
		fWindow = XCreateSimpleWindow(fDisplay, DefaultRootWindow(fDisplay), 0, 0, 1, 1, 0, 0, 0);
		XSelectInput(fDisplay, fWindow, PropertyChangeMask);
		fProperty = XInternAtom(fDisplay, "PIECE_READER", False);
	}
	~ClipboardRequestor() { Vanish(); }

	// Asks for the clipboard as UTF-8 text; true when the owner answers that it comes in
	// pieces. Taking the answer away asks for the first piece.
	bool Ask()
	{
		if (fDisplay == nullptr)
			return false;
		XConvertSelection(fDisplay, XInternAtom(fDisplay, "CLIPBOARD", False),
		                  XInternAtom(fDisplay, "UTF8_STRING", False), fProperty, fWindow,
		                  CurrentTime);
		XEvent answer;
		if (!WaitFor(SelectionNotify, 8000, &answer) || answer.xselection.property != fProperty)
			return false;
		Atom type = None;
		return Take(fProperty, &type) >= 0 && type == XInternAtom(fDisplay, "INCR", False);
	}
	// Waits for the next piece and takes it: its size in bytes, or -1 when none came in time.
	long TakePiece(int timeoutMs)
	{
		XEvent event;
		bigtime_t deadline = system_time() + (bigtime_t)timeoutMs * 1000;
		while (WaitFor(PropertyNotify, (int)((deadline - system_time()) / 1000), &event)) {
			if (event.xproperty.atom == fProperty && event.xproperty.state == PropertyNewValue) {
				Atom type = None;
				return Take(fProperty, &type);
			}
		}
		return -1;
	}
	struct Answer {
		std::string type; // empty when refused
		std::string bytes;
	};
	// Asks for the clipboard as each of the targets at once (MULTIPLE); no answers when the
	// whole request was refused.
	std::vector<Answer> AskForEach(const std::vector<std::string>& targets)
	{
		std::vector<Answer> answers;
		if (fDisplay == nullptr)
			return answers;
		Atom pairsType = XInternAtom(fDisplay, "ATOM_PAIR", False);
		std::vector<Atom> pairs;
		for (size_t i = 0; i < targets.size(); i++) {
			pairs.push_back(XInternAtom(fDisplay, targets[i].c_str(), False));
			pairs.push_back(XInternAtom(fDisplay, ("ANSWER_" + std::to_string(i)).c_str(), False));
		}
		XChangeProperty(fDisplay, fWindow, fProperty, pairsType, 32, PropModeReplace,
		                (unsigned char*)pairs.data(), (int)pairs.size());
		XConvertSelection(fDisplay, XInternAtom(fDisplay, "CLIPBOARD", False),
		                  XInternAtom(fDisplay, "MULTIPLE", False), fProperty, fWindow,
		                  CurrentTime);
		XEvent answer;
		if (!WaitFor(SelectionNotify, 8000, &answer) || answer.xselection.property != fProperty)
			return answers;
		std::string answered;
		Atom type = None;
		if (Take(fProperty, &type, &answered) < 0 || type != pairsType)
			return answers;
		const Atom* given = (const Atom*)answered.data();
		for (size_t i = 0; i + 1 < answered.size() / sizeof(Atom); i += 2) {
			Answer one;
			if (given[i + 1] != None && Take(given[i + 1], &type, &one.bytes) >= 0 &&
			    type != None) {
				char* name = XGetAtomName(fDisplay, type);
				one.type = name != nullptr ? name : "?";
				if (name != nullptr)
					XFree(name);
			}
			answers.push_back(one);
		}
		return answers;
	}
	// Gone without a word, as a program that crashes: its window with it.
	void Vanish()
	{
		if (fDisplay == nullptr)
			return;
		XDestroyWindow(fDisplay, fWindow);
		XCloseDisplay(fDisplay);
		fDisplay = nullptr;
	}

private:
	bool WaitFor(int type, int timeoutMs, XEvent* event)
	{
		bigtime_t deadline = system_time() + (bigtime_t)timeoutMs * 1000;
		XFlush(fDisplay);
		while (system_time() < deadline) {
			while (XPending(fDisplay) > 0) {
				XNextEvent(fDisplay, event);
				if (event->type == type)
					return true;
			}
			pollfd fd = {ConnectionNumber(fDisplay), POLLIN, 0};
			poll(&fd, 1, 50);
		}
		return false;
	}
	// Reads a property and deletes it, which tells the owner it was taken: its size in bytes.
	long Take(Atom property, Atom* type, std::string* bytes = nullptr)
	{
		int format = 0;
		unsigned long count = 0;
		unsigned long after = 0;
		unsigned char* data = nullptr;
		bool read =
		    XGetWindowProperty(fDisplay, fWindow, property, 0, 1 << 24, True, AnyPropertyType, type,
		                       &format, &count, &after, &data) == Success;
		// Xlib hands 32-bit items over as longs.
		size_t size = count * (format == 32 ? sizeof(long) : format / 8);
		if (bytes != nullptr && data != nullptr)
			bytes->assign((const char*)data, size);
		if (data != nullptr)
			XFree(data);
		XFlush(fDisplay);
		return read ? (long)size : -1;
	}

	Display* fDisplay = nullptr;
	Window fWindow = 0;
	Atom fProperty = None;
};

} // namespace
