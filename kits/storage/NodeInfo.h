// The file-type view of a node: its MIME type, icons and preferred program.
//
// GetType gives the stored type when the node has one, otherwise the type identified from the
// contents (libmagic), otherwise from the name's extension (the MIME database, then a built-in
// table of common picture and video types); B_ENTRY_NOT_FOUND when nothing identifies it. Plain
// text is refined by a text type's extension only ("list.qxil"), never taken for a picture by its
// name. A folder is "application/x-vnd.Be-directory". GetStoredType gives only a stored type.
// SetType stores the type and also writes the freedesktop "user.mime_type" attribute.
//
// Icons are 8-bit B_CMAP8 bitmaps: 32 x 32 (B_LARGE_ICON) and 16 x 16 (B_MINI_ICON), kept as
// B_LARGE_ICON_TYPE and B_MINI_ICON_TYPE attributes of tightly packed rows.
#pragma once

#include <Mime.h>
#include <Node.h>

#include <string>

class BBitmap;

class BNodeInfo {
public:
	BNodeInfo() = default;
	explicit BNodeInfo(BNode* node);
	virtual ~BNodeInfo() = default;
	BNodeInfo(const BNodeInfo&) = delete;
	BNodeInfo& operator=(const BNodeInfo&) = delete;

	status_t SetTo(BNode* node);
	status_t InitCheck() const { return fStatus; }

	// type holds at least B_MIME_TYPE_LENGTH bytes.
	virtual status_t GetType(char* type) const;
	status_t GetStoredType(char* type) const;
	// Null or "" removes the stored type.
	virtual status_t SetType(const char* type);

	// icon must be a B_CMAP8 bitmap of the size asked for; B_BAD_VALUE otherwise.
	virtual status_t GetIcon(BBitmap* icon, icon_size which = B_LARGE_ICON) const;
	// Null removes the icon.
	virtual status_t SetIcon(const BBitmap* icon, icon_size which = B_LARGE_ICON);

	// signature holds at least B_MIME_TYPE_LENGTH bytes.
	status_t GetPreferredApp(char* signature, app_verb verb = B_OPEN) const;
	status_t SetPreferredApp(const char* signature, app_verb verb = B_OPEN);
	status_t GetAppSignature(char* signature) const;
	status_t SetAppSignature(const char* signature);

private:
	BNode* fNode = nullptr;
	status_t fStatus = B_NO_INIT;
};

namespace BPrivate {

// The type GetType gives the file at path (links followed); "" when the file cannot be opened or
// nothing identifies it.
std::string file_type(const char* path);
// The same for the regular file leaf of the open folder, opened there without following a
// link and without waiting; path names it. "" also when leaf is no regular file (any more).
// A folder of -1 asks file_type for path.
std::string file_type_at(int folder, const char* leaf, const std::string& path);

} // namespace BPrivate
