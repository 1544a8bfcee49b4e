/*
 * Takes drags from other X11 programs through the XDND message exchange, keeping one record for
 * each window in fDrags. An enter message picks the data type, accepted position messages are
 * answered with a status, and a drop converts XdndSelection into a property on our window. The
 * data then arrives whole with a SelectionNotify or in pieces through PropertyNotify events. Both
 * ways meet in Finish, which fills the DisplayEvent and sends XdndFinished. After the enter,
 * messages naming another source than the recorded one have no effect.
 */
#include "XdndDropTarget.h"

#include "UriList.h"

#include <OS.h>

#include <X11/Xatom.h>

#include <algorithm>
#include <vector>

namespace BPrivate {

XdndDropTarget::XdndDropTarget(Display* display, const X11Atoms& atoms, const char* hostName)
    : fDisplay(display), fAtoms(atoms), fHostName(hostName)
{
}

void XdndDropTarget::Accept(Window window)
{
	// Xlib takes format 32 property data as an array of longs, even where a long has 64 bits, so
	// this must not become an int.
	long version = 5;
	XChangeProperty(fDisplay, window, fAtoms.xdndAware, XA_ATOM, 32, PropModeReplace,
	                (unsigned char*)&version, 1);
}

void XdndDropTarget::Forget(Window window)
{
	fDrags.erase(window);
}

bool XdndDropTarget::HandleClientMessage(Window window, const XClientMessageEvent& event)
{
	Atom type = event.message_type;
	if (event.format != 32 || (type != fAtoms.xdndEnter && type != fAtoms.xdndPosition &&
	                           type != fAtoms.xdndLeave && type != fAtoms.xdndDrop))
		return false;
	// The first message for a window creates its record here, with source 0 until an enter message
	// names the peer.
	Drag& drag = fDrags[window];
	if (type == fAtoms.xdndEnter) {
		Enter(drag, event);
	} else if (type == fAtoms.xdndPosition) {
		if ((Window)event.data.l[0] != drag.source)
			return true;
		// The root position is packed as x in the high 16 bits and y in the low ones: 0x012C0064
		// is x 300, y 100. It is kept because the drop message carries no position.
		drag.point =
		    BPoint((float)((event.data.l[2] >> 16) & 0xffff), (float)(event.data.l[2] & 0xffff));
		SendStatus(window, drag, drag.type != 0);
	} else if (type == fAtoms.xdndLeave) {
		if ((Window)event.data.l[0] == drag.source) {
			drag.source = 0;
			drag.type = 0;
		}
	} else {
		Drop(window, drag, event);
	}
	return true;
}

void XdndDropTarget::Enter(Drag& drag, const XClientMessageEvent& event)
{
	drag.source = (Window)event.data.l[0];
	// The top byte is the version and bit 0 says that there are more than three types: 0x05000001
	// is version 5 with its types in a property on the source window.
	drag.version = (int)((unsigned long)event.data.l[1] >> 24);
	drag.type = 0;
	// A new drag discards a drop or transfer still under way, so late data is not taken for this
	// drag's.
	drag.dropPending = false;
	drag.incoming.reset();
	std::vector<Atom> types;
	if (event.data.l[1] & 1) {
		Atom type = 0;
		int format = 0;
		unsigned long count = 0;
		unsigned long after = 0;
		unsigned char* data = nullptr;
		if (XGetWindowProperty(fDisplay, drag.source, fAtoms.xdndTypeList, 0, 256, False, XA_ATOM,
		                       &type, &format, &count, &after, &data) == Success &&
		    data != nullptr && format == 32) {
			// Format 32 items come back as longs, the size of an Atom, so the cast holds on 64-bit
			// systems too.
			Atom* atoms = (Atom*)data;
			types.assign(atoms, atoms + count);
		}
		if (data != nullptr)
			XFree(data);
	} else {
		for (int i = 2; i <= 4; i++) {
			if (event.data.l[i] != 0)
				types.push_back((Atom)event.data.l[i]);
		}
	}
	// Files win over a colour when both are offered. With neither, the type stays 0 and positions
	// are answered with a refusal.
	if (std::find(types.begin(), types.end(), fAtoms.uriList) != types.end())
		drag.type = fAtoms.uriList;
	else if (std::find(types.begin(), types.end(), fAtoms.xColor) != types.end())
		drag.type = fAtoms.xColor;
}

void XdndDropTarget::Drop(Window window, Drag& drag, const XClientMessageEvent& event)
{
	if ((Window)event.data.l[0] != drag.source)
		return;
	// Even a drop with nothing usable gets an XdndFinished, since the source waits for it.
	if (drag.type == 0) {
		SendFinished(window, drag, false);
		return;
	}
	// Version 0 drop messages carry no timestamp.
	drag.time = drag.version >= 1 ? (Time)event.data.l[2] : CurrentTime;
	drag.dropPending = true;
	// Removes leftovers of an earlier transfer before the source writes to the same property.
	XDeleteProperty(fDisplay, window, fAtoms.xdndData);
	XConvertSelection(fDisplay, fAtoms.xdndSelection, drag.type, fAtoms.xdndData, window,
	                  drag.time);
	XFlush(fDisplay);
}

// The most bytes of dropped data taken: a uri-list of many thousand files fits.
static const size_t kDropLimit = 64 * 1024 * 1024;

bool XdndDropTarget::HandleSelectionNotify(const XSelectionEvent& event, BPoint contentLeftTop,
                                           DisplayEvent* drop)
{
	auto found = fDrags.find(event.requestor);
	if (found == fDrags.end() || event.selection != fAtoms.xdndSelection ||
	    !found->second.dropPending)
		return false;
	Drag& drag = found->second;
	SelectionProperty data;
	// A property of None means that the source could not convert the data; the drop then ends as
	// refused.
	if (event.property == None ||
	    !data.Take(fDisplay, event.requestor, event.property, (long)(kDropLimit / 4 + 1)))
		return Finish(event.requestor, drag, contentLeftTop, nullptr, drop);
	// INCR announces data in pieces: nothing is dropped yet, and HandlePropertyNotify collects the
	// rest.
	if (data.type == fAtoms.incr) {
		drag.incoming =
		    std::make_unique<IncrementalTransfer>(event.requestor, event.property, kDropLimit);
		return false;
	}
	return Finish(event.requestor, drag, contentLeftTop, &data, drop);
}

bool XdndDropTarget::HandlePropertyNotify(const XPropertyEvent& event, BPoint contentLeftTop,
                                          DisplayEvent* drop)
{
	auto found = fDrags.find(event.window);
	if (found == fDrags.end() || !found->second.incoming)
		return false;
	Drag& drag = found->second;
	if (!drag.incoming->HandlePropertyNotify(fDisplay, event) || !drag.incoming->IsDone())
		return false;
	// Moved out first, so the record no longer has a transfer while the local pointer keeps the
	// result alive for Finish.
	std::unique_ptr<IncrementalTransfer> incoming = std::move(drag.incoming);
	return Finish(event.window, drag, contentLeftTop,
	              incoming->Succeeded() ? &incoming->Result() : nullptr, drop);
}

bool XdndDropTarget::Finish(Window window, Drag& drag, BPoint contentLeftTop,
                            const SelectionProperty* data, DisplayEvent* drop)
{
	bool accepted = false;
	if (data != nullptr) {
		drop->when = system_time();
		drop->screenWhere = drag.point;
		// Turns the last root position into content coordinates: point (300, 100) with the content
		// at (250, 40) gives (50, 60).
		drop->where = drag.point - contentLeftTop;
		accepted = ReadDrop(drag, *data, drop);
	}
	SendFinished(window, drag, accepted);
	return accepted;
}

bool XdndDropTarget::ReadDrop(const Drag& drag, const SelectionProperty& data, DisplayEvent* drop)
{
	if (drag.type == fAtoms.uriList && data.format == 8) {
		drop->kind = DisplayEvent::kDropFiles;
		drop->paths = ParseUriList(data.bytes.data(), data.bytes.size(), fHostName);
		return !drop->paths.empty();
	}
	if (drag.type == fAtoms.xColor && data.format == 16 && data.count == 4) {
		// Format 16 items arrive as shorts.
		const unsigned short* values = (const unsigned short*)data.bytes.data();
		drop->kind = DisplayEvent::kDropColor;
		// Keeps the high byte of each 16-bit channel, in the order red, green, blue, alpha: 0x80FF
		// becomes 0x80.
		drop->color = make_color(values[0] >> 8, values[1] >> 8, values[2] >> 8, values[3] >> 8);
		return true;
	}
	return false;
}

void XdndDropTarget::SendReply(Window window, const Drag& drag, Atom type, bool accepted,
                               int actionIndex)
{
	XEvent reply{};
	reply.xclient.type = ClientMessage;
	reply.xclient.display = fDisplay;
	reply.xclient.window = drag.source;
	reply.xclient.message_type = type;
	reply.xclient.format = 32;
	reply.xclient.data.l[0] = (long)window;
	reply.xclient.data.l[1] = accepted ? 1 : 0;
	reply.xclient.data.l[actionIndex] = accepted ? (long)fAtoms.xdndActionCopy : None;
	XSendEvent(fDisplay, drag.source, False, NoEventMask, &reply);
	XFlush(fDisplay);
}

void XdndDropTarget::SendStatus(Window window, const Drag& drag, bool accept)
{
	SendReply(window, drag, fAtoms.xdndStatus, accept, 4);
}

void XdndDropTarget::SendFinished(Window window, Drag& drag, bool accepted)
{
	// The source is already 0 when the drag left while its data was on the way; there is nobody to
	// answer.
	if (drag.source == 0)
		return;
	SendReply(window, drag, fAtoms.xdndFinished, accepted, 2);
	drag.source = 0;
	drag.type = 0;
	drag.dropPending = false;
}

} // namespace BPrivate
