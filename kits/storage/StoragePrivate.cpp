/*
 * Helpers for the storage classes: errno to status, path text, entry_refs and icon bitmaps. A ref
 * holds a folder's device and inode but no path, so RefForPath records each folder it meets in
 * sFolders and PathForRef looks it up again. A recorded path is checked against the disk before
 * use, and FindUnseenFolder tries a few likely folders when there is none. sFolderLock guards the
 * map and is not held during the file system calls.
 */
#include "StoragePrivate.h"

#include <Bitmap.h>
#include <EntryRef.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <unistd.h>
#include <utility>
#include <vector>

namespace BPrivate::Storage {

status_t ErrorStatus(int error)
{
	// A call that failed without setting errno still gives an error.
	if (error == 0)
		return B_ERROR;
	return status_from_errno(error);
}

status_t LastErrorStatus()
{
	return ErrorStatus(errno);
}

std::string NormalizePath(const char* path)
{
	if (path == nullptr || path[0] == '\0')
		return std::string();
	std::string full;
	if (path[0] != '/') {
		char cwd[PATH_MAX];
		if (getcwd(cwd, sizeof(cwd)) == nullptr)
			return std::string();
		full = cwd;
		full += '/';
	}
	full += path;

	// A ".." removes the part before it by text alone, without asking whether that part is a
	// symbolic link: "/a//b/../c/." gives "/a/c".
	std::vector<std::string> parts;
	size_t pos = 0;
	while (pos <= full.size()) {
		size_t next = full.find('/', pos);
		if (next == std::string::npos)
			next = full.size();
		std::string part = full.substr(pos, next - pos);
		if (part == "..") {
			// ".." above the root stays at the root, as the kernel does.
			if (!parts.empty())
				parts.pop_back();
		} else if (!part.empty() && part != ".") {
			parts.push_back(std::move(part));
		}
		pos = next + 1;
	}
	std::string result;
	for (const std::string& part : parts) {
		result += '/';
		result += part;
	}
	return result.empty() ? std::string("/") : result;
}

std::string JoinPath(const std::string& dir, const char* path)
{
	if (path == nullptr || path[0] == '\0')
		return NormalizePath(dir.c_str());
	if (path[0] == '/')
		return NormalizePath(path);
	std::string joined = dir;
	joined += '/';
	joined += path;
	return NormalizePath(joined.c_str());
}

std::string ParentOf(const std::string& path)
{
	size_t slash = path.rfind('/');
	// "/a" and "/" both give "/", so climbing with this never goes above the root.
	if (slash == std::string::npos || slash == 0)
		return "/";
	return path.substr(0, slash);
}

std::string LeafOf(const std::string& path)
{
	size_t slash = path.rfind('/');
	if (slash == std::string::npos)
		return path;
	return path.substr(slash + 1);
}

status_t TraversePath(std::string* path)
{
	// Only the last component is looked at. A path that does not exist or is no link ends the walk
	// with B_OK, so a dangling link leaves its target's path. Sixteen links in a row still
	// resolve; a seventeenth gives B_LINK_LIMIT.
	for (int i = 0; i <= B_MAX_SYMLINKS; i++) {
		struct stat st;
		if (lstat(path->c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
			return B_OK;
		char target[PATH_MAX];
		ssize_t length = readlink(path->c_str(), target, sizeof(target) - 1);
		if (length < 0)
			return LastErrorStatus();
		// readlink adds no NUL. A relative target counts from the link's folder: "../c" read from
		// "/a/b" gives "/c".
		target[length] = '\0';
		*path = JoinPath(ParentOf(*path), target);
	}
	return B_LINK_LIMIT;
}

namespace {

struct FolderKey {
	dev_t device;
	ino_t node;
	bool operator<(const FolderKey& other) const
	{
		return device != other.device ? device < other.device : node < other.node;
	}
};

std::mutex sFolderLock;
std::map<FolderKey, std::string> sFolders;

} // namespace

// A later path for the same folder replaces the earlier one. Takes sFolderLock, so the caller must
// not hold it.
void RememberFolder(const std::string& path, dev_t device, ino_t node)
{
	std::lock_guard<std::mutex> lock(sFolderLock);
	sFolders[FolderKey{device, node}] = path;
}

status_t RefForPath(const std::string& path, entry_ref* ref)
{
	if (path.empty() || path[0] != '/')
		return B_BAD_VALUE;
	std::string folder = ParentOf(path);
	std::string leaf = LeafOf(path);
	if (leaf.empty()) {
		// The root is its own folder's entry ".".
		leaf = ".";
	}
	// The limit counts the closing NUL, so a name has at most 255 bytes.
	if (leaf.size() >= B_FILE_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	struct stat st;
	// stat follows links, so the ref names the real folder. The leaf itself is not looked up and
	// need not exist.
	if (stat(folder.c_str(), &st) != 0)
		return LastErrorStatus();
	if (!S_ISDIR(st.st_mode))
		return B_NOT_A_DIRECTORY;
	RememberFolder(folder, st.st_dev, st.st_ino);
	ref->device = st.st_dev;
	ref->directory = st.st_ino;
	return ref->set_name(leaf.c_str());
}

namespace {

void AddWithAncestors(std::vector<std::string>* folders, std::string folder)
{
	while (!folder.empty()) {
		folders->push_back(folder);
		// ParentOf("/") is "/" again, so the loop would not end without this.
		if (folder == "/")
			break;
		folder = ParentOf(folder);
	}
}

// Refs made outside this kit (the application kit makes them for the program's own file and
// for the files named on its command line) name folders the kit has not seen. These are the
// folders such refs can name: the program's, the working folder's, those of the command line's
// arguments and the home folder, each with its ancestors.
bool FindUnseenFolder(dev_t device, ino_t node, std::string* found)
{
	std::vector<std::string> folders;
	char resolved[PATH_MAX];
	if (realpath("/proc/self/exe", resolved) != nullptr)
		AddWithAncestors(&folders, ParentOf(resolved));
	if (getcwd(resolved, sizeof(resolved)) != nullptr)
		AddWithAncestors(&folders, resolved);
	if (FILE* file = fopen("/proc/self/cmdline", "re")) {
		std::string argument;
		int c;
		while ((c = fgetc(file)) != EOF) {
			// Each argument ends with a NUL. One that names no existing file, as an option usually
			// does, fails in realpath and is skipped.
			if (c != '\0') {
				argument += static_cast<char>(c);
				continue;
			}
			if (!argument.empty() && realpath(argument.c_str(), resolved) != nullptr)
				AddWithAncestors(&folders, ParentOf(resolved));
			argument.clear();
		}
		fclose(file);
	}
	if (const char* home = getenv("HOME"); home != nullptr && home[0] == '/')
		folders.push_back(NormalizePath(home));

	for (const std::string& folder : folders) {
		struct stat st;
		if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
			continue;
		RememberFolder(folder, st.st_dev, st.st_ino);
		if (st.st_dev == device && st.st_ino == node) {
			*found = folder;
			return true;
		}
	}
	return false;
}

} // namespace

status_t PathForRef(const entry_ref* ref, std::string* path)
{
	if (ref == nullptr || ref->name == nullptr || ref->name[0] == '\0')
		return B_BAD_VALUE;
	if (strchr(ref->name, '/') != nullptr)
		return B_BAD_VALUE;
	std::string folder;
	{
		std::lock_guard<std::mutex> lock(sFolderLock);
		auto found = sFolders.find(FolderKey{ref->device, ref->directory});
		if (found != sFolders.end())
			folder = found->second;
	}
	// A remembered folder may have moved or gone since, and its inode been given to another:
	// the path counts only while it still leads to the folder.
	struct stat st;
	if (!folder.empty() && (stat(folder.c_str(), &st) != 0 || st.st_dev != ref->device ||
	                        st.st_ino != ref->directory)) {
		std::lock_guard<std::mutex> lock(sFolderLock);
		sFolders.erase(FolderKey{ref->device, ref->directory});
		folder.clear();
	}
	if (folder.empty() && !FindUnseenFolder(ref->device, ref->directory, &folder))
		return B_ENTRY_NOT_FOUND;
	// The name "." stands for the folder itself, as in the ref RefForPath makes for "/".
	if (strcmp(ref->name, ".") == 0)
		*path = folder;
	else
		*path = JoinPath(folder, ref->name);
	return B_OK;
}

namespace {

bool IsIconBitmap(const BBitmap* icon, int32 size)
{
	if (icon == nullptr || icon->Bits() == nullptr || icon->ColorSpace() != B_CMAP8)
		return false;
	BRect bounds = icon->Bounds();
	// Bounds are inclusive: an icon 32 pixels wide has an IntegerWidth of 31. The rows may be
	// longer than size, but not shorter.
	return bounds.IntegerWidth() + 1 == size && bounds.IntegerHeight() + 1 == size &&
	       icon->BytesPerRow() >= size && icon->BitsLength() >= icon->BytesPerRow() * size;
}

} // namespace

status_t IconToData(const BBitmap* icon, int32 size, std::vector<uint8>* data)
{
	if (!IsIconBitmap(icon, size))
		return B_BAD_VALUE;
	data->resize(static_cast<size_t>(size) * size);
	const uint8* bits = static_cast<const uint8*>(icon->Bits());
	// Copied row by row because the bitmap may pad its rows while data has no padding: with size
	// 16 and 20 bytes per row, row 2 moves from byte 40 to byte 32.
	for (int32 y = 0; y < size; y++)
		memcpy(data->data() + y * size, bits + y * icon->BytesPerRow(), size);
	return B_OK;
}

status_t DataToIcon(const void* data, size_t length, int32 size, BBitmap* icon)
{
	if (!IsIconBitmap(icon, size))
		return B_BAD_VALUE;
	// One byte per pixel, so the data for an icon of size 32 must be exactly 1024 bytes.
	if (data == nullptr || length != static_cast<size_t>(size) * size)
		return B_BAD_DATA;
	uint8* bits = static_cast<uint8*>(icon->Bits());
	for (int32 y = 0; y < size; y++)
		memcpy(bits + y * icon->BytesPerRow(), static_cast<const uint8*>(data) + y * size, size);
	return B_OK;
}

} // namespace BPrivate::Storage
