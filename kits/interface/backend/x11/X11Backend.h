// The X11 display: one X window per window, input turned into DisplayEvents, the CLIPBOARD
// selection (X11Clipboard), and XDND version 5 as a drop target (XdndDropTarget).
#pragma once

#include "../DisplayBackend.h"

namespace BPrivate {

// Connects to $DISPLAY; null when there is no usable X server.
DisplayBackend* CreateX11Backend();

} // namespace BPrivate
