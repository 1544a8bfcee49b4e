// Parsing of resource definitions (the format is described in main.cpp) and bitmap archives.
#include "ResourceDefinition.h"

#include <GraphicsDefs.h>
#include <Message.h>
#include <Rect.h>
#include <SystemPalette.h>

#include <png.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace {

// The largest file a resource may take in: resources live in memory whole.
const size_t kMaxFileSize = 64 * 1024 * 1024;

// A cursor over one definition line. Each read skips leading blanks, takes one token and leaves
// the position behind it, so fields must be read in the order they are written. A failed read may
// already have moved the position, so callers give up on the line instead of trying another kind
// of token.
class LineReader {
public:
	explicit LineReader(const std::string& line) : fLine(line) {}

	void SkipBlanks()
	{
		while (fPos < fLine.size() && isspace(static_cast<unsigned char>(fLine[fPos])))
			fPos++;
	}
	bool AtEnd()
	{
		// Skipping first makes trailing blanks count as the end, including the '\r' that a CRLF
		// file leaves on each line.
		SkipBlanks();
		return fPos >= fLine.size();
	}

	// Takes everything up to the next blank, quotes included. False means that nothing was left on
	// the line.
	bool Word(std::string* word)
	{
		SkipBlanks();
		size_t start = fPos;
		while (fPos < fLine.size() && !isspace(static_cast<unsigned char>(fLine[fPos])))
			fPos++;
		*word = fLine.substr(start, fPos - start);
		return !word->empty();
	}

	bool Number(int64* value, int64 low, int64 high)
	{
		std::string word;
		if (!Word(&word))
			return false;
		// strtoll sets errno on overflow but never clears it, so an older error would otherwise
		// reject a good number.
		errno = 0;
		char* end = nullptr;
		// Base 0 lets the prefix choose: 0x10 is 16, and a leading zero means octal, so 010 is 8.
		long long parsed = strtoll(word.c_str(), &end, 0);
		// The whole word must be used up: 12ab stops at 'a' and fails, as does 51"Name" written
		// without a blank between.
		if (errno != 0 || end == word.c_str() || *end != '\0' || parsed < low || parsed > high)
			return false;
		*value = parsed;
		return true;
	}

	bool TypeCode(type_code* type)
	{
		SkipBlanks();
		if (fPos < fLine.size() && fLine[fPos] == '\'') {
			// A quoted code takes exactly six characters: the quote, four bytes and the closing
			// quote. The length test comes first so that the index of the closing quote stays
			// inside the line.
			if (fLine.size() < fPos + 6 || fLine[fPos + 5] != '\'')
				return false;
			uint32 code = 0;
			// The first character ends up in the highest byte: 'BBMP' becomes 0x42424D50.
			for (int i = 1; i <= 4; i++)
				code = (code << 8) | static_cast<uint8>(fLine[fPos + i]);
			fPos += 6;
			*type = code;
			return true;
		}
		int64 value;
		if (!Number(&value, 0, UINT32_MAX))
			return false;
		*type = static_cast<type_code>(value);
		return true;
	}

	// Reads a quoted string and resolves its escapes. The text is built up as it goes, so after a
	// failure it may hold the part before the bad escape or missing quote.
	bool String(std::string* text)
	{
		SkipBlanks();
		if (fPos >= fLine.size() || fLine[fPos] != '"')
			return false;
		fPos++;
		text->clear();
		while (fPos < fLine.size()) {
			char c = fLine[fPos++];
			if (c == '"')
				return true;
			if (c != '\\') {
				*text += c;
				continue;
			}
			if (fPos >= fLine.size())
				return false;
			char escape = fLine[fPos++];
			switch (escape) {
			case 'n':
				*text += '\n';
				break;
			case 't':
				*text += '\t';
				break;
			case '"':
			case '\\':
				*text += escape;
				break;
			// Exactly two hex digits belong to the escape, so \x414 is the byte 0x41 followed by
			// the character '4'. The digits are checked beforehand because strtol would quietly
			// accept fewer.
			case 'x': {
				if (fPos + 2 > fLine.size() || !isxdigit(static_cast<uint8>(fLine[fPos])) ||
				    !isxdigit(static_cast<uint8>(fLine[fPos + 1])))
					return false;
				*text += static_cast<char>(strtol(fLine.substr(fPos, 2).c_str(), nullptr, 16));
				fPos += 2;
				break;
			}
			default:
				return false;
			}
		}
		return false; // no closing quote
	}

private:
	const std::string& fLine;
	size_t fPos = 0;
};

