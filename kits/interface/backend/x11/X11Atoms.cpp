/*
 * Asks the X server for the number behind each protocol name, so that the rest of the backend can
 * compare and send plain Atom values; it has to run before a field is read.
 */
#include "X11Atoms.h"

namespace BPrivate {

void X11Atoms::Intern(Display* display)
{
	// Pairs the address of a field with its name. A new atom needs a field in the header and a row
	// here; without the row the field keeps whatever value it had.
	struct {
		Atom* atom;
		const char* name;
	} atoms[] = {
	    {&wmProtocols, "WM_PROTOCOLS"},
	    {&wmDelete, "WM_DELETE_WINDOW"},
	    {&wmState, "WM_STATE"},
	    {&netWmName, "_NET_WM_NAME"},
	    {&utf8String, "UTF8_STRING"},
	    {&netWmWindowType, "_NET_WM_WINDOW_TYPE"},
	    {&typeNormal, "_NET_WM_WINDOW_TYPE_NORMAL"},
	    {&typeDialog, "_NET_WM_WINDOW_TYPE_DIALOG"},
	    {&typeUtility, "_NET_WM_WINDOW_TYPE_UTILITY"},
	    {&netFrameExtents, "_NET_FRAME_EXTENTS"},
	    {&netRequestFrameExtents, "_NET_REQUEST_FRAME_EXTENTS"},
	    {&netActiveWindow, "_NET_ACTIVE_WINDOW"},
	    {&netClientListStacking, "_NET_CLIENT_LIST_STACKING"},
	    {&netSupportingWmCheck, "_NET_SUPPORTING_WM_CHECK"},
	    {&netWmState, "_NET_WM_STATE"},
	    {&stateModal, "_NET_WM_STATE_MODAL"},
	    {&stateHidden, "_NET_WM_STATE_HIDDEN"},
	    {&motifHints, "_MOTIF_WM_HINTS"},
	    {&clipboard, "CLIPBOARD"},
	    {&targets, "TARGETS"},
	    {&quernixSelection, "_QUERNIX_SELECTION"},
	    {&xdndAware, "XdndAware"},
	    {&xdndEnter, "XdndEnter"},
	    {&xdndPosition, "XdndPosition"},
	    {&xdndStatus, "XdndStatus"},
	    {&xdndLeave, "XdndLeave"},
	    {&xdndDrop, "XdndDrop"},
	    {&xdndFinished, "XdndFinished"},
	    {&xdndSelection, "XdndSelection"},
	    {&xdndTypeList, "XdndTypeList"},
	    {&xdndActionCopy, "XdndActionCopy"},
	    {&uriList, "text/uri-list"},
	    {&xColor, "application/x-color"},
	    {&xdndData, "_QUERNIX_XDND_DATA"},
	    {&textPlainUtf8, "text/plain;charset=utf-8"},
	    {&xdndDirectSave, "XdndDirectSave0"},
	    {&textPlain, "text/plain"},
	    {&incr, "INCR"},
	    {&multiple, "MULTIPLE"},
	    {&atomPair, "ATOM_PAIR"},
	};
	// False lets the server create a name it does not know yet, so a missing window manager or
	// peer does not leave a field at None.
	for (auto& entry : atoms)
		*entry.atom = XInternAtom(display, entry.name, False);
}

} // namespace BPrivate
