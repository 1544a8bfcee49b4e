/*
 * Names a place in the file system by its absolute path, whether or not something is there. Each
 * SetTo first clears the entry, then builds a path from its arguments and hands it to SetToPath,
 * which checks and stores it; fStatus says whether fPath can be used. Questions about the file
 * itself go to the file system afresh on each call. Rename and MoveTo share MoveToPath, which
 * updates fPath only after the move has worked.
 */
#include "Entry.h"

#include "StoragePrivate.h"

#include <Directory.h>
#include <Path.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace BPrivate::Storage;

BEntry::BEntry(const BDirectory* dir, const char* path, bool traverse)
{
	SetTo(dir, path, traverse);
}

BEntry::BEntry(const entry_ref* ref, bool traverse)
{
	SetTo(ref, traverse);
}

BEntry::BEntry(const char* path, bool traverse)
{
	SetTo(path, traverse);
}

BEntry::BEntry(const BEntry& entry) : BStatable(), fPath(entry.fPath), fStatus(entry.fStatus) {}

BEntry::~BEntry() = default;

status_t BEntry::SetTo(const BDirectory* dir, const char* path, bool traverse)
{
	Unset();
	if (dir == nullptr || dir->InitCheck() != B_OK)
		return fStatus = B_BAD_VALUE;
	// No path means the folder itself.
	if (path == nullptr || path[0] == '\0')
		return SetToPath(dir->PathString(), traverse);
	return SetToPath(dir->Resolve(path), traverse);
}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse)
{
	Unset();
	if (ref == nullptr)
		return fStatus = B_BAD_VALUE;
	std::string path;
	status_t status = PathForRef(ref, &path);
	if (status != B_OK)
		return fStatus = status;
	return SetToPath(path, traverse);
}

status_t BEntry::SetTo(const char* path, bool traverse)
{
	Unset();
	if (path == nullptr || path[0] == '\0')
		return fStatus = B_BAD_VALUE;
	std::string normalized = NormalizePath(path);
	if (normalized.empty())
		return fStatus = B_ERROR;
	return SetToPath(normalized, traverse);
}

status_t BEntry::SetToPath(std::string path, bool traverse)
{
	if (traverse) {
		status_t status = TraversePath(&path);
		if (status != B_OK)
			return fStatus = status;
	}
	// Checked after links are followed, since the final path is the one kept. The limits include
	// the terminating zero, so a length equal to the limit is already too long.
	if (path.size() >= B_PATH_NAME_LENGTH || LeafOf(path).size() >= B_FILE_NAME_LENGTH)
		return fStatus = B_NAME_TOO_LONG;
	if (path != "/") {
		// An entry need not exist, but the folder that would hold it must.
		struct stat st;
		if (stat(ParentOf(path).c_str(), &st) != 0)
			return fStatus = LastErrorStatus();
		if (!S_ISDIR(st.st_mode))
			return fStatus = B_NOT_A_DIRECTORY;
	}
	fPath = std::move(path);
	return fStatus = B_OK;
}

void BEntry::Unset()
{
	fPath.clear();
	fStatus = B_NO_INIT;
}

bool BEntry::Exists() const
{
	struct stat st;
	// lstat looks at the link itself, so a link that leads nowhere still exists.
	return fStatus == B_OK && lstat(fPath.c_str(), &st) == 0;
}

status_t BEntry::GetStat(struct stat* st) const
{
	if (st == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	if (lstat(fPath.c_str(), st) != 0)
		return LastErrorStatus();
	return B_OK;
}

status_t BEntry::GetPath(BPath* path) const
{
	if (path == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK) {
		path->Unset();
		return fStatus;
	}
	return path->SetTo(fPath.c_str());
}

status_t BEntry::GetRef(entry_ref* ref) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	return RefForPath(fPath, ref);
}

