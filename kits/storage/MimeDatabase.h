// The kit's own MIME database: one text file per installed type in Quernix/mime of the user's
// data folder, one "key=value" line per value (backslash and newline escaped as \\ and \n):
//
//   type=text/x-vnd.Quernix-imagelist      always the first line
//   extension=qxil                         one line per extension, without the dot
//   short_desc=...  long_desc=...  preferred_app=...
//   icon:large=<hex>  icon:mini=<hex>      the icons' packed 8-bit rows
//
// Unknown keys are passed over; a file that does not start with its type's line is damaged. In
// memory an entry is a message with the fields "type", "extensions", "short_desc", "long_desc",
// "preferred_app", "icon:large" and "icon:mini". A file's name is the type in lower case with "/"
// written as "=" ("image=png"); only types that pass BMimeType::IsValid get one, so a name never
// leaves the folder. Files are written beside their place under a name starting with a dot and
// then renamed over it, so a reader sees a whole entry.
//
// Types with extensions or descriptions are also written as shared-mime-info packages
// (mime/packages/Quernix-<name>.xml of the data folder), after which update-mime-database runs
// in the background when it is installed.
#pragma once

#include <SupportDefs.h>

#include <mutex>
#include <string>
#include <vector>

class BMessage;

namespace BPrivate::Storage {

class MimeDatabase {
public:
	// Held around every read-modify-write of an entry.
	static std::mutex& Lock();

	static std::string Folder();
	// The entry's file name; empty for a type that must not have one.
	static std::string EntryName(const char* type);

	static bool Exists(const char* type);
	// B_ENTRY_NOT_FOUND for a type that is not installed, B_BAD_DATA for a damaged entry.
	static status_t Read(const char* type, BMessage* entry);
	static status_t Write(const char* type, const BMessage& entry);
	static status_t Remove(const char* type);
	static status_t ListTypes(std::vector<std::string>* types);

	// An entry's text form and back; ParseEntry gives B_BAD_DATA for damaged text.
	static std::string FormatEntry(const BMessage& entry);
	static status_t ParseEntry(const char* text, size_t length, BMessage* entry);

	// The installed type that lists extension (any case); empty when none does.
	static std::string TypeForExtension(const char* extension);

	// Writes or removes the shared-mime-info package of type and refreshes the desktop's cache
	// when the package changed.
	static void UpdatePackage(const char* type, const BMessage& entry);
	static void RemovePackage(const char* type);
};

} // namespace BPrivate::Storage
