#include "MimeSniffer.h"

#include "MimeDatabase.h"
#include "MimeGlobs.h"
#include "SignatureSniffer.h"

#include <magic.h>

#include <cstring>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace BPrivate::Storage {

namespace {

// libmagic looks at the start of a file; pictures and videos show what they are in far less.
const size_t kSniffLength = 16 * 1024;

std::mutex sMagicLock;
magic_t sMagic = nullptr;
bool sMagicTried = false;

struct ExtensionType {
	const char* extension;
	const char* type;
};

const ExtensionType kExtensionTypes[] = {
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"jpe", "image/jpeg"},
    {"jfif", "image/jpeg"},
    {"gif", "image/gif"},
    {"bmp", "image/bmp"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"tga", "image/x-tga"},
    {"ppm", "image/x-portable-pixmap"},
    {"pgm", "image/x-portable-graymap"},
    {"pbm", "image/x-portable-bitmap"},
    {"pnm", "image/x-portable-anymap"},
    {"webp", "image/webp"},
    {"avif", "image/avif"},
    {"heic", "image/heic"},
    {"heif", "image/heif"},
    {"hif", "image/heif"},
    {"jxl", "image/jxl"},
    {"jp2", "image/jp2"},
    {"j2k", "image/x-jp2-codestream"},
    {"ico", "image/vnd.microsoft.icon"},
    {"svg", "image/svg+xml"},
    {"mp4", "video/mp4"},
    {"m4v", "video/x-m4v"},
    {"mov", "video/quicktime"},
    {"avi", "video/x-msvideo"},
    {"mkv", "video/x-matroska"},
    {"webm", "video/webm"},
    {"mpg", "video/mpeg"},
    {"mpeg", "video/mpeg"},
    {"ogv", "video/ogg"},
    {"flv", "video/x-flv"},
    {"wmv", "video/x-ms-wmv"},
    {"3gp", "video/3gpp"},
    {"txt", "text/plain"},
};

// Answers that say only "these are bytes" identify nothing.
bool IsUninformative(const char* type)
{
	return strcmp(type, "application/octet-stream") == 0 || strcmp(type, "inode/x-empty") == 0 ||
	       strcmp(type, "application/x-empty") == 0;
}

} // namespace

std::string TypeForContents(const void* data, size_t length, bool* generic)
{
	if (generic != nullptr)
		*generic = false;
	if (data == nullptr || length == 0)
		return std::string();
	std::lock_guard<std::mutex> lock(sMagicLock);
	if (!sMagicTried) {
		sMagicTried = true;
		sMagic = magic_open(MAGIC_MIME_TYPE | MAGIC_ERROR);
		if (sMagic != nullptr && magic_load(sMagic, nullptr) != 0) {
			magic_close(sMagic);
			sMagic = nullptr;
		}
	}
	if (sMagic == nullptr)
		return std::string();
	const char* type = magic_buffer(sMagic, data, length);
	if (type == nullptr || IsUninformative(type) || strchr(type, '/') == nullptr)
		return std::string();
	if (generic != nullptr)
		*generic = strcmp(type, "text/plain") == 0;
	return type;
}

std::string TypeForExtension(const char* name)
{
	if (name == nullptr)
		return std::string();
	const char* slash = strrchr(name, '/');
	const char* leaf = slash != nullptr ? slash + 1 : name;
	const char* dot = strrchr(leaf, '.');
	if (dot == nullptr || dot == leaf || dot[1] == '\0')
		return std::string();
	const char* extension = dot + 1;
	std::string installed = MimeDatabase::TypeForExtension(extension);
	if (!installed.empty())
		return installed;
	for (const ExtensionType& entry : kExtensionTypes) {
		if (strcasecmp(entry.extension, extension) == 0)
			return entry.type;
	}
	return std::string();
}

namespace {

bool IsPictureOrVideo(const std::string& type)
{
	return type.compare(0, 6, "image/") == 0 || type.compare(0, 6, "video/") == 0;
}

// The type a name's extension has in the kit's own database, else the desktop's patterns.
std::string TypeForName(const std::string& path)
{
	const char* slash = strrchr(path.c_str(), '/');
	const char* leaf = slash != nullptr ? slash + 1 : path.c_str();
	const char* dot = strrchr(leaf, '.');
	if (dot != nullptr && dot != leaf && dot[1] != '\0') {
		std::string installed = MimeDatabase::TypeForExtension(dot + 1);
		if (!installed.empty())
			return installed;
	}
	return TypeForGlobs(leaf);
}

// What libmagic makes of the first bytes, sharpened by the name where it sees only text.
std::string TypeForContentsAndName(int fd, const std::string& path)
{
	std::vector<uint8> buffer(kSniffLength);
	ssize_t got = pread(fd, buffer.data(), buffer.size(), 0);
	if (got <= 0)
		return TypeForExtension(path.c_str());
	bool generic = false;
	std::string type = TypeForContents(buffer.data(), got, &generic);
	if (!type.empty() && !generic)
		return type;
	// Plain text may be a text format of its own by name, never a picture.
	std::string byName = TypeForExtension(path.c_str());
	if (type.empty() || byName.compare(0, 5, "text/") == 0)
		return byName.empty() ? type : byName;
	return type;
}

} // namespace

std::string IdentifyNode(int fd, const std::string& path)
{
	// Only the first bytes are read: a signature, or a name the desktop knows for something else
	// than a picture or a video, settles it; libmagic is asked only when neither does. Reading
	// first spares a stat for every file: folders and links refuse to be read.
	uint8 head[kSignatureLength];
	ssize_t got = fd >= 0 ? pread(fd, head, sizeof(head), 0) : -1;
	if (got <= 0) {
		struct stat st;
		if (fd >= 0 && fstat(fd, &st) == 0) {
			if (S_ISDIR(st.st_mode))
				return "application/x-vnd.Be-directory";
			if (S_ISLNK(st.st_mode))
				return "application/x-vnd.Be-symlink";
		}
		return TypeForExtension(path.c_str());
	}
	return IdentifyHead(fd, path, head, (size_t)got);
}

std::string IdentifyHead(int fd, const std::string& path, const uint8* head, size_t length)
{
	std::string type = TypeForSignature(head, length);
	if (!type.empty())
		return type;
	std::string byName = TypeForName(path);
	if (!byName.empty() && !IsPictureOrVideo(byName))
		return byName;
	type = TypeForContentsAndName(fd, path);
	// Bytes libmagic cannot place (a camcorder's transport stream) are what their name says.
	return type.empty() ? byName : type;
}

} // namespace BPrivate::Storage
