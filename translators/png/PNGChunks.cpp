#include "PNGChunks.h"

#include "PNGMetadata.h"

#include <libdeflate.h>

#include <cstring>

namespace {

const uint8 kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
const size_t kHeaderEnd = 8 + 8 + 13 + 4;
// libpng drops ancillary chunks larger than this (with a warning): left to it.
const uint32 kLargestMetadataChunk = 8000000;

uint32 bigEndian32(const uint8* p)
{
	return (uint32)p[0] << 24 | (uint32)p[1] << 16 | (uint32)p[2] << 8 | p[3];
}

bool isType(const uint8* type, const char* name)
{
	return memcmp(type, name, 4) == 0;
}

bool validDepth(uint8 colorType, uint8 depth)
{
	switch (colorType) {
	case 0:
		return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
	case 3:
		return depth == 1 || depth == 2 || depth == 4 || depth == 8;
	case 2:
	case 4:
	case 6:
		return depth == 8 || depth == 16;
	default:
		return false;
	}
}

bool letters(const uint8* type)
{
	for (int i = 0; i < 4; i++) {
		uint8 c = type[i] & ~0x20;
		if (c < 'A' || c > 'Z')
			return false;
	}
	return true;
}

// The text of a tEXt or uncompressed iTXt chunk with the XMP keyword, up to its first zero
// byte as libpng keeps it. False for a chunk libpng might read otherwise.
bool xmpText(const uint8* type, const uint8* data, uint32 length, PNGBlock* text)
{
	size_t keyword = strlen(kPNGXmpKeyword) + 1;
	const uint8* end = data + length;
	const uint8* start = data + keyword;
	if (isType(type, "iTXt")) {
		if (keyword + 2 > length || data[keyword] != 0)
			return false; // compressed, or too short
		const uint8* language = (const uint8*)memchr(start + 2, 0, end - (start + 2));
		const uint8* translated =
		    language != NULL ? (const uint8*)memchr(language + 1, 0, end - (language + 1)) : NULL;
		if (translated == NULL)
			return false;
		start = translated + 1;
	} else if (!isType(type, "tEXt")) {
		return false;
	}
	text->data = start;
	text->length = strnlen((const char*)start, end - start);
	return true;
}

bool isXmpChunk(const uint8* type, const uint8* data, uint32 length)
{
	size_t keyword = strlen(kPNGXmpKeyword) + 1;
	return (isType(type, "tEXt") || isType(type, "iTXt") || isType(type, "zTXt")) &&
	       length >= keyword && memcmp(data, kPNGXmpKeyword, keyword) == 0;
}

uint32 sampleMaximum(const PNGHeader& header)
{
	return (1u << header.depth) - 1;
}

// The tRNS chunk as libpng reads it without a warning.
bool readTransparency(const uint8* data, uint32 length, PNGChunks* chunks)
{
	const PNGHeader& header = chunks->header;
	if (header.colorType == 3) {
		if (chunks->paletteEntries == 0 || length == 0 || length > chunks->paletteEntries)
			return false;
	} else if (header.colorType == 0 || header.colorType == 2) {
		if (length != (header.colorType == 0 ? 2u : 6u))
			return false;
		for (uint32 i = 0; i < length; i += 2) {
			if ((uint32)(data[i] << 8 | data[i + 1]) > sampleMaximum(header))
				return false;
		}
	} else {
		return false;
	}
	memcpy(chunks->transparency, data, length);
	chunks->transparencyLength = length;
	chunks->hasTransparency = true;
	return true;
}

bool readPalette(const uint8* data, uint32 length, PNGChunks* chunks)
{
	const PNGHeader& header = chunks->header;
	uint32 entries = length / 3;
	if (length % 3 != 0 || entries == 0 || entries > 256 || (header.colorType & 2) == 0 ||
	    (header.colorType == 3 && entries > (1u << header.depth)))
		return false;
	memcpy(chunks->palette, data, length);
	chunks->paletteEntries = entries;
	return true;
}

// Where the IDAT chunks' data is being joined.
struct PixelJoin {
	uint8* end = NULL;
	bool ended = false; // another chunk came after them
};

// Takes in what a chunk (but IEND) says; false when the file is to be left to libpng.
bool readChunk(const uint8* type, uint8* data, uint32 length, bool wantMetadata, PixelJoin* join,
               PNGChunks* chunks)
{
	bool pixelData = isType(type, "IDAT");
	if (join->end != NULL && !pixelData)
		join->ended = true;
	if (pixelData) {
		if (join->ended || (chunks->header.colorType == 3 && chunks->paletteEntries == 0))
			return false;
		if (join->end == NULL) {
			join->end = data;
			chunks->pixels.data = data;
		}
		memmove(join->end, data, length);
		join->end += length;
		chunks->pixels.length += length;
		return true;
	}
	bool beforePixels = join->end == NULL;
	if (isType(type, "PLTE")) {
		return chunks->paletteEntries == 0 && !chunks->hasTransparency && beforePixels &&
		       readPalette(data, length, chunks);
	}
	if (isType(type, "tRNS"))
		return !chunks->hasTransparency && beforePixels && readTransparency(data, length, chunks);
	if (isType(type, "eXIf")) {
		// libpng writes the chunk twice, before and after the pixels, and reads the first.
		if (chunks->exif.data != NULL)
			return true;
		if (length < 2 || data[0] != data[1] || (data[0] != 'I' && data[0] != 'M') ||
		    length > kLargestMetadataChunk)
			return false;
		chunks->exif = {data, length};
		chunks->exifBeforePixels = beforePixels;
		return true;
	}
	if ((type[0] & 0x20) == 0)
		return false; // a critical chunk we do not know
	if (wantMetadata && isType(type, "iCCP"))
		return false;
	if (wantMetadata && chunks->xmp.data == NULL && isXmpChunk(type, data, length))
		return length <= kLargestMetadataChunk && xmpText(type, data, length, &chunks->xmp);
	return true;
}

} // namespace

