// One entry of the folder a file panel shows: what the list draws and sorts by, and what the
// node flavours are checked against.
#pragma once

#include <EntryRef.h>
#include <SupportDefs.h>

#include <ctime>
#include <string>

namespace BPrivate {

struct PanelEntry {
	entry_ref ref;
	std::string name;
	off_t size = 0;
	time_t modified = 0;
	bool isLink = false;
	// A folder, or a link that leads to one: it opens on a double click.
	bool isFolder = false;
	// A link whose target is gone.
	bool isBroken = false;

	// Whether a panel with these node flavours may choose the entry. A link counts as a link
	// and as what it leads to: it is chosen when links are, and its target's kind is too (or
	// when links are all the panel takes).
	bool MatchesFlavors(uint32 flavors) const;
};

} // namespace BPrivate
