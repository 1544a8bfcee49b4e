/*
 * Opens a folder and works on what is in it: finding, listing, creating. A SetTo call has to
 * succeed first; its status is kept, and the lookups, listings and creating methods check it.
 * Names are resolved against the stored path, whereas listing reads through the open descriptor.
 * The three GetNext methods share one position in a stream opened at first need, so a name taken
 * by one is not given by the others until Rewind. A free function at the end makes a whole chain
 * of folders.
 */
#include "Directory.h"

#include "NodeTarget.h"
#include "StoragePrivate.h"

#include <Entry.h>
#include <EntryRef.h>
#include <File.h>
#include <SymLink.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace BPrivate::Storage;

namespace {

// Sockets, pipes and devices count as files here. Callers pass modes from lstat, so a link is seen
// as a link and not as its target.
int32 NodeFlavor(mode_t mode)
{
	if (S_ISDIR(mode))
		return B_DIRECTORY_NODE;
	if (S_ISLNK(mode))
		return B_SYMLINK_NODE;
	return B_FILE_NODE;
}

bool IsDotName(const char* name)
{
	return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}

} // namespace

void BDirectory::DirCloser::operator()(DIR* dir) const
{
	closedir(dir);
}

// The listing stream is not shared: the copy begins with none and so lists from the start.
BDirectory::BDirectory(const BDirectory& dir) : BNode(dir), BEntryList() {}

BDirectory::BDirectory(const entry_ref* ref)
{
	SetTo(ref);
}

BDirectory::BDirectory(const BEntry* entry)
{
	SetTo(entry);
}

BDirectory::BDirectory(const char* path)
{
	SetTo(path);
}

BDirectory::BDirectory(const BDirectory* dir, const char* path)
{
	SetTo(dir, path);
}

BDirectory::~BDirectory() = default;

status_t BDirectory::SetTo(const entry_ref* ref)
{
	return SetNodeToTarget(this, &BDirectory::SetStatus, ref);
}

status_t BDirectory::SetTo(const BEntry* entry)
{
	return SetNodeToTarget(this, &BDirectory::SetStatus, entry);
}

status_t BDirectory::SetTo(const char* path)
{
	Unset();
	std::string normalized = path == nullptr ? std::string() : NormalizePath(path);
	status_t status =
	    normalized.empty() ? B_BAD_VALUE : OpenNode(normalized, O_RDONLY | O_DIRECTORY, true);
	if (status == B_OK) {
		// Asked of the open descriptor, so that device and inode are those of the folder opened
		// even if the path now leads elsewhere. A failure here does not fail SetTo.
		struct stat st;
		if (fstat(FD(), &st) == 0)
			RememberFolder(normalized, st.st_dev, st.st_ino);
	}
	SetStatus(status);
	return status;
}

status_t BDirectory::SetTo(const BDirectory* dir, const char* path)
{
	return SetNodeToTarget(this, &BDirectory::SetStatus, dir, path);
}

void BDirectory::Unset()
{
	fDir.reset();
	BNode::Unset();
}

std::string BDirectory::Resolve(const char* path) const
{
	return JoinPath(NodePath(), path);
}

status_t BDirectory::GetEntry(BEntry* entry) const
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	if (InitCheck() != B_OK) {
		entry->Unset();
		return InitCheck();
	}
	return entry->SetTo(NodePath().c_str());
}

bool BDirectory::IsRootDirectory() const
{
	return InitCheck() == B_OK && NodePath() == "/";
}

status_t BDirectory::FindEntry(const char* path, BEntry* entry, bool traverse) const
{
	if (path == nullptr || entry == nullptr)
		return B_BAD_VALUE;
	if (InitCheck() != B_OK)
		return InitCheck();
	status_t status = entry->SetTo(Resolve(path).c_str(), traverse);
	// A BEntry may name something that does not exist as long as its folder does, so existence
	// needs a check of its own.
	if (status == B_OK && !entry->Exists())
		status = B_ENTRY_NOT_FOUND;
	if (status != B_OK)
		entry->Unset();
	return status;
}

