/*
 * Reads and writes a node's MIME type, icons and application signatures as typed attributes, and
 * identifies a type from the file where none is stored. BNodeInfo borrows a BNode and works
 * through its attribute methods; the two helpers for type attributes check strings in both
 * directions. The functions at the end give a file's type by path or by name in an open folder,
 * trying the stored type first and identification second.
 */
#include "NodeInfo.h"

#include "MimeSniffer.h"
#include "SignatureSniffer.h"
#include "StoragePrivate.h"

#include <MimeType.h>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace BPrivate::Storage;

namespace {

// Anything but the large size is taken as the mini one here and in IconType, so callers check with
// IsIconSize first.
const char* IconAttr(icon_size which)
{
	return which == B_LARGE_ICON ? B_LARGE_ICON_ATTR : B_MINI_ICON_ATTR;
}

type_code IconType(icon_size which)
{
	return which == B_LARGE_ICON ? B_LARGE_ICON_TYPE : B_MINI_ICON_TYPE;
}

bool IsIconSize(icon_size which)
{
	return which == B_LARGE_ICON || which == B_MINI_ICON;
}

// A string attribute that holds a MIME type or signature; B_BAD_DATA when it holds no valid one.
status_t ReadTypeAttr(const BNode* node, const char* name, char* type)
{
	// The extra byte leaves room for the NUL added below when the stored string has none and fills
	// the rest of the buffer.
	char buffer[B_MIME_TYPE_LENGTH + 1];
	ssize_t length = node->ReadAttr(name, B_MIME_STRING_TYPE, 0, buffer, sizeof(buffer) - 1);
	if (length < 0)
		return static_cast<status_t>(length);
	// An attribute that exists but holds no data is treated as missing.
	if (length == 0)
		return B_ENTRY_NOT_FOUND;
	buffer[length] = '\0';
	if (!BMimeType::IsValid(buffer))
		return B_BAD_DATA;
	strcpy(type, buffer);
	return B_OK;
}

// A null or empty type removes the attribute, and it is no error if there was none. Otherwise the
// string is stored with its NUL: "text/plain" takes 11 bytes, plus the type code that WriteAttr
// puts in front.
status_t WriteTypeAttr(BNode* node, const char* name, const char* type)
{
	if (type == nullptr || type[0] == '\0') {
		status_t status = node->RemoveAttr(name);
		return status == B_ENTRY_NOT_FOUND ? B_OK : status;
	}
	if (!BMimeType::IsValid(type))
		return B_BAD_VALUE;
	ssize_t written = node->WriteAttr(name, B_MIME_STRING_TYPE, 0, type, strlen(type) + 1);
	return written < 0 ? static_cast<status_t>(written) : B_OK;
}

} // namespace

BNodeInfo::BNodeInfo(BNode* node)
{
	SetTo(node);
}

status_t BNodeInfo::SetTo(BNode* node)
{
	// The node is borrowed: it must outlive this object. On failure fNode stays null, and the
	// methods check fStatus before they use it.
	fNode = nullptr;
	if (node == nullptr)
		return fStatus = B_BAD_VALUE;
	if (node->InitCheck() != B_OK)
		return fStatus = node->InitCheck();
	fNode = node;
	return fStatus = B_OK;
}