uint32 PNGHeader::Channels() const
{
	static const uint8 kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
	return colorType < 7 ? kChannels[colorType] : 0;
}

PNGVerdict png_read_header(const uint8* file, size_t size, PNGHeader* header)
{
	if (size < kHeaderEnd || memcmp(file, kSignature, 8) != 0)
		return PNGVerdict::kDamaged;
	const uint8* type = file + 12;
	if (!isType(type, "IHDR"))
		return PNGVerdict::kUnsupported;
	const uint8* data = file + 16;
	if (bigEndian32(file + 8) != 13 || libdeflate_crc32(0, type, 4 + 13) != bigEndian32(data + 13))
		return PNGVerdict::kDamaged;
	header->width = bigEndian32(data);
	header->height = bigEndian32(data + 4);
	header->depth = data[8];
	header->colorType = data[9];
	header->interlace = data[12];
	if (header->width == 0 || header->width > 0x7fffffff || header->height == 0 ||
	    header->height > 0x7fffffff || !validDepth(header->colorType, header->depth) ||
	    data[10] != 0 || data[11] != 0 || header->interlace > 1)
		return PNGVerdict::kDamaged;
	return header->interlace == 0 ? PNGVerdict::kReadable : PNGVerdict::kUnsupported;
}

PNGVerdict png_walk_chunks(uint8* file, size_t size, bool wantMetadata, PNGChunks* chunks)
{
	PNGVerdict verdict = png_read_header(file, size, &chunks->header);
	if (verdict == PNGVerdict::kDamaged)
		return verdict;
	// A file left to libpng is still walked to its end, so that a damaged one is refused here:
	// libpng allocates what a chunk claims before it finds the file too short for it.
	bool leftToLibpng = verdict == PNGVerdict::kUnsupported;
	PixelJoin join;
	for (size_t at = isType(file + 12, "IHDR") ? kHeaderEnd : 8;;) {
		if (size - at < 12)
			return PNGVerdict::kDamaged; // ends before IEND
		uint32 length = bigEndian32(file + at);
		const uint8* type = file + at + 4;
		uint8* data = file + at + 8;
		if (size - at - 12 < length)
			return PNGVerdict::kDamaged;
		bool critical = (type[0] & 0x20) == 0;
		bool intact = libdeflate_crc32(0, type, 4 + (size_t)length) == bigEndian32(data + length);
		if (!intact && critical)
			return PNGVerdict::kDamaged;
		at += 12 + (size_t)length;
		if (isType(type, "IEND")) {
			return leftToLibpng || join.end == NULL || length != 0 ? PNGVerdict::kUnsupported
			                                                       : PNGVerdict::kReadable;
		}
		leftToLibpng = leftToLibpng || !intact || !letters(type) ||
		               !readChunk(type, data, length, wantMetadata, &join, chunks);
	}
}
