// An absolute path. Paths are always kept normalised by their text: "." and ".." components and
// doubled slashes are resolved, a relative path is taken against the working folder. With
// normalize set, symbolic links in the path's existing folders are resolved too.
#pragma once

#include <StorageDefs.h>

#include <string>

class BDirectory;
class BEntry;
struct entry_ref;

class BPath {
public:
	BPath() = default;
	BPath(const BPath& path) = default;
	explicit BPath(const entry_ref* ref);
	explicit BPath(const BEntry* entry);
	BPath(const char* dir, const char* leaf = nullptr, bool normalize = false);
	BPath(const BDirectory* dir, const char* leaf, bool normalize = false);
	virtual ~BPath() = default;

	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const char* path, const char* leaf = nullptr, bool normalize = false);
	status_t SetTo(const BDirectory* dir, const char* leaf = nullptr, bool normalize = false);
	void Unset();
	status_t InitCheck() const { return fStatus; }

	// Appends a relative path; an absolute one is B_BAD_VALUE.
	status_t Append(const char* path, bool normalize = false);

	const char* Path() const; // null when uninitialised
	const char* Leaf() const; // the last component; "" for "/"
	// B_ENTRY_NOT_FOUND for "/".
	status_t GetParent(BPath* path) const;

	bool operator==(const BPath& item) const;
	bool operator==(const char* path) const;
	bool operator!=(const BPath& item) const { return !(*this == item); }
	bool operator!=(const char* path) const { return !(*this == path); }
	BPath& operator=(const BPath& item) = default;
	BPath& operator=(const char* path);

	// The text form of normalising: absolute against the working folder, "." ".." "//" resolved.
	// Empty when path is empty or the working folder cannot be read.
	static std::string Normalize(const char* path);

private:
	std::string fPath;
	status_t fStatus = B_NO_INIT;
};
