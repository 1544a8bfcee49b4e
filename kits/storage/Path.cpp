/*
 * Builds, stores and compares absolute paths as text, together with a status that tells whether
 * one is set. The SetTo overloads clear the object, check their input and store a path only on
 * success; those that take a folder or a string meet in one overload, which joins the leaf,
 * resolves links on request and checks the length. Append goes through the same overload, so it
 * follows the same rules.
 */
#include "Path.h"

#include "StoragePrivate.h"

#include <Directory.h>
#include <Entry.h>
#include <EntryRef.h>

#include <climits>
#include <cstdlib>

using namespace BPrivate::Storage;

namespace {

// Resolves symbolic links in the folders of path that exist; the rest is kept as text.
std::string ResolveLinks(const std::string& path)
{
	std::string existing = path;
	std::string rest;
	// Cuts leaves off until realpath succeeds, collecting them in rest. If /a/link points to /b
	// and x does not exist, "/a/link/x/y" sheds y and then x, /a/link resolves to /b, and the
	// result is "/b/x/y".
	while (true) {
		char resolved[PATH_MAX];
		if (realpath(existing.c_str(), resolved) != nullptr) {
			std::string result = resolved;
			if (!rest.empty())
				result = JoinPath(result, rest.c_str());
			return result;
		}
		if (existing == "/")
			return path;
		std::string leaf = LeafOf(existing);
		rest = rest.empty() ? leaf : leaf + "/" + rest;
		existing = ParentOf(existing);
	}
}

} // namespace

BPath::BPath(const entry_ref* ref)
{
	SetTo(ref);
}

BPath::BPath(const BEntry* entry)
{
	SetTo(entry);
}

BPath::BPath(const char* dir, const char* leaf, bool normalize)
{
	SetTo(dir, leaf, normalize);
}

BPath::BPath(const BDirectory* dir, const char* leaf, bool normalize)
{
	SetTo(dir, leaf, normalize);
}

status_t BPath::SetTo(const entry_ref* ref)
{
	Unset();
	if (ref == nullptr)
		return fStatus = B_BAD_VALUE;
	std::string path;
	status_t status = PathForRef(ref, &path);
	if (status != B_OK)
		return fStatus = status;
	fPath = path;
	return fStatus = B_OK;
}

status_t BPath::SetTo(const BEntry* entry)
{
	Unset();
	// A null entry and an invalid one both give B_BAD_VALUE; the entry's own error is not passed
	// on.
	if (entry == nullptr || entry->InitCheck() != B_OK)
		return fStatus = B_BAD_VALUE;
	fPath = entry->PathString();
	return fStatus = B_OK;
}

status_t BPath::SetTo(const char* path, const char* leaf, bool normalize)
{
	Unset();
	if (path == nullptr || path[0] == '\0')
		return fStatus = B_BAD_VALUE;
	// A leaf must be relative to path, so an absolute one is refused, not put in its place.
	if (leaf != nullptr && leaf[0] == '/')
		return fStatus = B_BAD_VALUE;
	std::string full = NormalizePath(path);
	if (full.empty())
		return fStatus = B_ERROR;
	if (leaf != nullptr && leaf[0] != '\0')
		full = JoinPath(full, leaf);
	if (normalize)
		full = ResolveLinks(full);
	// Checked last, because joining the leaf and resolving links can both make the path longer.
	if (full.size() >= B_PATH_NAME_LENGTH)
		return fStatus = B_NAME_TOO_LONG;
	fPath = full;
	return fStatus = B_OK;
}

status_t BPath::SetTo(const BDirectory* dir, const char* leaf, bool normalize)
{
	Unset();
	if (dir == nullptr || dir->InitCheck() != B_OK)
		return fStatus = B_BAD_VALUE;
	return SetTo(dir->PathString(), leaf, normalize);
}

void BPath::Unset()
{
	fPath.clear();
	fStatus = B_NO_INIT;
}

status_t BPath::Append(const char* path, bool normalize)
{
	if (fStatus != B_OK)
		return fStatus;
	if (path == nullptr || path[0] == '/')
		return B_BAD_VALUE;
	// The copy is needed: SetTo clears fPath before it reads its argument.
	std::string base = fPath;
	return SetTo(base.c_str(), path, normalize);
}

const char* BPath::Path() const
{
	return fStatus == B_OK ? fPath.c_str() : nullptr;
}

const char* BPath::Leaf() const
{
	if (fStatus != B_OK)
		return nullptr;
	// "/home/user" has its last slash at 5, so the leaf starts at 6. For "/" the result is an
	// empty string. The pointer reaches into fPath and is valid only until the path changes.
	size_t slash = fPath.rfind('/');
	return fPath.c_str() + slash + 1;
}

status_t BPath::GetParent(BPath* path) const
{
	if (path == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	if (fPath == "/") {
		path->Unset();
		return B_ENTRY_NOT_FOUND;
	}
	// The parent is worked out before path is changed, so path may be this object itself.
	std::string parent = ParentOf(fPath);
	path->fPath = parent;
	path->fStatus = B_OK;
	return B_OK;
}

bool BPath::operator==(const BPath& item) const
{
	// Two unset paths are equal; an unset one never equals a set one.
	if (fStatus != B_OK || item.fStatus != B_OK)
		return fStatus != B_OK && item.fStatus != B_OK;
	return fPath == item.fPath;
}

bool BPath::operator==(const char* path) const
{
	if (fStatus != B_OK || path == nullptr)
		return fStatus != B_OK && path == nullptr;
	// Compares the text as given; the argument is not normalized first.
	return fPath == path;
}

// Null unsets the path. A failure of SetTo shows only in the status, since the operator returns
// the object.
BPath& BPath::operator=(const char* path)
{
	if (path == nullptr)
		Unset();
	else
		SetTo(path);
	return *this;
}

std::string BPath::Normalize(const char* path)
{
	return NormalizePath(path);
}