// Absolute paths stay as they are; an empty path also comes back unchanged instead of turning into
// the folder itself.
std::string ResolvePath(const std::string& baseFolder, const std::string& path)
{
	if (path.empty() || path[0] == '/' || baseFolder.empty())
		return path;
	return baseFolder + "/" + path;
}

status_t ReadFileBytes(const std::string& path, std::vector<uint8>* data, std::string* error)
{
	std::ifstream file(path, std::ios::binary);
	if (!file) {
		*error = "cannot open " + path;
		return B_ENTRY_NOT_FOUND;
	}
	file.seekg(0, std::ios::end);
	std::streamoff size = file.tellg();
	// tellg gives -1 on failure, so the sign is tested before the cast to unsigned, and the limit
	// before any memory is taken.
	if (size < 0 || static_cast<uint64>(size) > kMaxFileSize) {
		*error = "cannot take in " + path;
		return B_BAD_VALUE;
	}
	file.seekg(0);
	data->resize(static_cast<size_t>(size));
	// An empty file is valid and gives empty data; there is nothing to read then.
	if (size > 0 && !file.read(reinterpret_cast<char*>(data->data()), size)) {
		*error = "cannot read " + path;
		return B_IO_ERROR;
	}
	return B_OK;
}

// The match is exact, including case. The space is written only when a name matches.
bool ColorSpaceByName(const std::string& name, uint32* space)
{
	static const struct {
		const char* name;
		uint32 space;
	} kSpaces[] = {
	    {"B_RGB32", B_RGB32},
	    {"B_RGBA32", B_RGBA32},
	    {"B_CMAP8", B_CMAP8},
	    {"B_GRAY8", B_GRAY8},
	};
	for (const auto& entry : kSpaces) {
		if (name == entry.name) {
			*space = entry.space;
			return true;
		}
	}
	return false;
}

// A version record: major, middle and minor number, variety (0 development ... 5 final),
// internal number, then the short and the long text, in 5 little-endian words and 64 and 256
// bytes of text.
status_t ParseVersion(LineReader& reader, std::vector<uint8>* data, std::string* error)
{
	int64 numbers[5];
	// One range serves all five numbers, and since none can be negative the later cast to uint32
	// keeps their values. The variety gets its tighter limit afterwards, with its own message.
	for (int64& number : numbers) {
		if (!reader.Number(&number, 0, INT32_MAX)) {
			*error = "version needs five numbers and two strings";
			return B_BAD_VALUE;
		}
	}
	if (numbers[3] > 5) {
		*error = "version variety goes from 0 to 5";
		return B_BAD_VALUE;
	}
	std::string shortText;
	std::string longText;
	// Strictly less than 64 and 256, so at least one zero byte always remains behind each text.
	if (!reader.String(&shortText) || !reader.String(&longText) || shortText.size() >= 64 ||
	    longText.size() >= 256) {
		*error = "version texts: a short one under 64 bytes and a long one under 256";
		return B_BAD_VALUE;
	}
	// The record is 340 bytes: numbers at 0 to 19, the short text from 20, the long one from 84.
	// Zeroing it all first supplies the padding, as the copies below write only the text bytes.
	data->assign(5 * 4 + 64 + 256, 0);
	// Shifting fixes the byte order whatever the host's is: 258 is stored as 02 01 00 00.
	for (int i = 0; i < 5; i++)
		for (int b = 0; b < 4; b++)
			(*data)[i * 4 + b] = static_cast<uint8>(static_cast<uint32>(numbers[i]) >> (8 * b));
	memcpy(data->data() + 20, shortText.data(), shortText.size());
	memcpy(data->data() + 84, longText.data(), longText.size());
	return B_OK;
}

