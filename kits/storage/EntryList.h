// Something that hands out entries one after the other (a folder's listing).
#pragma once

#include <SupportDefs.h>

#include <climits>
#include <dirent.h>

class BEntry;
struct entry_ref;

class BEntryList {
public:
	virtual ~BEntryList() = default;

	// B_ENTRY_NOT_FOUND once every entry was handed out.
	virtual status_t GetNextEntry(BEntry* entry, bool traverse = false) = 0;
	virtual status_t GetNextRef(entry_ref* ref) = 0;
	// Fills buffer with up to count dirent records; the number given, 0 at the end.
	virtual int32 GetNextDirents(struct dirent* buffer, size_t length, int32 count = INT_MAX) = 0;
	virtual status_t Rewind() = 0;
	virtual int32 CountEntries() = 0;
};
