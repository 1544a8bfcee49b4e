// The X atoms the backend, its clipboard and its drag and drop speak, interned once per display.
#pragma once

#include <X11/Xlib.h>

namespace BPrivate {

struct X11Atoms {
	void Intern(Display* display);

	Atom wmProtocols, wmDelete, wmState, netWmName, utf8String, netWmWindowType, typeNormal,
	    typeDialog, typeUtility, netFrameExtents, netRequestFrameExtents, netActiveWindow,
	    netClientListStacking, netSupportingWmCheck, netWmState, stateModal, stateHidden,
	    motifHints, clipboard, targets, quernixSelection, xdndAware, xdndEnter, xdndPosition,
	    xdndStatus, xdndLeave, xdndDrop, xdndFinished, xdndSelection, xdndTypeList, xdndActionCopy,
	    uriList, xColor, xdndData, textPlainUtf8, xdndDirectSave, textPlain, incr, multiple,
	    atomPair;
};

} // namespace BPrivate
