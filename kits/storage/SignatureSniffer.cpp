/*
 * Names picture and video types from the leading bytes of some data. TypeForSignature wraps the
 * data in a Head, whose checks refuse to look past the end, tries the ISO media brands first and
 * then walks kSignatures. A row either names its type outright or hands the Head to a function
 * that looks further in. The first row that matches settles the answer, even when its function
 * gives null and the result is an empty string.
 */
#include "SignatureSniffer.h"

#include <cstring>

namespace BPrivate::Storage {

namespace {

class Head {
public:
	Head(const void* data, size_t length)
	    : fData(static_cast<const uint8*>(data)), fLength(data != nullptr ? length : 0)
	{
	}

	bool Has(size_t offset, const char* bytes, size_t count) const
	{
		return offset + count <= fLength && memcmp(fData + offset, bytes, count) == 0;
	}
	// Takes a literal without its closing NUL: "WEBP" is an array of 5 and compares 4 bytes.
	template <size_t N>
	bool Has(size_t offset, const char (&bytes)[N]) const
	{
		return Has(offset, bytes, N - 1);
	}
	int At(size_t offset) const { return offset < fLength ? fData[offset] : -1; }
	// Past the end gives 0, which BitmapType takes for no known header size.
	uint32 Little32(size_t offset) const
	{
		if (offset + 4 > fLength)
			return 0;
		return fData[offset] | fData[offset + 1] << 8 | fData[offset + 2] << 16 |
		       (uint32)fData[offset + 3] << 24;
	}
	// The first place of bytes within the first limit bytes, or -1.
	ssize_t Find(const char* bytes, size_t count, size_t limit) const
	{
		size_t end = limit < fLength ? limit : fLength;
		for (size_t i = 0; i + count <= end; i++) {
			if (memcmp(fData + i, bytes, count) == 0)
				return (ssize_t)i;
		}
		return -1;
	}

private:
	const uint8* fData;
	size_t fLength;
};

struct Brand {
	const char* brand;
	const char* type;
};

// Major brands of ISO media files, named as libmagic names them.
const Brand kBrands[] = {
    {"avif", "image/avif"},          {"avis", "image/avif"},          {"heic", "image/heic"},
    {"heix", "image/heic"},          {"heim", "image/heif"},          {"mif1", "image/heif"},
    {"hevc", "image/heic-sequence"}, {"msf1", "image/heif-sequence"}, {"isom", "video/mp4"},
    {"iso2", "video/mp4"},           {"iso5", "video/mp4"},           {"iso6", "video/mp4"},
    {"mp41", "video/mp4"},           {"mp42", "video/mp4"},           {"avc1", "video/mp4"},
    {"dash", "video/mp4"},           {"mmp4", "video/mp4"},           {"qt  ", "video/quicktime"},
    {"M4V ", "video/x-m4v"},         {"M4VP", "video/x-m4v"},         {"3gp4", "video/3gpp"},
    {"3gp5", "video/3gpp"},          {"3gp6", "video/3gpp"},          {"3g2a", "video/3gpp2"},
};

const char* IsoMediaType(const Head& head)
{
	// The first four bytes hold the box's length, which varies, so the test starts at offset 4.
	// That is why these files have no row in kSignatures.
	if (!head.Has(4, "ftyp"))
		return nullptr;
	for (const Brand& entry : kBrands) {
		if (head.Has(8, entry.brand, 4))
			return entry.type;
	}
	return nullptr;
}

const char* BitmapType(const Head& head)
{
	// The size of the header after the file header tells a bitmap from text starting with "BM".
	static const uint32 kInfoSizes[] = {12, 16, 40, 52, 56, 64, 108, 124};
	// The file header takes 14 bytes, and the next header begins with its own size, 40 for the
	// common one.
	uint32 infoSize = head.Little32(14);
	for (uint32 size : kInfoSizes) {
		if (size == infoSize)
			return "image/bmp";
	}
	return nullptr;
}

bool IsSpace(int c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

const char* NetpbmType(const Head& head)
{
	// libmagic spells the plain grey maps with an "a", the raw ones with an "e".
	static const char* const kTypes[] = {
	    "image/x-portable-bitmap", "image/x-portable-graymap", "image/x-portable-pixmap",
	    "image/x-portable-bitmap", "image/x-portable-greymap", "image/x-portable-pixmap",
	};
	int kind = head.At(1);
	// Digits 1 to 6 index the table from 0: "P5" followed by a space gives entry 4, the raw grey
	// map. The space test keeps text such as "P2P" out.
	if (kind >= '1' && kind <= '6' && IsSpace(head.At(2)))
		return kTypes[kind - '1'];
	// "P7 332" starts an XV thumbnail instead.
	if (kind == '7' && head.At(2) == '\n')
		return "image/x-portable-arbitrarymap";
	return nullptr;
}

const char* MatroskaType(const Head& head)
{
	// The document type element (0x4282) sits in the small EBML header.
	const size_t kHeaderLimit = 64;
	// The id takes two bytes and the length one, so the name starts 3 bytes after the place found.
	ssize_t docType = head.Find("\x42\x82", 2, kHeaderLimit);
	if (docType < 0)
		return nullptr;
	if (head.Has(docType + 3, "webm"))
		return "video/webm";
	if (head.Has(docType + 3, "matroska"))
		return "video/x-matroska";
	return nullptr;
}

const char* RiffType(const Head& head)
{
	if (head.Has(8, "WEBP"))
		return "image/webp";
	if (head.Has(8, "AVI "))
		return "video/x-msvideo";
	return nullptr;
}

const char* TiffType(const Head& head)
{
	// Canon's raw files are TIFF inside, but a type of their own.
	return head.Has(8, "CR") ? nullptr : "image/tiff";
}

const char* OggType(const Head& head)
{
	// An Ogg page header of 27 bytes and a one-entry segment table put the first packet at offset
	// 28.
	return head.Has(28, "\x80theora") ? "video/ogg" : nullptr;
}

const char* Jpeg2000Type(const Head& head)
{
	// The 12-byte signature box is followed by a file type box, whose brand comes after 8 bytes:
	// 12 + 8 = 20.
	return head.Has(20, "jp2 ") ? "image/jp2" : nullptr;
}

struct Signature {
	const char* bytes;
	size_t count;
	const char* type;                   // the answer when the bytes match, or
	const char* (*refine)(const Head&); // what tells the type from the rest of the head
};

// The count is taken from the literal because several signatures hold NUL bytes, where strlen
// would stop.
#define SIGNATURE(bytes) bytes, sizeof(bytes) - 1

// No row is the start of another, so their order does not matter now. A new signature starting
// with "P" must come before the bare "P" row, which would otherwise settle the search.
const Signature kSignatures[] = {
    {SIGNATURE("\x89PNG\r\n\x1a\n"), "image/png", nullptr},
    {SIGNATURE("\xff\xd8\xff"), "image/jpeg", nullptr},
    {SIGNATURE("GIF87a"), "image/gif", nullptr},
    {SIGNATURE("GIF89a"), "image/gif", nullptr},
    {SIGNATURE("BM"), nullptr, BitmapType},
    {SIGNATURE("II*\0"), nullptr, TiffType},
    {SIGNATURE("MM\0*"), "image/tiff", nullptr},
    {SIGNATURE("II+\0"), "image/tiff", nullptr},
    {SIGNATURE("MM\0+"), "image/tiff", nullptr},
    {SIGNATURE("RIFF"), nullptr, RiffType},
    {SIGNATURE("P"), nullptr, NetpbmType},
    {SIGNATURE("\0\0\0\x0cjP  \r\n\x87\n"), nullptr, Jpeg2000Type},
    {SIGNATURE("\xff\x4f\xff\x51"), "image/x-jp2-codestream", nullptr},
    {SIGNATURE("\xff\x0a"), "image/jxl", nullptr},
    {SIGNATURE("\0\0\0\x0cJXL \r\n\x87\n"), "image/jxl", nullptr},
    {SIGNATURE("\x1a\x45\xdf\xa3"), nullptr, MatroskaType},
    {SIGNATURE("FLV\x01"), "video/x-flv", nullptr},
    {SIGNATURE("\x30\x26\xb2\x75\x8e\x66\xcf\x11\xa6\xd9\x00\xaa\x00\x62\xce\x6c"),
     "video/x-ms-asf", nullptr},
    {SIGNATURE("\0\0\x01\xba"), "video/mpeg", nullptr},
    {SIGNATURE("\0\0\x01\xb3"), "video/mpeg", nullptr},
    {SIGNATURE("OggS"), nullptr, OggType},
};

} // namespace

std::string TypeForSignature(const void* data, size_t length)
{
	Head head(data, length);
	if (const char* type = IsoMediaType(head))
		return type;
	for (const Signature& signature : kSignatures) {
		if (!head.Has(0, signature.bytes, signature.count))
			continue;
		const char* type = signature.type != nullptr ? signature.type : signature.refine(head);
		return type != nullptr ? type : std::string();
	}
	return std::string();
}

} // namespace BPrivate::Storage
