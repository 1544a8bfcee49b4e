/*
 * Checks MIME type strings, compares them, and reads or edits their entries in the kit's database.
 * A BMimeType holds just a type string and a status; descriptions, icons and the rest are fetched
 * from the database on each call. Getters copy an entry through ReadEntry, while setters check
 * their arguments first and then go through UpdateEntry, which reads, changes and writes the entry
 * under MimeDatabase::Lock(). The GuessMimeType overloads leave identification to the sniffer
 * functions and fall back to "application/octet-stream".
 */
#include "MimeType.h"

#include "MimeDatabase.h"
#include "MimeSniffer.h"
#include "StoragePrivate.h"

#include <EntryRef.h>
#include <Message.h>
#include <Node.h>
#include <NodeInfo.h>

#include <cctype>
#include <cstring>
#include <strings.h>
#include <unistd.h>

using namespace BPrivate::Storage;

namespace {

// The characters of a MIME token: printable ASCII except space and the special characters.
bool IsTokenChar(char c)
{
	// Where char is signed, bytes above 127 are negative and fail the first test; where it is
	// unsigned, the second catches them. The first test also stops '\0', which strchr below would
	// find at the end of its list.
	if (c <= ' ' || c >= 127)
		return false;
	return strchr("()<>@,;:\\\"/[]?=", c) == nullptr;
}

// A token of the type; it starts with a letter or digit, as every registered type does, which
// also keeps names such as ".." out.
bool IsToken(const char* start, size_t length)
{
	if (length == 0 || !isalnum(static_cast<unsigned char>(start[0])))
		return false;
	for (size_t i = 0; i < length; i++) {
		if (!IsTokenChar(start[i]))
			return false;
	}
	return true;
}

// Field name and type code are chosen by the same size test, so an icon is looked up under the
// pair it was stored with. Callers let only the two known sizes through, as anything else would
// count as mini.
const char* IconField(icon_size which)
{
	return which == B_LARGE_ICON ? "icon:large" : "icon:mini";
}

type_code IconType(icon_size which)
{
	return which == B_LARGE_ICON ? B_LARGE_ICON_TYPE : B_MINI_ICON_TYPE;
}

// out must hold B_MIME_TYPE_LENGTH bytes. The setters refuse longer strings, but an entry is a
// text file that may hold one anyway, and that gives B_BAD_DATA instead of running past the
// buffer.
status_t CopyOut(const char* value, char* out)
{
	if (strlen(value) >= B_MIME_TYPE_LENGTH)
		return B_BAD_DATA;
	strcpy(out, value);
	return B_OK;
}

// Only these two fields cause the desktop package to be updated; a new icon or preferred app does
// not.
bool ChangesPackage(const char* field)
{
	return strcmp(field, "extensions") == 0 || strcmp(field, "short_desc") == 0;
}

} // namespace

BMimeType::BMimeType(const char* mimeType)
{
	SetTo(mimeType);
}

// The old type is dropped before the check, so a failed call leaves the object without a type.
// fStatus is B_OK only while fType holds a string that passed IsValid.
status_t BMimeType::SetTo(const char* mimeType)
{
	Unset();
	if (!IsValid(mimeType))
		return fStatus = B_BAD_VALUE;
	fType = mimeType;
	return fStatus = B_OK;
}

void BMimeType::Unset()
{
	fType.clear();
	fStatus = B_NO_INIT;
}

const char* BMimeType::Type() const
{
	return fStatus == B_OK ? fType.c_str() : nullptr;
}

bool BMimeType::IsValid() const
{
	return fStatus == B_OK && IsValid(fType.c_str());
}

bool BMimeType::IsValid(const char* mimeType)
{
	if (mimeType == nullptr)
		return false;
	size_t length = strlen(mimeType);
	if (length == 0 || length >= B_MIME_TYPE_LENGTH)
		return false;
	const char* slash = strchr(mimeType, '/');
	if (slash == nullptr)
		return IsToken(mimeType, length);
	// "image/" fails because its second token is empty, and "image/png/x" because '/' is not a
	// token character.
	return IsToken(mimeType, slash - mimeType) && IsToken(slash + 1, strlen(slash + 1));
}