// The first word picks the kind, and each branch reads just its own arguments. Text left over is
// not judged here; ParseResourceDefinition checks for it afterwards.
status_t ParseData(LineReader& reader, const std::string& baseFolder, std::vector<uint8>* data,
                   std::string* error)
{
	std::string kind;
	if (!reader.Word(&kind)) {
		*error = "data missing";
		return B_BAD_VALUE;
	}
	if (kind == "string") {
		std::string text;
		if (!reader.String(&text)) {
			*error = "string expected";
			return B_BAD_VALUE;
		}
		// Copying by range keeps zero bytes written as \x00; the terminator is added on top, so ""
		// gives one byte.
		data->assign(text.begin(), text.end());
		data->push_back(0);
		return B_OK;
	}
	if (kind == "file") {
		std::string path;
		if (!reader.String(&path)) {
			*error = "file path expected";
			return B_BAD_VALUE;
		}
		return ReadFileBytes(ResolvePath(baseFolder, path), data, error);
	}
	if (kind == "hex") {
		std::string text;
		if (!reader.String(&text)) {
			*error = "hex string expected";
			return B_BAD_VALUE;
		}
		// Blanks are dropped before pairing, so they may stand anywhere, even within a pair: "0a 1
		// B" gives the bytes 0a and 1b. An empty string gives empty data.
		std::string digits;
		for (char c : text) {
			if (isspace(static_cast<unsigned char>(c)))
				continue;
			if (!isxdigit(static_cast<unsigned char>(c))) {
				*error = "not a hex digit";
				return B_BAD_VALUE;
			}
			digits += c;
		}
		if (digits.size() % 2 != 0) {
			*error = "odd number of hex digits";
			return B_BAD_VALUE;
		}
		data->clear();
		for (size_t i = 0; i < digits.size(); i += 2)
			data->push_back(static_cast<uint8>(strtol(digits.substr(i, 2).c_str(), nullptr, 16)));
		return B_OK;
	}
	if (kind == "int32") {
		int64 value;
		if (!reader.Number(&value, INT32_MIN, INT32_MAX)) {
			*error = "32-bit number expected";
			return B_BAD_VALUE;
		}
		// Going through uint32 gives the two's complement bits, so -2 is stored as FE FF FF FF.
		uint32 bits = static_cast<uint32>(static_cast<int32>(value));
		data->clear();
		for (int i = 0; i < 4; i++)
			data->push_back(static_cast<uint8>(bits >> (8 * i)));
		return B_OK;
	}
	if (kind == "bitmap") {
		std::string path;
		std::string spaceName;
		uint32 space;
		if (!reader.String(&path) || !reader.Word(&spaceName)) {
			*error = "bitmap needs a path and a colour space";
			return B_BAD_VALUE;
		}
		if (!ColorSpaceByName(spaceName, &space)) {
			*error = "unknown colour space " + spaceName;
			return B_BAD_VALUE;
		}
		return MakeBitmapArchive(ResolvePath(baseFolder, path), space, data, error);
	}
	if (kind == "icon") {
		std::string path;
		int64 size;
		// The range alone would let 17 to 31 through, hence the two exact comparisons.
		if (!reader.String(&path) || !reader.Number(&size, 16, 32) || (size != 16 && size != 32)) {
			*error = "icon needs a path and a size of 16 or 32";
			return B_BAD_VALUE;
		}
		PicturePixels picture;
		status_t status =
		    ReadPicturePixels(ResolvePath(baseFolder, path), B_CMAP8, &picture, error);
		if (status != B_OK)
			return status;
		// Nothing is scaled: the PNG must already have the size that the line states.
		if (picture.width != size || picture.height != size) {
			*error = "icon " + path + " is not " + std::to_string(size) + " pixels square";
			return B_BAD_VALUE;
		}
		// Sizes of 16 and 32 need no row padding: the rows follow one another.
		*data = picture.bits;
		return B_OK;
	}
	if (kind == "version")
		return ParseVersion(reader, data, error);
	if (kind == "types") {
		BMessage types;
		std::string type;
		while (reader.String(&type))
			types.AddString("types", type.c_str());
		if (types.IsEmpty()) {
			*error = "types needs at least one type";
			return B_BAD_VALUE;
		}
		ssize_t size = types.FlattenedSize();
		data->resize(size > 0 ? size : 0);
		return size > 0 ? types.Flatten(reinterpret_cast<char*>(data->data()), size) : B_ERROR;
	}
	*error = "unknown data kind " + kind;
	return B_BAD_VALUE;
}

} // namespace

