// Our windows as XDND (version 5) drop targets: files arrive as text/uri-list, colours as
// application/x-color.
#pragma once

#include "SelectionTransfer.h"
#include "X11Atoms.h"

#include "../DisplayBackend.h"

#include <map>
#include <memory>

namespace BPrivate {

class XdndDropTarget {
public:
	XdndDropTarget(Display* display, const X11Atoms& atoms, const char* hostName);

	// Announces that the window takes drops.
	void Accept(Window window);
	// The window is gone: its drag, if any, with it.
	void Forget(Window window);

	// The backend's event thread, lock held. True when the message belonged to a drag.
	bool HandleClientMessage(Window window, const XClientMessageEvent& event);
	// The dragged data arrived in the window; true with the drop's event filled (its point in
	// window coordinates from the content area's top left corner) when the drop was taken.
	bool HandleSelectionNotify(const XSelectionEvent& event, BPoint contentLeftTop,
	                           DisplayEvent* drop);
	// The same for a drop whose data comes in pieces, as PropertyNotify events on the window.
	bool HandlePropertyNotify(const XPropertyEvent& event, BPoint contentLeftTop,
	                          DisplayEvent* drop);

private:
	// A drag from another program over one of our windows.
	struct Drag {
		Window source = 0;
		int version = 0;
		Atom type = 0; // the one of its types we take, or 0
		BPoint point;
		bool dropPending = false;
		Time time = CurrentTime;
		std::unique_ptr<IncrementalTransfer> incoming; // the dropped data, coming in pieces
	};

	void Enter(Drag& drag, const XClientMessageEvent& event);
	void Drop(Window window, Drag& drag, const XClientMessageEvent& event);
	// Fills the drop from its data; false when it holds nothing of ours.
	bool ReadDrop(const Drag& drag, const SelectionProperty& data, DisplayEvent* drop);
	// Ends the drop, telling the source whether it was taken.
	bool Finish(Window window, Drag& drag, BPoint contentLeftTop, const SelectionProperty* data,
	            DisplayEvent* drop);
	// XdndStatus and XdndFinished share a layout: our window, an accept flag, and the action
	// in data.l[actionIndex].
	void SendReply(Window window, const Drag& drag, Atom type, bool accepted, int actionIndex);
	void SendStatus(Window window, const Drag& drag, bool accept);
	void SendFinished(Window window, Drag& drag, bool accepted);

	Display* fDisplay;
	const X11Atoms& fAtoms;
	const char* fHostName;
	std::map<Window, Drag> fDrags;
};

} // namespace BPrivate