bool BMimeType::IsSupertypeOnly() const
{
	return fStatus == B_OK && fType.find('/') == std::string::npos;
}

status_t BMimeType::GetSupertype(BMimeType* supertype) const
{
	if (supertype == nullptr)
		return B_BAD_VALUE;
	// supertype may be this object.
	status_t status = fStatus;
	size_t slash = fType.find('/');
	std::string super = status == B_OK && slash != std::string::npos ? fType.substr(0, slash) : "";
	supertype->Unset();
	if (status != B_OK)
		return status;
	// A type that is already a supertype has none of its own: supertype stays unset and the call
	// gives B_BAD_VALUE.
	if (super.empty())
		return B_BAD_VALUE;
	return supertype->SetTo(super.c_str());
}

bool BMimeType::Contains(const BMimeType* type) const
{
	return type != nullptr && Contains(type->Type());
}

bool BMimeType::Contains(const char* type) const
{
	if (fStatus != B_OK || !IsValid(type))
		return false;
	if (strcasecmp(fType.c_str(), type) == 0)
		return true;
	if (!IsSupertypeOnly())
		return false;
	size_t length = fType.size();
	// The character after the prefix must be the slash: "image" contains "image/png", where
	// type[5] is '/', but not "imagex/png".
	return strncasecmp(fType.c_str(), type, length) == 0 && type[length] == '/';
}

bool BMimeType::operator==(const BMimeType& type) const
{
	// Two objects without a valid type count as equal. Through the overload below, an unset object
	// therefore also equals a null or malformed string.
	if (fStatus != B_OK || type.fStatus != B_OK)
		return fStatus != B_OK && type.fStatus != B_OK;
	return strcasecmp(fType.c_str(), type.fType.c_str()) == 0;
}

bool BMimeType::operator==(const char* type) const
{
	BMimeType other(type);
	return *this == other;
}

bool BMimeType::IsInstalled() const
{
	return fStatus == B_OK && MimeDatabase::Exists(fType.c_str());
}

status_t BMimeType::Install()
{
	if (fStatus != B_OK)
		return fStatus;
	// The test and the write share one lock, so of two threads installing the same type one gets
	// B_FILE_EXISTS and the existing entry is not overwritten.
	std::lock_guard<std::mutex> lock(MimeDatabase::Lock());
	if (MimeDatabase::Exists(fType.c_str()))
		return B_FILE_EXISTS;
	BMessage entry;
	entry.AddString("type", fType.c_str());
	return MimeDatabase::Write(fType.c_str(), entry);
}

status_t BMimeType::Delete()
{
	if (fStatus != B_OK)
		return fStatus;
	std::lock_guard<std::mutex> lock(MimeDatabase::Lock());
	status_t status = MimeDatabase::Remove(fType.c_str());
	// The package is removed even when removing the entry failed; the caller gets the entry's
	// status.
	MimeDatabase::RemovePackage(fType.c_str());
	return status;
}

