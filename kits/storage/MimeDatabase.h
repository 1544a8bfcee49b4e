// The kit's own MIME database: one file per installed type in Quernix/mime of the user's data
// folder. A file holds a flattened message with the fields "type", "extensions" (strings without
// the dot), "short_desc", "long_desc", "preferred_app" and the icons "icon:large" and
// "icon:mini" (packed 8-bit rows). A file's name is the type in lower case with "/" written as
// "=" ("image=png"); only types that pass BMimeType::IsValid get one, so a name never leaves the
// folder.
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

	// The installed type that lists extension (any case); empty when none does.
	static std::string TypeForExtension(const char* extension);

	// Writes or removes the shared-mime-info package of type and refreshes the desktop's cache
	// when the package changed.
	static void UpdatePackage(const char* type, const BMessage& entry);
	static void RemovePackage(const char* type);
};

} // namespace BPrivate::Storage