bool BDirectory::Contains(const char* path, int32 nodeFlags) const
{
	if (path == nullptr || InitCheck() != B_OK)
		return false;
	struct stat st;
	if (lstat(Resolve(path).c_str(), &st) != 0)
		return false;
	return (NodeFlavor(st.st_mode) & nodeFlags) != 0;
}

bool BDirectory::Contains(const BEntry* entry, int32 nodeFlags) const
{
	if (entry == nullptr || entry->InitCheck() != B_OK || InitCheck() != B_OK)
		return false;
	// Anywhere below this folder, not only directly in it.
	std::string prefix = NodePath() == "/" ? std::string("/") : NodePath() + "/";
	std::string path = entry->PathString();
	// The prefix ends in a slash, so for /a/b the entry /a/b/c matches but /a/bc does not. The
	// size test keeps the root, whose path equals its prefix, from containing itself.
	if (path.compare(0, prefix.size(), prefix) != 0 || path.size() == prefix.size())
		return false;
	struct stat st;
	if (entry->GetStat(&st) != B_OK)
		return false;
	return (NodeFlavor(st.st_mode) & nodeFlags) != 0;
}

status_t BDirectory::GetStatFor(const char* path, struct stat* st) const
{
	if (path == nullptr || st == nullptr)
		return B_BAD_VALUE;
	if (InitCheck() != B_OK)
		return InitCheck();
	return lstat(Resolve(path).c_str(), st) == 0 ? B_OK : LastErrorStatus();
}

bool BDirectory::NextName(std::string* name)
{
	if (!fDir) {
		// A descriptor of its own, so that the listing's position is this stream's alone.
		int fd = openat(FD(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		if (fd < 0)
			return false;
		DIR* dir = fdopendir(fd);
		if (dir == nullptr) {
			// fdopendir takes over the descriptor only when it succeeds; here it is still ours to
			// close.
			close(fd);
			return false;
		}
		fDir.reset(dir);
	}
	while (struct dirent* entry = readdir(fDir.get())) {
		if (IsDotName(entry->d_name))
			continue;
		*name = entry->d_name;
		return true;
	}
	return false;
}

status_t BDirectory::GetNextEntry(BEntry* entry, bool traverse)
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	if (InitCheck() != B_OK)
		return InitCheck();
	std::string name;
	if (!NextName(&name)) {
		entry->Unset();
		return B_ENTRY_NOT_FOUND;
	}
	return entry->SetTo(Resolve(name.c_str()).c_str(), traverse);
}

status_t BDirectory::GetNextRef(entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	if (InitCheck() != B_OK)
		return InitCheck();
	std::string name;
	if (!NextName(&name))
		return B_ENTRY_NOT_FOUND;
	// The ref names the entry by its folder's device and inode plus its own name, so the stat is
	// of the folder, not of the entry.
	struct stat st;
	if (fstat(FD(), &st) != 0)
		return LastErrorStatus();
	ref->device = st.st_dev;
	ref->directory = st.st_ino;
	return ref->set_name(name.c_str());
}

int32 BDirectory::GetNextDirents(struct dirent* buffer, size_t length, int32 count)
{
	if (buffer == nullptr || InitCheck() != B_OK)
		return 0;
	int32 given = 0;
	std::string name;
	// NextName comes last, so that no name is consumed when the count or the space has run out.
	// Space is counted in whole records: a buffer of two and a half gives two.
	while (given < count && (given + 1) * sizeof(struct dirent) <= length && NextName(&name)) {
		struct dirent* out = buffer + given;
		memset(out, 0, sizeof(*out));
		snprintf(out->d_name, sizeof(out->d_name), "%s", name.c_str());
		out->d_reclen = sizeof(*out);
		given++;
	}
	return given;
}

status_t BDirectory::Rewind()
{
	if (InitCheck() != B_OK)
		return InitCheck();
	if (fDir)
		rewinddir(fDir.get());
	return B_OK;
}

int32 BDirectory::CountEntries()
{
	if (InitCheck() != B_OK)
		return InitCheck();
	// A stream of its own, so that counting does not move the listing's position.
	int fd = openat(FD(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0)
		return LastErrorStatus();
	DIR* dir = fdopendir(fd);
	if (dir == nullptr) {
		close(fd);
		return LastErrorStatus();
	}
	int32 count = 0;
	while (struct dirent* entry = readdir(dir)) {
		if (!IsDotName(entry->d_name))
			count++;
	}
	closedir(dir);
	return count;
}

status_t BDirectory::CreateDirectory(const char* path, BDirectory* dir)
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	if (InitCheck() != B_OK)
		return InitCheck();
	std::string target = Resolve(path);
	// Only the last component is made, so the folder above must exist. The umask narrows 0777.
	if (mkdir(target.c_str(), 0777) != 0)
		return errno == EEXIST ? B_FILE_EXISTS : LastErrorStatus();
	return dir != nullptr ? dir->SetTo(target.c_str()) : B_OK;
}

status_t BDirectory::CreateFile(const char* path, BFile* file, bool failIfExists)
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	if (InitCheck() != B_OK)
		return InitCheck();
	uint32 mode = B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE;
	if (failIfExists)
		mode |= B_FAIL_IF_EXISTS;
	BFile scratch;
	BFile* target = file != nullptr ? file : &scratch;
	status_t status = target->SetTo(Resolve(path).c_str(), mode);
	if (status == B_POSIX_ERROR(EEXIST))
		status = B_FILE_EXISTS;
	return status;
}

