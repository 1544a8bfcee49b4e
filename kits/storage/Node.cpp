/*
 * Holds one open descriptor to a file-system node and does stat, locking and attribute work
 * through it. The SetTo overloads turn their target into a path, OpenNodeAt opens it, and the
 * outcome lands in fStatus, which the operations check before they use the descriptor. A node that
 * may not be read is held by an O_PATH descriptor instead; fPathOnly then sends attribute calls
 * through a /proc path. Typed attributes are built and taken apart here as a four-byte type code
 * plus data, on top of raw reads and writes of the whole value. Iterating attribute names works
 * from a list taken at the first call.
 */
#include "Node.h"

#include "StoragePrivate.h"

#include <Directory.h>
#include <Entry.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace BPrivate::Storage;

namespace {

const char kUserPrefix[] = "user.";
// sizeof counts the terminating NUL, so 6 - 1 gives the 5 visible characters.
const size_t kUserPrefixLength = sizeof(kUserPrefix) - 1;
const size_t kMaxXattrName = 255;
const size_t kTypeCodeSize = 4;

// Attribute names are checked before the file system sees them.
status_t CheckAttrName(const char* name)
{
	if (name == nullptr || name[0] == '\0')
		return B_BAD_VALUE;
	if (strlen(name) + kUserPrefixLength > kMaxXattrName)
		return B_NAME_TOO_LONG;
	return B_OK;
}

std::string XattrName(const char* name)
{
	return std::string(kUserPrefix) + name;
}

// Plain-text attributes of the freedesktop conventions, which carry no type code.
bool IsForeignAttr(const std::string& name)
{
	return name == "mime_type" || name.compare(0, 4, "xdg.") == 0;
}

// For writes only. ERANGE here speaks of the value's size, while in the read loops it means that
// the buffer was too small. ENOSPC is also what a file system reports when its room for attributes
// is used up.
status_t AttrWriteStatus(int error)
{
	switch (error) {
	case E2BIG:
	case ERANGE:
	case ENOSPC:
		return B_FILE_TOO_LARGE;
	default:
		return ErrorStatus(error);
	}
}

} // namespace

// The result is read with InitCheck. SetTo begins by closing the old node, which works on a new
// object only because the member initializers in the class set fFd to -1.
BNode::BNode(const entry_ref* ref)
{
	SetTo(ref);
}

BNode::BNode(const BEntry* entry)
{
	SetTo(entry);
}

BNode::BNode(const char* path)
{
	SetTo(path);
}

BNode::BNode(const BDirectory* dir, const char* path)
{
	SetTo(dir, path);
}

// Starts from the default member values and lets the assignment duplicate the descriptor; a failed
// duplication shows in InitCheck.
BNode::BNode(const BNode& node) : BStatable()
{
	*this = node;
}

BNode::~BNode()
{
	CloseNode();
}

status_t BNode::SetTo(const entry_ref* ref)
{
	// Unsetting comes first, so a failed SetTo leaves a closed node and never the previous one.
	Unset();
	if (ref == nullptr)
		return fStatus = B_BAD_VALUE;
	std::string path;
	status_t status = PathForRef(ref, &path);
	if (status != B_OK)
		return fStatus = status;
	// OpenNode only returns its status, so the caller has to store it in fStatus.
	return fStatus = OpenNode(path, O_RDONLY, true);
}

status_t BNode::SetTo(const BEntry* entry)
{
	Unset();
	if (entry == nullptr)
		return fStatus = B_BAD_VALUE;
	// The entry's own error is passed on, so a caller can tell a bad entry from a null one.
	if (entry->InitCheck() != B_OK)
		return fStatus = entry->InitCheck();
	return fStatus = OpenNode(entry->PathString(), O_RDONLY, true);
}

