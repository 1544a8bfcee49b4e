/*
 * Decides with bit masks whether an entry is of a wanted kind, with extra conditions for links.
 */
#include "PanelEntry.h"

#include <StorageDefs.h>

namespace BPrivate {

bool PanelEntry::MatchesFlavors(uint32 flavors) const
{
	if (flavors == 0)
		flavors = B_FILE_NODE;
	uint32 kind = isFolder ? B_DIRECTORY_NODE : B_FILE_NODE;
	if (!isLink)
		return (flavors & kind) != 0;
	if (!(flavors & B_SYMLINK_NODE))
		return false;
	// Only links are wanted, so even a broken one passes.
	if ((flavors & (B_FILE_NODE | B_DIRECTORY_NODE)) == 0)
		return true;
	return !isBroken && (flavors & kind) != 0;
}

} // namespace BPrivate
