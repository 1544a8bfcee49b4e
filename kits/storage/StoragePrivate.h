// Helpers shared by the storage kit's classes: path text, refs and error codes.
#pragma once

#include <StorageDefs.h>

#include <string>

#include <vector>

class BBitmap;
struct entry_ref;

namespace BPrivate::Storage {

// The status of an errno value (never B_OK).
status_t ErrorStatus(int error);
// The status of the C library's current errno.
status_t LastErrorStatus();

// Absolute and lexically normalised: "." ".." "//" resolved; empty when that is impossible.
std::string NormalizePath(const char* path);
// dir joined with a relative path, then normalised (an absolute path stays on its own).
std::string JoinPath(const std::string& dir, const char* path);
// "/a/b" gives "/a" and "b"; "/" gives "/" and "".
std::string ParentOf(const std::string& path);
std::string LeafOf(const std::string& path);

// Follows symbolic links of the last component until it is none (or does not exist);
// B_LINK_LIMIT for a cycle.
status_t TraversePath(std::string* path);

// entry_ref holds a folder's device and inode; the kit remembers the path of every folder it
// has made a ref for, and checks it again when it turns a ref back into a path.
status_t RefForPath(const std::string& path, entry_ref* ref);
status_t PathForRef(const entry_ref* ref, std::string* path);
void RememberFolder(const std::string& path, dev_t device, ino_t node);

// Icons: a B_CMAP8 bitmap of size x size pixels to packed rows and back. B_BAD_VALUE for a
// bitmap of another colour space or size, B_BAD_DATA for data of the wrong length.
status_t IconToData(const BBitmap* icon, int32 size, std::vector<uint8>* data);
status_t DataToIcon(const void* data, size_t length, int32 size, BBitmap* icon);

} // namespace BPrivate::Storage