namespace {

// Reads the entry of type (a fresh one when not installed), lets change edit it, writes it back.
template <typename Change>
status_t UpdateEntry(const char* type, const char* field, Change change)
{
	// The lock is held while change runs, and std::mutex is not recursive, so change must not call
	// anything that takes it again.
	std::lock_guard<std::mutex> lock(MimeDatabase::Lock());
	BMessage entry;
	status_t status = MimeDatabase::Read(type, &entry);
	// A damaged entry is replaced by a fresh one, which loses its other values; other read errors
	// leave the file alone.
	if (status == B_ENTRY_NOT_FOUND || status == B_BAD_DATA) {
		// Setting something on a type that is not installed installs it.
		entry.MakeEmpty();
		entry.AddString("type", type);
	} else if (status != B_OK) {
		return status;
	}
	// Removing the field first makes the new value replace the old one rather than join it. A
	// change that adds nothing thereby deletes the field.
	entry.RemoveName(field);
	status = change(&entry);
	if (status == B_OK)
		status = MimeDatabase::Write(type, entry);
	if (status == B_OK && ChangesPackage(field))
		MimeDatabase::UpdatePackage(type, entry);
	return status;
}

status_t ReadEntry(const std::string& type, status_t initStatus, BMessage* entry)
{
	if (initStatus != B_OK)
		return initStatus;
	std::lock_guard<std::mutex> lock(MimeDatabase::Lock());
	return MimeDatabase::Read(type.c_str(), entry);
}

status_t SetStringField(const std::string& type, status_t initStatus, const char* field,
                        const char* value)
{
	if (initStatus != B_OK)
		return initStatus;
	if (value != nullptr && strlen(value) >= B_MIME_TYPE_LENGTH)
		return B_BAD_VALUE;
	return UpdateEntry(type.c_str(), field, [&](BMessage* entry) -> status_t {
		// Null and "" both remove the field, after which the getter reports B_ENTRY_NOT_FOUND.
		if (value == nullptr || value[0] == '\0')
			return B_OK;
		return entry->AddString(field, value);
	});
}

status_t GetStringField(const std::string& type, status_t initStatus, const char* field, char* out)
{
	if (out == nullptr)
		return B_BAD_VALUE;
	BMessage entry;
	status_t status = ReadEntry(type, initStatus, &entry);
	if (status != B_OK)
		return status;
	const char* value;
	if (entry.FindString(field, &value) != B_OK)
		return B_ENTRY_NOT_FOUND;
	return CopyOut(value, out);
}

} // namespace

status_t BMimeType::GetFileExtensions(BMessage* extensions) const
{
	if (extensions == nullptr)
		return B_BAD_VALUE;
	BMessage entry;
	status_t status = ReadEntry(fType, fStatus, &entry);
	if (status != B_OK)
		return status;
	extensions->RemoveName("extensions");
	const char* extension;
	for (int32 i = 0; entry.FindString("extensions", i, &extension) == B_OK; i++)
		extensions->AddString("extensions", extension);
	return B_OK;
}

status_t BMimeType::SetFileExtensions(const BMessage* extensions)
{
	if (fStatus != B_OK)
		return fStatus;
	// The whole list is checked before the entry is touched, so one bad extension changes nothing.
	// One leading dot is dropped: ".tar.gz" is kept as "tar.gz". A null message gives an empty
	// list, which clears the field.
	std::vector<std::string> list;
	const char* extension;
	for (int32 i = 0;
	     extensions != nullptr && extensions->FindString("extensions", i, &extension) == B_OK;
	     i++) {
		// Kept without the dot; names that cannot be an extension are refused.
		if (extension[0] == '.')
			extension++;
		if (extension[0] == '\0' || strchr(extension, '/') != nullptr ||
		    strlen(extension) >= B_FILE_NAME_LENGTH)
			return B_BAD_VALUE;
		list.push_back(extension);
	}
	return UpdateEntry(fType.c_str(), "extensions", [&](BMessage* entry) -> status_t {
		for (const std::string& item : list) {
			status_t status = entry->AddString("extensions", item.c_str());
			if (status != B_OK)
				return status;
		}
		return B_OK;
	});
}

status_t BMimeType::GetShortDescription(char* description) const
{
	return GetStringField(fType, fStatus, "short_desc", description);
}

status_t BMimeType::SetShortDescription(const char* description)
{
	return SetStringField(fType, fStatus, "short_desc", description);
}

status_t BMimeType::GetLongDescription(char* description) const
{
	return GetStringField(fType, fStatus, "long_desc", description);
}

status_t BMimeType::SetLongDescription(const char* description)
{
	return SetStringField(fType, fStatus, "long_desc", description);
}