status_t BNodeInfo::GetType(char* type) const
{
	if (type == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	// Any failure, be it a missing attribute, an invalid string or a read error, leads on to
	// identification.
	if (GetStoredType(type) == B_OK)
		return B_OK;
	std::string identified = IdentifyNode(fNode->FD(), fNode->NodePath());
	// The type must be shorter than B_MIME_TYPE_LENGTH so that its NUL still fits the caller's
	// buffer.
	if (identified.empty() || identified.size() >= B_MIME_TYPE_LENGTH)
		return B_ENTRY_NOT_FOUND;
	strcpy(type, identified.c_str());
	return B_OK;
}

status_t BNodeInfo::GetStoredType(char* type) const
{
	if (type == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	return ReadTypeAttr(fNode, B_FILE_TYPE_ATTR, type);
}

status_t BNodeInfo::SetType(const char* type)
{
	if (fStatus != B_OK)
		return fStatus;
	// The typed attribute comes first and validates the string, so a bad type or a failed write
	// leaves the freedesktop attribute untouched.
	status_t status = WriteTypeAttr(fNode, B_FILE_TYPE_ATTR, type);
	if (status != B_OK)
		return status;
	// Desktop tools read the freedesktop attribute: plain text, no terminating NUL.
	if (type == nullptr || type[0] == '\0')
		return fNode->RemovePlainAttr(B_XDG_MIME_TYPE_ATTR);
	return fNode->WritePlainAttr(B_XDG_MIME_TYPE_ATTR, type, strlen(type));
}

status_t BNodeInfo::GetIcon(BBitmap* icon, icon_size which) const
{
	if (icon == nullptr || !IsIconSize(which))
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	attr_info info;
	status_t status = fNode->GetAttrInfo(IconAttr(which), &info);
	if (status != B_OK)
		return status;
	// The enum value is the side length in pixels, one byte each: a large icon must have 32 * 32 =
	// 1024 bytes. Checking before the read also bounds the buffer allocated next.
	if (info.type != IconType(which) || info.size != which * which)
		return B_BAD_DATA;
	std::vector<uint8> data(info.size);
	ssize_t length = fNode->ReadAttr(IconAttr(which), IconType(which), 0, data.data(), data.size());
	if (length < 0)
		return static_cast<status_t>(length);
	return DataToIcon(data.data(), length, which, icon);
}

status_t BNodeInfo::SetIcon(const BBitmap* icon, icon_size which)
{
	if (!IsIconSize(which))
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	// Removing an icon that is not there succeeds.
	if (icon == nullptr) {
		status_t status = fNode->RemoveAttr(IconAttr(which));
		return status == B_ENTRY_NOT_FOUND ? B_OK : status;
	}
	std::vector<uint8> data;
	status_t status = IconToData(icon, which, &data);
	if (status != B_OK)
		return status;
	ssize_t written =
	    fNode->WriteAttr(IconAttr(which), IconType(which), 0, data.data(), data.size());
	return written < 0 ? static_cast<status_t>(written) : B_OK;
}

// The verb is ignored here and in SetPreferredApp: a node has one preferred program for all verbs.
status_t BNodeInfo::GetPreferredApp(char* signature, app_verb /*verb*/) const
{
	if (signature == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	return ReadTypeAttr(fNode, B_PREFERRED_APP_ATTR, signature);
}

status_t BNodeInfo::SetPreferredApp(const char* signature, app_verb /*verb*/)
{
	if (fStatus != B_OK)
		return fStatus;
	return WriteTypeAttr(fNode, B_PREFERRED_APP_ATTR, signature);
}

status_t BNodeInfo::GetAppSignature(char* signature) const
{
	if (signature == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	return ReadTypeAttr(fNode, B_APP_SIGNATURE_ATTR, signature);
}

status_t BNodeInfo::SetAppSignature(const char* signature)
{
	if (fStatus != B_OK)
		return fStatus;
	return WriteTypeAttr(fNode, B_APP_SIGNATURE_ATTR, signature);
}

namespace {

class NodeInFolder : public BNode {
public:
	// OpenNodeAt does not record its result, so it is stored through SetStatus. O_NOFOLLOW makes
	// the open fail if leaf is a link, and O_NOCTTY keeps a terminal from becoming the controlling
	// one.
	NodeInFolder(int folder, const char* leaf, const std::string& path)
	{
		SetStatus(OpenNodeAt(folder, leaf, path, O_RDONLY | O_NOFOLLOW | O_NOCTTY, true));
	}

	// The type of a regular file; "" for anything else.
	std::string IdentifiedType()
	{
		uint8 head[kSignatureLength];
		// Reading at offset 0 leaves the file position alone. An empty file gives 0 and a
		// path-only node an error; both take the lower branch, where a regular file still goes to
		// IdentifyNode.
		ssize_t got = pread(FD(), head, sizeof(head), 0);
		std::string type;
		if (got > 0) {
			// A FIFO or socket put in the file's place since it was listed cannot be read at
			// an offset; a stat is spent only on the files that cannot be read.
			type = IdentifyHead(FD(), NodePath(), head, (size_t)got);
		} else {
			struct stat st;
			if (fstat(FD(), &st) != 0 || !S_ISREG(st.st_mode))
				return std::string();
			type = IdentifyNode(FD(), NodePath());
		}
		// Keeps to the same length limit as BNodeInfo::GetType, so both ways give the same kind of
		// answer.
		return type.size() < B_MIME_TYPE_LENGTH ? type : std::string();
	}
};

} // namespace

std::string BPrivate::file_type(const char* path)
{
	BNode node(path);
	// info keeps a pointer to node, so node is declared first and destroyed last.
	BNodeInfo info(&node);
	char type[B_MIME_TYPE_LENGTH] = "";
	if (info.InitCheck() != B_OK || info.GetType(type) != B_OK)
		return std::string();
	return type;
}

std::string BPrivate::file_type_at(int folder, const char* leaf, const std::string& path)
{
	if (folder < 0)
		return file_type(path.c_str());
	NodeInFolder node(folder, leaf, path);
	if (node.InitCheck() != B_OK)
		return std::string();
	char type[B_MIME_TYPE_LENGTH];
	// The stored type needs no look at the contents, so it is asked for first.
	if (BNodeInfo(&node).GetStoredType(type) == B_OK)
		return type;
	return node.IdentifiedType();
}
