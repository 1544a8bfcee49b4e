/*
 * Opens a symbolic link itself as a node and reads the text it holds. The path overload of SetTo
 * opens and checks the link here, while the ref, entry and directory overloads go through
 * SetNodeToTarget. The constructors drop SetTo's result, so a failure shows through InitCheck,
 * which GetStat and ReadLink also ask before using the descriptor.
 */
#include "SymLink.h"

#include "NodeTarget.h"
#include "StoragePrivate.h"

#include <Directory.h>
#include <Entry.h>

#include <unistd.h>

using namespace BPrivate::Storage;

BSymLink::BSymLink(const entry_ref* ref)
{
	SetTo(ref);
}

BSymLink::BSymLink(const BEntry* entry)
{
	SetTo(entry);
}

BSymLink::BSymLink(const char* path)
{
	SetTo(path);
}

BSymLink::BSymLink(const BDirectory* dir, const char* path)
{
	SetTo(dir, path);
}

status_t BSymLink::SetTo(const entry_ref* ref)
{
	return SetNodeToTarget(this, &BSymLink::SetStatus, ref);
}

status_t BSymLink::SetTo(const BEntry* entry)
{
	return SetNodeToTarget(this, &BSymLink::SetStatus, entry);
}

status_t BSymLink::SetTo(const char* path)
{
	Unset();
	std::string normalized = path == nullptr ? std::string() : NormalizePath(path);
	// The link itself, not what it points to.
	status_t status = normalized.empty() ? B_BAD_VALUE : OpenNode(normalized, O_PATH | O_NOFOLLOW);
	if (status == B_OK) {
		struct stat st;
		// lstat reports the link's own mode, so a plain file or folder ends as B_BAD_VALUE with
		// the node closed again.
		if (lstat(normalized.c_str(), &st) != 0)
			status = LastErrorStatus();
		else if (!S_ISLNK(st.st_mode))
			status = B_BAD_VALUE;
		if (status != B_OK)
			CloseNode();
	}
	if (status == B_OK)
		fLinkPath = normalized;
	SetStatus(status);
	return status;
}

status_t BSymLink::SetTo(const BDirectory* dir, const char* path)
{
	return SetNodeToTarget(this, &BSymLink::SetStatus, dir, path);
}

void BSymLink::Unset()
{
	BNode::Unset();
	fLinkPath.clear();
}

status_t BSymLink::GetStat(struct stat* st) const
{
	if (st == nullptr)
		return B_BAD_VALUE;
	if (InitCheck() != B_OK)
		return InitCheck();
	return fstatat(FD(), "", st, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) == 0 ? B_OK
	                                                                       : LastErrorStatus();
}

ssize_t BSymLink::ReadLink(char* buffer, size_t size)
{
	if (buffer == nullptr || size == 0)
		return B_BAD_VALUE;
	if (InitCheck() != B_OK)
		return InitCheck();
	// One byte is kept back because readlinkat adds no terminator. Longer text is cut: size 4 and
	// a link to "/tmp" give "/tm" and 3.
	ssize_t length = readlinkat(FD(), "", buffer, size - 1);
	if (length < 0)
		return LastErrorStatus();
	buffer[length] = '\0';
	return length;
}

bool BSymLink::IsAbsolute()
{
	char buffer[B_PATH_NAME_LENGTH];
	// A failed read also answers false.
	return ReadLink(buffer, sizeof(buffer)) > 0 && buffer[0] == '/';
}
