/*
 * Copies, compares and frees references to file system entries; the constructors and the
 * assignment all pass through set_name, which gives a reference its own copy of the name.
 */
#include <EntryRef.h>

#include <cstdlib>
#include <cstring>

entry_ref::entry_ref(dev_t dev, ino_t dir, const char* name) : device(dev), directory(dir)
{
	set_name(name);
}

entry_ref::entry_ref(const entry_ref& other) : device(other.device), directory(other.directory)
{
	set_name(other.name);
}

entry_ref::~entry_ref()
{
	free(name);
}

entry_ref& entry_ref::operator=(const entry_ref& other)
{
	if (this != &other) {
		device = other.device;
		directory = other.directory;
		set_name(other.name);
	}
	return *this;
}

bool entry_ref::operator==(const entry_ref& other) const
{
	if (device != other.device || directory != other.directory)
		return false;
	// strcmp must not see null. Two null names are equal, and null differs from "".
	if (name == nullptr || other.name == nullptr)
		return name == other.name;
	return strcmp(name, other.name) == 0;
}

status_t entry_ref::set_name(const char* newName)
{
	char* copy = nullptr;
	if (newName != nullptr) {
		// Copied before the old name is freed: newName may be name itself, and a failed copy
		// leaves the old name in place.
		copy = strdup(newName);
		if (copy == nullptr)
			return B_NO_MEMORY;
	}
	free(name);
	name = copy;
	return B_OK;
}
