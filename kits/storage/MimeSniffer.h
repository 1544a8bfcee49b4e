// Identifying a file's type without a stored one: from its first bytes (signatures, else libmagic),
// then from its name (the MIME database, the desktop's patterns, a table of common types).
#pragma once

#include <SupportDefs.h>

#include <string>

namespace BPrivate::Storage {

// The type libmagic finds in data; empty when it knows nothing better than "some bytes".
// generic is set for the broad answers (plain text) that an extension may sharpen.
std::string TypeForContents(const void* data, size_t length, bool* generic = nullptr);
// The type of a name's extension ("photo.JPG" gives "image/jpeg"); empty when unknown.
std::string TypeForExtension(const char* name);
// Contents first, then the extension of path; fd is read with pread, its position kept.
// Folders and links have the kit's own node types. Empty when nothing identifies the file.
std::string IdentifyNode(int fd, const std::string& path);
// The same once the first bytes of fd have been read into head (length > 0).
std::string IdentifyHead(int fd, const std::string& path, const uint8* head, size_t length);

} // namespace BPrivate::Storage
