// A node: a file, folder or link that exists, with its attributes.
//
// Attributes are extended attributes in the "user." namespace under their own name ("Width" is
// "user.Width", so getfattr shows it). The stored value is the attribute's type code as four
// bytes, most significant first (so 'CSTR' reads "CSTR"), followed by the attribute's bytes.
// Freedesktop's plain-text attributes ("user.mime_type", "user.xdg.*") carry no type code and are
// left out of the iteration; BNodeInfo keeps "user.mime_type" in step with the stored type.
//
// Errors: a file system without user attributes gives B_UNSUPPORTED; a value larger than the
// file system holds gives B_FILE_TOO_LARGE (nothing is written then, never a truncated value);
// a name longer than 250 bytes (the file system's 255 less the "user." prefix) gives
// B_NAME_TOO_LONG; a missing attribute B_ENTRY_NOT_FOUND; a stored value too short to carry a
// type code B_BAD_DATA.
#pragma once

#include <Statable.h>

#include <string>
#include <vector>

class BDirectory;
class BEntry;
struct entry_ref;

class BNode : public BStatable {
public:
	BNode() = default;
	explicit BNode(const entry_ref* ref);
	explicit BNode(const BEntry* entry);
	explicit BNode(const char* path);
	BNode(const BDirectory* dir, const char* path);
	BNode(const BNode& node);
	~BNode() override;

	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const char* path);
	status_t SetTo(const BDirectory* dir, const char* path);
	void Unset();
	status_t InitCheck() const { return fStatus; }

	status_t GetStat(struct stat* st) const override;
	status_t Sync();
	// An advisory lock of the whole node; B_BUSY when another holds it.
	status_t Lock();
	status_t Unlock();

	// The number of bytes written or read, or an error. Writing at offset 0 replaces the value;
	// at a larger offset the bytes before it are kept. Reading ignores type, as the platform does.
	ssize_t WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
	                  size_t length);
	ssize_t ReadAttr(const char* name, type_code type, off_t offset, void* buffer,
	                 size_t length) const;
	status_t RemoveAttr(const char* name);
	status_t RenameAttr(const char* oldName, const char* newName);
	status_t GetAttrInfo(const char* name, attr_info* info) const;
	// buffer holds at least B_ATTR_NAME_LENGTH bytes; B_ENTRY_NOT_FOUND after the last name.
	status_t GetNextAttrName(char* buffer);
	status_t RewindAttrs();

	// A duplicate of the node's descriptor, owned by the caller; -1 on failure.
	int Dup() const;

	bool operator==(const BNode& node) const;
	bool operator!=(const BNode& node) const { return !(*this == node); }
	BNode& operator=(const BNode& node);

protected:
	// Opens path (links followed) with flags; B_OK or the reason. With allowPathOnly, a node that
	// may not be read is still opened for its stat and attributes.
	status_t OpenNode(const std::string& path, int flags, bool allowPathOnly = false);
	// The same for name in the open folder (AT_FDCWD: the working folder); path names it.
	status_t OpenNodeAt(int folder, const char* name, const std::string& path, int flags,
	                    bool allowPathOnly);
	void CloseNode();
	int FD() const { return fFd; }
	const std::string& NodePath() const { return fPath; }
	void SetStatus(status_t status) { fStatus = status; }

private:
	friend class BNodeInfo;

	// Freedesktop's plain attributes ("user." + name), without a type code.
	status_t WritePlainAttr(const char* name, const void* buffer, size_t length);
	status_t RemovePlainAttr(const char* name);
	// The whole stored value of an attribute, type code included.
	status_t ReadRawAttr(const char* name, std::vector<uint8>* value) const;
	status_t WriteRawAttr(const char* name, const std::vector<uint8>& value);
	std::string XattrTarget() const;

	int fFd = -1;
	bool fPathOnly = false; // opened without read access: attributes go through /proc/self/fd
	std::string fPath;
	status_t fStatus = B_NO_INIT;
	std::vector<std::string> fAttrNames;
	size_t fAttrIndex = 0;
	bool fAttrsListed = false;
};
