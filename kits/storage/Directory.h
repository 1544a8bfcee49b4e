// A folder: its listing, and the making of files, folders and links in it.
#pragma once

#include <EntryList.h>
#include <Node.h>

#include <memory>

class BEntry;
class BFile;
class BSymLink;

class BDirectory : public BNode, public BEntryList {
public:
	BDirectory() = default;
	BDirectory(const BDirectory& dir);
	explicit BDirectory(const entry_ref* ref);
	explicit BDirectory(const BEntry* entry);
	explicit BDirectory(const char* path);
	BDirectory(const BDirectory* dir, const char* path);
	~BDirectory() override;

	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const char* path);
	status_t SetTo(const BDirectory* dir, const char* path);
	void Unset();

	status_t GetEntry(BEntry* entry) const;
	bool IsRootDirectory() const;

	// path is relative to this folder or absolute.
	status_t FindEntry(const char* path, BEntry* entry, bool traverse = false) const;
	bool Contains(const char* path, int32 nodeFlags = B_ANY_NODE) const;
	bool Contains(const BEntry* entry, int32 nodeFlags = B_ANY_NODE) const;
	status_t GetStatFor(const char* path, struct stat* st) const;

	// The listing, without "." and "..". With traverse, a link's entry stands for its target.
	status_t GetNextEntry(BEntry* entry, bool traverse = false) override;
	status_t GetNextRef(entry_ref* ref) override;
	int32 GetNextDirents(struct dirent* buffer, size_t length, int32 count = INT_MAX) override;
	status_t Rewind() override;
	int32 CountEntries() override;

	// Each is B_FILE_EXISTS when the name is taken (CreateFile only with failIfExists;
	// otherwise an existing file is opened and emptied). The out object may be null.
	status_t CreateDirectory(const char* path, BDirectory* dir);
	status_t CreateFile(const char* path, BFile* file, bool failIfExists = false);
	status_t CreateSymLink(const char* path, const char* linkToPath, BSymLink* link);

	BDirectory& operator=(const BDirectory& dir);

	// The absolute path of the folder; empty when uninitialised.
	const char* PathString() const { return NodePath().c_str(); }
	// path resolved against this folder (absolute paths stay as they are).
	std::string Resolve(const char* path) const;

private:
	struct DirCloser {
		void operator()(DIR* dir) const;
	};

	bool NextName(std::string* name);

	std::unique_ptr<DIR, DirCloser> fDir;
};

// Makes path and every missing folder above it with mode (before the umask); B_OK when path is
// already a folder, B_NOT_A_DIRECTORY when it or an ancestor is something else.
status_t create_directory(const char* path, mode_t mode);