// Stops at the first bad line; items then still holds the resources of the lines before it.
status_t ParseResourceDefinition(const std::string& text, const std::string& baseFolder,
                                 std::vector<ResourceItem>* items, std::string* error)
{
	items->clear();
	std::istringstream input(text);
	std::string line;
	int lineNumber = 0;
	while (std::getline(input, line)) {
		lineNumber++;
		LineReader reader(line);
		if (reader.AtEnd())
			continue;
		// AtEnd has just found a non-blank character, so this search cannot come back
		// empty-handed.
		size_t first = line.find_first_not_of(" \t\r");
		if (line[first] == '#')
			continue;

		ResourceItem item;
		int64 id = 0;
		std::string reason;
		// Stands for the first three checks, which set only a reason; ParseData replaces it with
		// its own status.
		status_t status = B_BAD_VALUE;
		// The chain follows the order of the fields, since each test moves the reader on.
		// ParseData writes its own reason, so its branch is empty.
		if (!reader.TypeCode(&item.type))
			reason = "type code expected";
		else if (!reader.Number(&id, INT32_MIN, INT32_MAX))
			reason = "id expected";
		else if (!reader.String(&item.name))
			reason = "name expected (\"\" for none)";
		else if ((status = ParseData(reader, baseFolder, &item.data, &reason)) != B_OK)
			;
		else if (!reader.AtEnd()) {
			reason = "unexpected text after the data";
			status = B_BAD_VALUE;
		}
		if (!reason.empty()) {
			*error = "line " + std::to_string(lineNumber) + ": " + reason;
			return status == B_OK ? B_BAD_VALUE : status;
		}
		item.id = static_cast<int32>(id);
		// Only the pair must be unique: 'BBMP' 51 and 'MIMS' 51 can stand side by side.
		for (const ResourceItem& other : *items) {
			if (other.type == item.type && other.id == item.id) {
				*error = "line " + std::to_string(lineNumber) + ": type and id used twice";
				return B_BAD_VALUE;
			}
		}
		items->push_back(std::move(item));
	}
	return B_OK;
}

