#include "FolderReader.h"

#include "RefFilter.h"

#include <Directory.h>
#include <Entry.h>
#include <Node.h>
#include <NodeInfo.h>
#include <StorageDefs.h>

#include <cstdio>

#include <sys/stat.h>

namespace BPrivate {

namespace {

// The type a ref filter is told: what the file type service says, with the usual names for
// folders and links so that a filter can tell them apart without a stat.
void GetFilterType(const PanelEntry& entry, BNode* node, char* type)
{
	type[0] = '\0';
	if (entry.isLink) {
		snprintf(type, B_MIME_TYPE_LENGTH, "%s", "application/x-vnd.Be-symlink");
		return;
	}
	if (entry.isFolder) {
		snprintf(type, B_MIME_TYPE_LENGTH, "%s", "application/x-vnd.Be-directory");
		return;
	}
	BNodeInfo info(node);
	if (info.GetType(type) != B_OK)
		type[0] = '\0';
}

} // namespace

status_t ReadFolder(const entry_ref& folder, BRefFilter* filter, std::vector<PanelEntry>* entries)
{
	entries->clear();
	BDirectory directory(&folder);
	if (directory.InitCheck() != B_OK)
		return directory.InitCheck();
	entry_ref ref;
	while (directory.GetNextRef(&ref) == B_OK) {
		if (ref.name == nullptr || ref.name[0] == '.')
			continue;
		BEntry entry(&ref);
		struct stat st;
		if (entry.GetStat(&st) != B_OK)
			continue;
		PanelEntry item;
		item.ref = ref;
		item.name = ref.name;
		item.size = st.st_size;
		item.modified = st.st_mtime;
		item.isLink = S_ISLNK(st.st_mode);
		item.isFolder = S_ISDIR(st.st_mode);
		if (item.isLink) {
			struct stat target;
			if (stat(entry.PathString(), &target) == 0)
				item.isFolder = S_ISDIR(target.st_mode);
			else
				item.isBroken = true;
		}
		if (filter != nullptr) {
			BNode node(&ref);
			char type[B_MIME_TYPE_LENGTH];
			GetFilterType(item, &node, type);
			if (!filter->Filter(&ref, &node, &st, type))
				continue;
		}
		entries->push_back(std::move(item));
	}
	return B_OK;
}

} // namespace BPrivate
