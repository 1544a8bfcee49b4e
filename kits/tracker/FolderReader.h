// Reads the entries a file panel lists in a folder: everything but the hidden (dot) entries and
// those the panel's ref filter turns down.
#pragma once

#include "PanelEntry.h"

#include <vector>

class BRefFilter;

namespace BPrivate {

// B_OK with the entries in folder order; an error when the folder cannot be read.
status_t ReadFolder(const entry_ref& folder, BRefFilter* filter, std::vector<PanelEntry>* entries);

} // namespace BPrivate
