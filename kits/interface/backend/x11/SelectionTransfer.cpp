/*
 * Reads selection data out of window properties and sends the notice that answers a request.
 * IncrementalTransfer calls Take for each new value of its property; the deletion in Take is what
 * asks the owner for the next piece. Both ends of a transfer set fDone, and fOk tells success from
 * failure.
 */
#include "SelectionTransfer.h"

#include <X11/Xatom.h>

namespace BPrivate {

bool SelectionProperty::Take(Display* display, Window window, Atom property, long maxLongs)
{
	unsigned long after = 0;
	unsigned char* data = nullptr;
	// Xlib allocates a byte even for an empty property, so null data means there is none. The
	// empty piece that ends a transfer thus still counts as read.
	bool ok = XGetWindowProperty(display, window, property, 0, maxLongs, True, AnyPropertyType,
	                             &type, &format, &count, &after, &data) == Success &&
	          data != nullptr;
	if (ok) {
		// 32-bit items arrive as long, so where long has 8 bytes, 3 items fill 24.
		size_t itemSize = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
		bytes.assign((const char*)data, count * itemSize);
	}
	if (data != nullptr)
		XFree(data);
	return ok;
}

IncrementalTransfer::IncrementalTransfer(Window window, Atom property, size_t limit)
    : fWindow(window), fProperty(property), fLimit(limit)
{
}

bool IncrementalTransfer::HandlePropertyNotify(Display* display, const XPropertyEvent& event)
{
	if (fDone || event.window != fWindow || event.atom != fProperty ||
	    event.state != PropertyNewValue)
		return false;
	SelectionProperty piece;
	// Asks for slightly more than the limit, so an oversized piece is noticed below: a limit of
	// 1000 reads up to 251 units, or 1004 bytes.
	if (!piece.Take(display, fWindow, fProperty, (long)(fLimit / 4 + 1))) {
		fDone = true;
		return true;
	}
	fPieces++;
	if (piece.count == 0) {
		// The empty piece: all has come.
		fDone = true;
		fOk = true;
		return true;
	}
	if (fResult.type == None) {
		fResult.type = piece.type;
		fResult.format = piece.format;
	}
	if (piece.type != fResult.type || piece.format != fResult.format ||
	    fResult.bytes.size() + piece.bytes.size() > fLimit) {
		fDone = true;
		return true;
	}
	fResult.bytes += piece.bytes;
	fResult.count += piece.count;
	return true;
}

Atom RequestedProperty(const XSelectionRequestEvent& request)
{
	return request.property != None ? request.property : request.target;
}

void AnswerSelectionRequest(Display* display, const XSelectionRequestEvent& request, Atom property)
{
	XEvent reply{};
	reply.xselection.type = SelectionNotify;
	reply.xselection.display = display;
	reply.xselection.requestor = request.requestor;
	reply.xselection.selection = request.selection;
	reply.xselection.target = request.target;
	reply.xselection.time = request.time;
	reply.xselection.property = property;
	// With no event mask, the server delivers the event to the client that created the window.
	XSendEvent(display, request.requestor, False, NoEventMask, &reply);
	XFlush(display);
}

} // namespace BPrivate