status_t BDirectory::CreateSymLink(const char* path, const char* linkToPath, BSymLink* link)
{
	if (path == nullptr || path[0] == '\0' || linkToPath == nullptr || linkToPath[0] == '\0')
		return B_BAD_VALUE;
	if (InitCheck() != B_OK)
		return InitCheck();
	std::string target = Resolve(path);
	// The link's text is stored as given: it is not resolved or checked, so it may be relative to
	// the link's folder or lead nowhere.
	if (symlink(linkToPath, target.c_str()) != 0)
		return errno == EEXIST ? B_FILE_EXISTS : LastErrorStatus();
	return link != nullptr ? link->SetTo(target.c_str()) : B_OK;
}

BDirectory& BDirectory::operator=(const BDirectory& dir)
{
	if (this != &dir) {
		// The old stream lists the old folder, so it goes before the node changes. Assigning an
		// object to itself skips this and keeps its position.
		fDir.reset();
		BNode::operator=(dir);
	}
	return *this;
}

status_t create_directory(const char* path, mode_t mode)
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	std::string normalized = NormalizePath(path);
	if (normalized.empty())
		return B_ERROR;
	if (normalized.size() >= B_PATH_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	size_t pos = 0;
	// Walks down one component at a time: /a/b/c is tried as /a, /a/b and /a/b/c. The search
	// starts after pos, so the leading slash yields no empty prefix, and for / alone the single
	// prefix is / itself.
	while (pos < normalized.size()) {
		size_t next = normalized.find('/', pos + 1);
		if (next == std::string::npos)
			next = normalized.size();
		std::string prefix = normalized.substr(0, next);
		pos = next;
		struct stat st;
		if (stat(prefix.c_str(), &st) == 0) {
			if (!S_ISDIR(st.st_mode))
				return B_NOT_A_DIRECTORY;
			continue;
		}
		if (errno != ENOENT)
			return LastErrorStatus();
		if (mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST)
			return LastErrorStatus();
		// Made by us or by someone else at the same time: it must be a folder now.
		if (stat(prefix.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
			return B_NOT_A_DIRECTORY;
	}
	return B_OK;
}