status_t BEntry::GetName(char* buffer) const
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK) {
		buffer[0] = '\0';
		return fStatus;
	}
	std::string leaf = fPath == "/" ? std::string("/") : LeafOf(fPath);
	// SetToPath and MoveToPath keep leaves below B_FILE_NAME_LENGTH, so a buffer of that size
	// takes the whole name with its zero.
	snprintf(buffer, B_FILE_NAME_LENGTH, "%s", leaf.c_str());
	return B_OK;
}

status_t BEntry::GetParent(BEntry* entry) const
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	if (fPath == "/")
		return B_ENTRY_NOT_FOUND;
	return entry->SetTo(ParentOf(fPath).c_str());
}

status_t BEntry::GetParent(BDirectory* dir) const
{
	if (dir == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	if (fPath == "/")
		return B_ENTRY_NOT_FOUND;
	return dir->SetTo(ParentOf(fPath).c_str());
}

status_t BEntry::Rename(const char* path, bool clobber)
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	// A plain name stays in the same folder: c turns /a/b into /a/c.
	return MoveToPath(JoinPath(ParentOf(fPath), path), clobber);
}

status_t BEntry::MoveTo(BDirectory* dir, const char* path, bool clobber)
{
	if (dir == nullptr || dir->InitCheck() != B_OK)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	// Without a new name the entry keeps its own: /a/b moved to the folder /x becomes /x/b.
	std::string target = path != nullptr && path[0] != '\0'
	                         ? dir->Resolve(path)
	                         : JoinPath(dir->PathString(), LeafOf(fPath).c_str());
	return MoveToPath(target, clobber);
}

status_t BEntry::MoveToPath(const std::string& target, bool clobber)
{
	// Moving an entry onto itself succeeds here; without clobber the rename would report that the
	// name is taken.
	if (target == fPath)
		return B_OK;
	if (LeafOf(target).size() >= B_FILE_NAME_LENGTH || target.size() >= B_PATH_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	int result;
	if (clobber) {
		result = rename(fPath.c_str(), target.c_str());
	} else {
		// The kernel tests and renames in one step, so a file that turns up in between is not
		// replaced. EINVAL can mean that the file system lacks the flag.
		result = renameat2(AT_FDCWD, fPath.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
		if (result != 0 && errno == EINVAL) {
			// A file system without RENAME_NOREPLACE: check, then rename.
			struct stat st;
			if (lstat(target.c_str(), &st) == 0)
				return B_FILE_EXISTS;
			result = rename(fPath.c_str(), target.c_str());
		}
	}
	if (result != 0)
		return errno == EEXIST ? B_FILE_EXISTS : LastErrorStatus();
	fPath = target;
	return B_OK;
}

status_t BEntry::Remove()
{
	if (fStatus != B_OK)
		return fStatus;
	struct stat st;
	if (lstat(fPath.c_str(), &st) != 0)
		return LastErrorStatus();
	// A link is itself unlinked, even when it leads to a folder, and rmdir takes only an empty
	// folder. The entry keeps its path, so it can still name what is made there later.
	int result = S_ISDIR(st.st_mode) ? rmdir(fPath.c_str()) : unlink(fPath.c_str());
	return result == 0 ? B_OK : LastErrorStatus();
}

bool BEntry::operator==(const BEntry& item) const
{
	// Two entries that are not set are equal; a set one never equals an unset one. Set entries are
	// compared by path text, so two hard links to one file differ.
	if (fStatus != B_OK || item.fStatus != B_OK)
		return fStatus != B_OK && item.fStatus != B_OK;
	return fPath == item.fPath;
}

BEntry& BEntry::operator=(const BEntry& item)
{
	if (this != &item) {
		fPath = item.fPath;
		fStatus = item.fStatus;
	}
	return *this;
}

status_t get_ref_for_path(const char* path, entry_ref* ref)
{
	if (path == nullptr || path[0] == '\0' || ref == nullptr)
		return B_BAD_VALUE;
	std::string normalized = NormalizePath(path);
	if (normalized.empty())
		return B_ERROR;
	return RefForPath(normalized, ref);
}
