// A MIME type ("image/png", or a supertype alone: "image") and its entry in the MIME database.
//
// The database is the kit's own: one file per installed type in the folder Quernix/mime of the
// user's data folder ($XDG_DATA_HOME, default ~/.local/share). Installing a type also writes a
// shared-mime-info package (mime/packages/Quernix-<type>.xml of the data folder, with glob
// patterns from the type's extensions) and runs update-mime-database, so desktop tools know it.
#pragma once

#include <Mime.h>

#include <string>

class BBitmap;
class BMessage;
struct entry_ref;

class BMimeType {
public:
	BMimeType() = default;
	explicit BMimeType(const char* mimeType);
	virtual ~BMimeType() = default;

	status_t SetTo(const char* mimeType); // B_BAD_VALUE for an invalid type
	void Unset();
	status_t InitCheck() const { return fStatus; }

	const char* Type() const; // null when uninitialised
	bool IsValid() const;
	bool IsSupertypeOnly() const;
	status_t GetSupertype(BMimeType* supertype) const;
	// True when type equals this one or this is its supertype. Comparison ignores case.
	bool Contains(const BMimeType* type) const;
	bool Contains(const char* type) const;
	bool operator==(const BMimeType& type) const;
	bool operator==(const char* type) const;
	bool operator!=(const BMimeType& type) const { return !(*this == type); }

	// The database.
	bool IsInstalled() const;
	status_t Install();
	status_t Delete();

	// The field "extensions": strings without the leading dot. SetFileExtensions(null) removes.
	status_t GetFileExtensions(BMessage* extensions) const;
	status_t SetFileExtensions(const BMessage* extensions);
	// description holds at least B_MIME_TYPE_LENGTH bytes.
	status_t GetShortDescription(char* description) const;
	status_t SetShortDescription(const char* description);
	status_t GetLongDescription(char* description) const;
	status_t SetLongDescription(const char* description);
	status_t GetIcon(BBitmap* icon, icon_size which = B_LARGE_ICON) const;
	status_t SetIcon(const BBitmap* icon, icon_size which = B_LARGE_ICON);
	status_t GetPreferredApp(char* signature, app_verb verb = B_OPEN) const;
	status_t SetPreferredApp(const char* signature, app_verb verb = B_OPEN);

	static bool IsValid(const char* mimeType);
	// The field "types": every installed type.
	static status_t GetInstalledTypes(BMessage* types);
	// From a file's name (its extension), a file's contents, or a buffer of data.
	static status_t GuessMimeType(const char* filename, BMimeType* type);
	static status_t GuessMimeType(const entry_ref* file, BMimeType* type);
	static status_t GuessMimeType(const void* buffer, int32 length, BMimeType* type);

private:
	std::string fType;
	status_t fStatus = B_NO_INIT;
};