status_t BMimeType::GetIcon(BBitmap* icon, icon_size which) const
{
	if (icon == nullptr || (which != B_LARGE_ICON && which != B_MINI_ICON))
		return B_BAD_VALUE;
	BMessage entry;
	status_t status = ReadEntry(fType, fStatus, &entry);
	if (status != B_OK)
		return status;
	const void* data;
	ssize_t length;
	if (entry.FindData(IconField(which), IconType(which), &data, &length) != B_OK)
		return B_ENTRY_NOT_FOUND;
	return DataToIcon(data, static_cast<size_t>(length), which, icon);
}

status_t BMimeType::SetIcon(const BBitmap* icon, icon_size which)
{
	if (which != B_LARGE_ICON && which != B_MINI_ICON)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	// The bitmap is converted before the lock is taken, so a failed conversion leaves the stored
	// icon as it was.
	std::vector<uint8> data;
	if (icon != nullptr) {
		status_t status = IconToData(icon, which, &data);
		if (status != B_OK)
			return status;
	}
	return UpdateEntry(fType.c_str(), IconField(which), [&](BMessage* entry) -> status_t {
		if (icon == nullptr)
			return B_OK;
		return entry->AddData(IconField(which), IconType(which), data.data(), data.size());
	});
}

status_t BMimeType::GetPreferredApp(char* signature, app_verb /*verb*/) const
{
	return GetStringField(fType, fStatus, "preferred_app", signature);
}

// The verb is ignored, so all verbs share one stored app. A signature must itself be a valid MIME
// type; null or "" removes it.
status_t BMimeType::SetPreferredApp(const char* signature, app_verb /*verb*/)
{
	if (signature != nullptr && signature[0] != '\0' && !IsValid(signature))
		return B_BAD_VALUE;
	return SetStringField(fType, fStatus, "preferred_app", signature);
}

status_t BMimeType::GetInstalledTypes(BMessage* types)
{
	if (types == nullptr)
		return B_BAD_VALUE;
	std::vector<std::string> list;
	{
		std::lock_guard<std::mutex> lock(MimeDatabase::Lock());
		status_t status = MimeDatabase::ListTypes(&list);
		if (status != B_OK)
			return status;
	}
	// The caller's field is replaced only once listing has succeeded.
	types->RemoveName("types");
	for (const std::string& type : list)
		types->AddString("types", type.c_str());
	return B_OK;
}

status_t BMimeType::GuessMimeType(const char* filename, BMimeType* type)
{
	if (filename == nullptr || type == nullptr)
		return B_BAD_VALUE;
	// Only the name is used and the file need not exist. A name such as "README", with no dot,
	// gets the fallback type.
	std::string guess = TypeForExtension(filename);
	if (guess.empty())
		return type->SetTo("application/octet-stream") == B_OK ? B_OK : B_ERROR;
	return type->SetTo(guess.c_str());
}

status_t BMimeType::GuessMimeType(const entry_ref* file, BMimeType* type)
{
	if (file == nullptr || type == nullptr)
		return B_BAD_VALUE;
	BNode node(file);
	if (node.InitCheck() != B_OK)
		return node.InitCheck();
	// The duplicate descriptor belongs to this method and is closed below. If Dup fails,
	// IdentifyNode still goes by the path's extension.
	int fd = node.Dup();
	std::string path;
	PathForRef(file, &path);
	std::string guess = IdentifyNode(fd, path);
	if (fd >= 0)
		close(fd);
	if (guess.empty())
		guess = "application/octet-stream";
	return type->SetTo(guess.c_str());
}

status_t BMimeType::GuessMimeType(const void* buffer, int32 length, BMimeType* type)
{
	// A negative length must be refused here, since the cast to size_t would turn it into a huge
	// one. Zero is allowed and ends in the fallback type.
	if (buffer == nullptr || length < 0 || type == nullptr)
		return B_BAD_VALUE;
	std::string guess = TypeForContents(buffer, static_cast<size_t>(length));
	if (guess.empty())
		guess = "application/octet-stream";
	return type->SetTo(guess.c_str());
}
