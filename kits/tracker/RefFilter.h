// Decides which entries a file panel lists: Filter returns false for the ones it hides.
#pragma once

#include <EntryRef.h>
#include <SupportDefs.h>

#include <sys/stat.h>

class BNode;

class BRefFilter {
public:
	virtual ~BRefFilter() = default;

	// ref: the entry; node: opened on it (may fail to be initialised for a broken link); stat:
	// the entry's own stat (links not followed); mimeType: its file type, never null.
	virtual bool Filter(const entry_ref* ref, BNode* node, struct stat* stat,
	                    const char* mimeType) = 0;
};
