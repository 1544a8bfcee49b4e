#include "SelectionTransfer.h"

#include <X11/Xatom.h>

namespace BPrivate {

bool SelectionProperty::Take(Display* display, Window window, Atom property, long maxLongs)
{
	unsigned long after = 0;
	unsigned char* data = nullptr;
	bool ok = XGetWindowProperty(display, window, property, 0, maxLongs, True, AnyPropertyType,
	                             &type, &format, &count, &after, &data) == Success &&
	          data != nullptr;
	if (ok) {
		size_t itemSize = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
		bytes.assign((const char*)data, count * itemSize);
	}
	if (data != nullptr)
		XFree(data);
	return ok;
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
	XSendEvent(display, request.requestor, False, NoEventMask, &reply);
	XFlush(display);
}

} // namespace BPrivate
