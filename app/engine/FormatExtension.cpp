/*
 * Turns MIME types into file name extensions and decides from two types whether an output's
 * extension has to change. A type is looked up in the built-in table first, and in the system's
 * MIME database only when the table lacks it. ChangedExtension compares extensions as well as
 * types, so aliases in the table count as one format.
 */
#include "FormatExtension.h"

#include <Message.h>
#include <MimeType.h>

#include <cstring>
#include <strings.h>

namespace {

struct FormatName {
	const char* mime;
	const char* extension;
};

// The names other programs give these formats; aliases of a type map to the same name.
const FormatName kFormats[] = {
    {"image/png", "png"},
    {"image/jpeg", "jpg"},
    {"image/jpg", "jpg"},
    {"image/pjpeg", "jpg"},
    {"image/tiff", "tif"},
    {"image/webp", "webp"},
    {"image/avif", "avif"},
    {"image/jp2", "jp2"},
    {"image/jpx", "jp2"},
    {"image/bmp", "bmp"},
    {"image/x-bmp", "bmp"},
    {"image/x-ms-bmp", "bmp"},
    {"image/x-targa", "tga"},
    {"image/x-tga", "tga"},
    {"image/tga", "tga"},
    {"image/x-portable-pixmap", "ppm"},
    {"image/x-portable-graymap", "pgm"},
    {"image/x-portable-bitmap", "pbm"},
    {"image/x-portable-anymap", "pnm"},
    {"image/gif", "gif"},
    {"image/heif", "heif"},
    {"image/heic", "heic"},
    {"image/jxl", "jxl"},
    {"image/x-icon", "ico"},
    {"image/x-be-bitmap", "bits"},
};

const char* TableExtension(const std::string& mime)
{
	for (const FormatName& format : kFormats) {
		if (strcasecmp(format.mime, mime.c_str()) == 0)
			return format.extension;
	}
	return nullptr;
}

} // namespace

std::string UsualExtension(const std::string& mime)
{
	if (const char* extension = TableExtension(mime))
		return extension;
	BMimeType type(mime.c_str());
	BMessage extensions;
	const char* first = nullptr;
	if (type.InitCheck() == B_OK && type.GetFileExtensions(&extensions) == B_OK &&
	    extensions.FindString("extensions", &first) == B_OK && first != nullptr) {
		// A leading dot is dropped, so ".abc" gives "abc". The text belongs to the extensions
		// message; the returned string copies it before that message is destroyed.
		return first[0] == '.' ? first + 1 : first;
	}
	return std::string();
}

std::string ChangedExtension(const std::string& inputMime, const std::string& outputMime)
{
	std::string output = UsualExtension(outputMime);
	if (output.empty() || strcasecmp(inputMime.c_str(), outputMime.c_str()) == 0)
		return std::string();
	// Two names of one format (image/jpg and image/jpeg) are the same format.
	if (!inputMime.empty() && UsualExtension(inputMime) == output)
		return std::string();
	// From image/png to image/jpeg this gives "jpg". An empty input type skips the alias test and
	// gets the output's extension too.
	return output;
}
