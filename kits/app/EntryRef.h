// A reference to a file system entry: the device and inode of the folder that holds it, and its
// name there. It names an entry that need not exist; the storage kit turns it into a path
// (BEntry, BPath) and makes one from a path (get_ref_for_path).
#pragma once

#include <SupportDefs.h>

#include <sys/types.h>

struct entry_ref {
	entry_ref() = default;
	entry_ref(dev_t dev, ino_t dir, const char* name);
	entry_ref(const entry_ref& other);
	~entry_ref();

	entry_ref& operator=(const entry_ref& other);
	bool operator==(const entry_ref& other) const;
	bool operator!=(const entry_ref& other) const { return !(*this == other); }

	// Replaces the name by a copy of newName (null clears it).
	status_t set_name(const char* newName);

	dev_t device = (dev_t)-1;
	ino_t directory = (ino_t)-1;
	char* name = nullptr; // owned
};