status_t BNode::SetTo(const char* path)
{
	Unset();
	if (path == nullptr || path[0] == '\0')
		return fStatus = B_BAD_VALUE;
	std::string normalized = NormalizePath(path);
	if (normalized.empty())
		return fStatus = B_ERROR;
	return fStatus = OpenNode(normalized, O_RDONLY, true);
}

status_t BNode::SetTo(const BDirectory* dir, const char* path)
{
	Unset();
	// An unset folder counts as a bad argument here; its own status is not passed on.
	if (dir == nullptr || dir->InitCheck() != B_OK || path == nullptr)
		return fStatus = B_BAD_VALUE;
	return fStatus = OpenNode(dir->Resolve(path), O_RDONLY, true);
}

void BNode::Unset()
{
	CloseNode();
	fStatus = B_NO_INIT;
}

status_t BNode::OpenNode(const std::string& path, int flags, bool allowPathOnly)
{
	// The path serves both as the name to open and as the path remembered for NodePath.
	return OpenNodeAt(AT_FDCWD, path.c_str(), path, flags, allowPathOnly);
}

// Only name is opened; path is checked for length and remembered, so the caller must make sure
// that both mean the same node. fStatus is left alone: whoever calls this records the result.
status_t BNode::OpenNodeAt(int folder, const char* name, const std::string& path, int flags,
                           bool allowPathOnly)
{
	// Subclasses can call this without Unset, so the old descriptor is closed here too. It also
	// resets fPathOnly, which the code below sets only when it falls back.
	CloseNode();
	if (path.size() >= B_PATH_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	// A node opened for its stat and attributes alone never waits: opening a FIFO or a device
	// for reading would block until a peer comes.
	if (allowPathOnly)
		flags |= O_NONBLOCK;
	// The mode 0666, less the umask, matters only when flags ask for a file to be created.
	int fd = openat(folder, name, flags | O_CLOEXEC, 0666);
	// The fallback is for plain read-only opens. O_PATH ignores O_CREAT and O_TRUNC, so falling
	// back with them would report success for work that was not done. Only O_DIRECTORY and
	// O_NOFOLLOW are carried over, since they still have a meaning with O_PATH.
	if (fd < 0 && errno == EACCES && allowPathOnly && (flags & O_ACCMODE) == O_RDONLY &&
	    (flags & (O_CREAT | O_TRUNC)) == 0) {
		// A node we may not read still has a stat and attributes.
		fd = openat(folder, name, O_PATH | O_CLOEXEC | (flags & (O_DIRECTORY | O_NOFOLLOW)));
		fPathOnly = fd >= 0;
	}
	if (fd < 0)
		return LastErrorStatus();
	fFd = fd;
	fPath = path;
	return B_OK;
}

// Leaves fStatus as it is, so a caller must set it afterwards, as Unset does. The listed attribute
// names go too; otherwise the next node would hand out the names of this one.
void BNode::CloseNode()
{
	if (fFd >= 0)
		close(fFd);
	fFd = -1;
	fPathOnly = false;
	fPath.clear();
	fAttrNames.clear();
	fAttrIndex = 0;
	fAttrsListed = false;
}

status_t BNode::GetStat(struct stat* st) const
{
	if (st == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	return fstat(fFd, st) == 0 ? B_OK : LastErrorStatus();
}

status_t BNode::Sync()
{
	if (fStatus != B_OK)
		return fStatus;
	// fsync does not work on an O_PATH descriptor, so the case gets a clear status up front.
	if (fPathOnly)
		return B_NOT_ALLOWED;
	return fsync(fFd) == 0 ? B_OK : LastErrorStatus();
}

status_t BNode::Lock()
{
	if (fStatus != B_OK)
		return fStatus;
	// LOCK_NB makes a held lock fail at once with EWOULDBLOCK. The lock belongs to the open file
	// description, so descriptors made by Dup or by assignment share it, and unlocking through one
	// of them releases it for all. Two nodes opened separately do exclude each other.
	if (flock(fFd, LOCK_EX | LOCK_NB) == 0)
		return B_OK;
	return errno == EWOULDBLOCK ? B_BUSY : LastErrorStatus();
}

status_t BNode::Unlock()
{
	if (fStatus != B_OK)
		return fStatus;
	return flock(fFd, LOCK_UN) == 0 ? B_OK : LastErrorStatus();
}

// The f...xattr calls refuse an O_PATH descriptor. Following this link reaches the same open node,
// even if it was renamed since.
std::string BNode::XattrTarget() const
{
	return "/proc/self/fd/" + std::to_string(fFd);
}

status_t BNode::ReadRawAttr(const char* name, std::vector<uint8>* value) const
{
	std::string xname = XattrName(name);
	std::string target = fPathOnly ? XattrTarget() : std::string();
	// Asks for the size, then reads. A value that shrank in between is cut to the bytes read; one
	// that grew gives ERANGE and another try. After four tries the answer is B_BUSY, so a
	// constantly changing value cannot hold the caller here.
	for (int attempt = 0; attempt < 4; attempt++) {
		ssize_t size = fPathOnly ? getxattr(target.c_str(), xname.c_str(), nullptr, 0)
		                         : fgetxattr(fFd, xname.c_str(), nullptr, 0);
		if (size < 0)
			return LastErrorStatus();
		value->resize(size);
		ssize_t read = fPathOnly
		                   ? getxattr(target.c_str(), xname.c_str(), value->data(), value->size())
		                   : fgetxattr(fFd, xname.c_str(), value->data(), value->size());
		if (read >= 0) {
			value->resize(read);
			return B_OK;
		}
		// ERANGE: the value grew between the two calls.
		if (errno != ERANGE)
			return LastErrorStatus();
	}
	return B_BUSY;
}

// The value goes out as it stands, so it must already begin with the type code.
status_t BNode::WriteRawAttr(const char* name, const std::vector<uint8>& value)
{
	return WritePlainAttr(name, value.data(), value.size());
}

ssize_t BNode::WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
                         size_t length)
{
	if (fStatus != B_OK)
		return fStatus;
	status_t status = CheckAttrName(name);
	if (status != B_OK)
		return status;
	if ((buffer == nullptr && length > 0) || offset < 0 || length > SSIZE_MAX)
		return B_BAD_VALUE;

	std::vector<uint8> value;
	// Extended attributes can only be set whole, so a write at an offset first fetches the old
	// value. With "abcdef" stored, "XY" at offset 2 keeps "ab" and stores "abXY"; the old tail is
	// dropped. At offset 8 the two missing bytes become zeros. A missing attribute starts out
	// empty.
	if (offset > 0) {
		status = ReadRawAttr(name, &value);
		if (status == B_ENTRY_NOT_FOUND)
			value.clear();
		else if (status != B_OK)
			return status;
		if (value.size() < kTypeCodeSize)
			value.resize(kTypeCodeSize);
		value.resize(kTypeCodeSize + offset);
	} else {
		value.resize(kTypeCodeSize);
	}
	// The type is written anew each time, so a write at an offset also replaces the stored type.
	value[0] = static_cast<uint8>(type >> 24);
	value[1] = static_cast<uint8>(type >> 16);
	value[2] = static_cast<uint8>(type >> 8);
	value[3] = static_cast<uint8>(type);
	const uint8* bytes = static_cast<const uint8*>(buffer);
	if (length > 0)
		value.insert(value.end(), bytes, bytes + length);

	status = WriteRawAttr(name, value);
	if (status != B_OK)
		return status;
	return static_cast<ssize_t>(length);
}

ssize_t BNode::ReadAttr(const char* name, type_code /*type*/, off_t offset, void* buffer,
                        size_t length) const
{
	if (fStatus != B_OK)
		return fStatus;
	status_t status = CheckAttrName(name);
	if (status != B_OK)
		return status;
	if ((buffer == nullptr && length > 0) || offset < 0)
		return B_BAD_VALUE;
	std::vector<uint8> value;
	status = ReadRawAttr(name, &value);
	if (status != B_OK)
		return status;
	// Another program may have stored a value too short to hold the type code.
	if (value.size() < kTypeCodeSize)
		return B_BAD_DATA;
	size_t dataSize = value.size() - kTypeCodeSize;
	// Reading at or past the end gives 0 bytes and no error. This must come before the subtraction
	// below, which would wrap around for a larger offset.
	if (static_cast<uint64>(offset) >= dataSize)
		return 0;
	// With 6 data bytes, offset 4 and length 10, count is 2.
	size_t count = min_c(length, dataSize - static_cast<size_t>(offset));
	if (count > SSIZE_MAX)
		count = SSIZE_MAX;
	if (count > 0)
		memcpy(buffer, value.data() + kTypeCodeSize + offset, count);
	return static_cast<ssize_t>(count);
}

status_t BNode::RemoveAttr(const char* name)
{
	if (fStatus != B_OK)
		return fStatus;
	status_t status = CheckAttrName(name);
	if (status != B_OK)
		return status;
	std::string xname = XattrName(name);
	int result = fPathOnly ? removexattr(XattrTarget().c_str(), xname.c_str())
	                       : fremovexattr(fFd, xname.c_str());
	return result == 0 ? B_OK : LastErrorStatus();
}

status_t BNode::RenameAttr(const char* oldName, const char* newName)
{
	if (fStatus != B_OK)
		return fStatus;
	status_t status = CheckAttrName(oldName);
	if (status == B_OK)
		status = CheckAttrName(newName);
	if (status != B_OK)
		return status;
	// Without this early return the steps below would write the attribute and then remove it.
	if (strcmp(oldName, newName) == 0)
		return B_OK;
	std::vector<uint8> value;
	status = ReadRawAttr(oldName, &value);
	// The raw value is moved, so the type code goes along untouched. The new name is written,
	// replacing any attribute already there, before the old one is removed: a failed write loses
	// nothing, and a failed removal leaves both.
	if (status == B_OK)
		status = WriteRawAttr(newName, value);
	if (status == B_OK)
		status = RemoveAttr(oldName);
	return status;
}

status_t BNode::GetAttrInfo(const char* name, attr_info* info) const
{
	if (info == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	status_t status = CheckAttrName(name);
	if (status != B_OK)
		return status;
	std::vector<uint8> value;
	status = ReadRawAttr(name, &value);
	if (status != B_OK)
		return status;
	if (value.size() < kTypeCodeSize)
		return B_BAD_DATA;
	// The bytes are widened to uint32 before the shift; a uint8 would become a signed int, and a
	// first byte of 0x80 or more would reach its sign bit.
	info->type = (uint32(value[0]) << 24) | (uint32(value[1]) << 16) | (uint32(value[2]) << 8) |
	             uint32(value[3]);
	info->size = static_cast<off_t>(value.size() - kTypeCodeSize);
	return B_OK;
}

status_t BNode::GetNextAttrName(char* buffer)
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	// The names are collected once. Attributes added or removed later do not show until
	// RewindAttrs or a new node drops the list.
	if (!fAttrsListed) {
		std::string target = fPathOnly ? XattrTarget() : std::string();
		std::vector<char> list;
		while (true) {
			ssize_t size =
			    fPathOnly ? listxattr(target.c_str(), nullptr, 0) : flistxattr(fFd, nullptr, 0);
			if (size < 0)
				return LastErrorStatus();
			list.resize(size);
			ssize_t got = fPathOnly ? listxattr(target.c_str(), list.data(), list.size())
			                        : flistxattr(fFd, list.data(), list.size());
			if (got >= 0) {
				list.resize(got);
				break;
			}
			if (errno != ERANGE)
				return LastErrorStatus();
		}
		fAttrNames.clear();
		// The list holds names one after another, each ended by a NUL. Of "user.Width" and
		// "user.mime_type", only "Width" is kept: other namespaces are skipped, the prefix is cut
		// off, and foreign names are left out.
		for (size_t pos = 0; pos < list.size();) {
			size_t end = pos;
			while (end < list.size() && list[end] != '\0')
				end++;
			std::string name(list.data() + pos, end - pos);
			pos = end + 1;
			if (name.compare(0, kUserPrefixLength, kUserPrefix) != 0)
				continue;
			name.erase(0, kUserPrefixLength);
			if (!name.empty() && !IsForeignAttr(name))
				fAttrNames.push_back(std::move(name));
		}
		fAttrIndex = 0;
		fAttrsListed = true;
	}
	if (fAttrIndex >= fAttrNames.size()) {
		buffer[0] = '\0';
		return B_ENTRY_NOT_FOUND;
	}
	const std::string& name = fAttrNames[fAttrIndex++];
	memcpy(buffer, name.c_str(), name.size() + 1);
	return B_OK;
}

status_t BNode::RewindAttrs()
{
	if (fStatus != B_OK)
		return fStatus;
	// Clearing the list, not just the index, makes the next call read the names afresh.
	fAttrNames.clear();
	fAttrIndex = 0;
	fAttrsListed = false;
	return B_OK;
}

int BNode::Dup() const
{
	if (fStatus != B_OK)
		return -1;
	return fcntl(fFd, F_DUPFD_CLOEXEC, 0);
}

// Compares device and inode, so two hard links to one file are equal although their paths differ.
// Two unset nodes are equal; a failing fstat makes them unequal.
bool BNode::operator==(const BNode& node) const
{
	if (fStatus != B_OK || node.fStatus != B_OK)
		return fStatus != B_OK && node.fStatus != B_OK;
	struct stat a;
	struct stat b;
	if (fstat(fFd, &a) != 0 || fstat(node.fFd, &b) != 0)
		return false;
	return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

BNode& BNode::operator=(const BNode& node)
{
	// Needed because Unset would close the very descriptor that is to be duplicated.
	if (this == &node)
		return *this;
	Unset();
	// The source's error is not copied; this node stays at B_NO_INIT.
	if (node.fStatus != B_OK)
		return *this;
	// Duplicating the descriptor, not reopening the path, keeps both on the same node after a
	// rename. The name iteration is not copied and starts from the beginning.
	int fd = fcntl(node.fFd, F_DUPFD_CLOEXEC, 0);
	if (fd < 0) {
		fStatus = LastErrorStatus();
		return *this;
	}
	fFd = fd;
	fPathOnly = node.fPathOnly;
	fPath = node.fPath;
	fStatus = B_OK;
	return *this;
}

// Does not check the name, unlike WriteAttr; callers pass names that are already checked or
// constant. The flags value 0 creates the attribute or replaces it.
status_t BNode::WritePlainAttr(const char* name, const void* buffer, size_t length)
{
	if (fStatus != B_OK)
		return fStatus;
	std::string xname = XattrName(name);
	int result = fPathOnly ? setxattr(XattrTarget().c_str(), xname.c_str(), buffer, length, 0)
	                       : fsetxattr(fFd, xname.c_str(), buffer, length, 0);
	return result == 0 ? B_OK : AttrWriteStatus(errno);
}

status_t BNode::RemovePlainAttr(const char* name)
{
	if (fStatus != B_OK)
		return fStatus;
	std::string xname = XattrName(name);
	int result = fPathOnly ? removexattr(XattrTarget().c_str(), xname.c_str())
	                       : fremovexattr(fFd, xname.c_str());
	// ENODATA means that the attribute was not there, which is the wanted result; RemoveAttr
	// reports that case as an error.
	return result == 0 || errno == ENODATA ? B_OK : LastErrorStatus();
}
