// The X11 display: one X window per window, input turned into DisplayEvents, the CLIPBOARD
// selection, and XDND version 5 as a drop target (files as text/uri-list, colours as
// application/x-color).
#pragma once

#include "../DisplayBackend.h"

namespace BPrivate {

// Connects to $DISPLAY; null when there is no usable X server.
DisplayBackend* CreateX11Backend();

// The local paths of a text/uri-list: file URIs with an empty host, "localhost" or this
// machine's name, percent-decoded; comments and anything else skipped.
std::vector<std::string> ParseUriList(const char* data, size_t size, const char* hostName);

} // namespace BPrivate
