// Another program's side of a clipboard text that comes in pieces (INCR), driven a step at a
// time through a display connection of its own, so a test can make it stop reading or vanish
// midway.
#pragma once

#include <OS.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

namespace {

class PieceReader {
public:
	PieceReader()
	{
		fDisplay = XOpenDisplay(nullptr);
		if (fDisplay == nullptr)
			return;
		fWindow = XCreateSimpleWindow(fDisplay, DefaultRootWindow(fDisplay), 0, 0, 1, 1, 0, 0, 0);
		XSelectInput(fDisplay, fWindow, PropertyChangeMask);
		fProperty = XInternAtom(fDisplay, "PIECE_READER", False);
	}
	~PieceReader() { Vanish(); }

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
		return Take(&type) >= 0 && type == XInternAtom(fDisplay, "INCR", False);
	}
	// Waits for the next piece and takes it: its size in bytes, or -1 when none came in time.
	long TakePiece(int timeoutMs)
	{
		XEvent event;
		bigtime_t deadline = system_time() + (bigtime_t)timeoutMs * 1000;
		while (WaitFor(PropertyNotify, (int)((deadline - system_time()) / 1000), &event)) {
			if (event.xproperty.atom == fProperty && event.xproperty.state == PropertyNewValue) {
				Atom type = None;
				return Take(&type);
			}
		}
		return -1;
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
	// Reads the property and deletes it, which tells the owner it was taken.
	long Take(Atom* type)
	{
		int format = 0;
		unsigned long count = 0;
		unsigned long after = 0;
		unsigned char* data = nullptr;
		bool read =
		    XGetWindowProperty(fDisplay, fWindow, fProperty, 0, 1 << 24, True, AnyPropertyType,
		                       type, &format, &count, &after, &data) == Success;
		if (data != nullptr)
			XFree(data);
		XFlush(fDisplay);
		return read ? (long)(count * (format / 8)) : -1;
	}

	Display* fDisplay = nullptr;
	Window fWindow = 0;
	Atom fProperty = None;
};

} // namespace