status_t ReadPicturePixels(const std::string& path, uint32 space, PicturePixels* picture,
                           std::string* error)
{
	png_image image;
	// libpng's simplified API expects a zeroed structure with the version set before the first
	// call.
	memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&image, path.c_str())) {
		*error = "cannot read PNG " + path + ": " + image.message;
		return B_BAD_DATA;
	}
	// Memory order blue, green, red, alpha: the byte order of B_RGB32 and B_RGBA32.
	image.format = PNG_FORMAT_BGRA;
	uint32 width = image.width;
	uint32 height = image.height;
	// Also keeps the row size within int32: 65536 pixels of four bytes are 262144.
	if (width == 0 || height == 0 || width > 65536 || height > 65536) {
		// The decoder's state must be released here because png_image_finish_read is not reached.
		png_image_free(&image);
		*error = "picture too large: " + path;
		return B_BAD_DATA;
	}
	std::vector<uint8> pixels(PNG_IMAGE_SIZE(image));
	if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
		*error = "cannot decode PNG " + path + ": " + image.message;
		png_image_free(&image);
		return B_BAD_DATA;
	}

	// One-byte pixels are padded to a multiple of four: a width of 5 gives rows of 8 bytes, the
	// last 3 left zero. Four-byte pixels need no padding.
	bool eightBit = space == B_CMAP8 || space == B_GRAY8;
	int32 rowBytes =
	    eightBit ? static_cast<int32>((width + 3) & ~3u) : static_cast<int32>(width * 4);
	std::vector<uint8> bits(static_cast<size_t>(rowBytes) * height, 0);
	for (uint32 y = 0; y < height; y++) {
		const uint8* in = pixels.data() + static_cast<size_t>(y) * width * 4;
		uint8* out = bits.data() + static_cast<size_t>(y) * rowBytes;
		for (uint32 x = 0; x < width; x++, in += 4) {
			uint8 blue = in[0];
			uint8 green = in[1];
			uint8 red = in[2];
			uint8 alpha = in[3];
			switch (space) {
			case B_RGB32:
				out[x * 4] = blue;
				out[x * 4 + 1] = green;
				out[x * 4 + 2] = red;
				// The PNG's alpha is dropped, not blended: a transparent pixel shows its stored
				// colour.
				out[x * 4 + 3] = 255;
				break;
			case B_RGBA32:
				memcpy(out + x * 4, in, 4);
				break;
			case B_CMAP8:
				out[x] =
				    alpha < 128 ? B_TRANSPARENT_MAGIC_CMAP8 : index_for_color(red, green, blue);
				break;
			case B_GRAY8:
				// The weights add up to 1000 and the 500 rounds to nearest: pure red gives 76745 /
				// 1000 = 76, and white gives exactly 255.
				out[x] = static_cast<uint8>((red * 299 + green * 587 + blue * 114 + 500) / 1000);
				break;
			}
		}
	}
	// The result is filled in only now, so a failed read leaves the caller's picture untouched.
	picture->width = width;
	picture->height = height;
	picture->rowBytes = rowBytes;
	picture->bits = std::move(bits);
	return B_OK;
}

status_t MakeBitmapArchive(const std::string& path, uint32 space, std::vector<uint8>* data,
                           std::string* error)
{
	PicturePixels picture;
	status_t read = ReadPicturePixels(path, space, &picture, error);
	if (read != B_OK)
		return read;
	uint32 width = picture.width;
	uint32 height = picture.height;
	int32 rowBytes = picture.rowBytes;
	const std::vector<uint8>& bits = picture.bits;

	BMessage archive;
	status_t status = archive.AddString("class", "BBitmap");
	if (status == B_OK) {
		// A BRect includes its right and bottom edges, so 16 pixels span 0 to 15.
		// ReadPicturePixels refuses empty pictures, which keeps the unsigned subtraction from
		// wrapping.
		status = archive.AddRect(
		    "_frame", BRect(0, 0, static_cast<float>(width - 1), static_cast<float>(height - 1)));
	}
	if (status == B_OK)
		status = archive.AddInt32("_cspace", static_cast<int32>(space));
	if (status == B_OK)
		status = archive.AddInt32("_bmflags", 0);
	if (status == B_OK)
		status = archive.AddInt32("_rowbytes", rowBytes);
	if (status == B_OK)
		status = archive.AddData("_data", B_RAW_TYPE, bits.data(), bits.size());
	// A failed add skips the later ones and its negative status travels on as the size, so one
	// test below covers both adding and measuring.
	ssize_t size = status == B_OK ? archive.FlattenedSize() : status;
	if (size <= 0) {
		*error = "cannot archive " + path;
		return size < 0 ? static_cast<status_t>(size) : B_ERROR;
	}
	data->resize(size);
	status = archive.Flatten(reinterpret_cast<char*>(data->data()), size);
	if (status != B_OK)
		*error = "cannot flatten the archive of " + path;
	return status;
}
