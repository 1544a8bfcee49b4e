// An entry: a name in a folder, which may or may not exist yet. An entry made with traverse set
// stands for the target of a symbolic link instead of the link itself.
#pragma once

#include <EntryRef.h>
#include <Statable.h>

#include <string>

class BDirectory;
class BPath;

class BEntry : public BStatable {
public:
	BEntry() = default;
	BEntry(const BDirectory* dir, const char* path, bool traverse = false);
	explicit BEntry(const entry_ref* ref, bool traverse = false);
	explicit BEntry(const char* path, bool traverse = false);
	BEntry(const BEntry& entry);
	~BEntry() override;

	// B_OK also for an entry that does not exist, as long as its folder does.
	status_t SetTo(const BDirectory* dir, const char* path, bool traverse = false);
	status_t SetTo(const entry_ref* ref, bool traverse = false);
	status_t SetTo(const char* path, bool traverse = false);
	void Unset();
	status_t InitCheck() const { return fStatus; }

	bool Exists() const;
	status_t GetStat(struct stat* st) const override;

	status_t GetPath(BPath* path) const;
	status_t GetRef(entry_ref* ref) const;
	// buffer holds at least B_FILE_NAME_LENGTH bytes.
	status_t GetName(char* buffer) const;
	status_t GetParent(BEntry* entry) const;
	status_t GetParent(BDirectory* dir) const;

	// path is a new name in the same folder, or a path (absolute or relative to the folder).
	status_t Rename(const char* path, bool clobber = false);
	// Moves into dir, under path (a name or relative path) or the entry's own name.
	status_t MoveTo(BDirectory* dir, const char* path = nullptr, bool clobber = false);
	status_t Remove();

	bool operator==(const BEntry& item) const;
	bool operator!=(const BEntry& item) const { return !(*this == item); }
	BEntry& operator=(const BEntry& item);

	// The entry's absolute path; empty when uninitialised.
	const char* PathString() const { return fPath.c_str(); }

private:
	status_t SetToPath(std::string path, bool traverse);
	status_t MoveToPath(const std::string& target, bool clobber);

	std::string fPath;
	status_t fStatus = B_NO_INIT;
};

// The ref of the entry at path (which need not exist; its folder must).
status_t get_ref_for_path(const char* path, entry_ref* ref);
