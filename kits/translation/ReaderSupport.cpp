/*
 * Reads a source's remaining bytes or its leading brands for picture readers, with a bound on how
 * much is taken in, and fills in identification results.
 */
#include "ReaderSupport.h"

#include <DataIO.h>
#include <PixelLimit.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace BPrivate {

std::unique_ptr<uint8[]> read_rest_of_source(BPositionIO* source, size_t* outSize)
{
	// Noted before the seek, which leaves the source at its end; the ReadAt below goes by start
	// instead.
	off_t start = source->Position();
	off_t end = source->Seek(0, SEEK_END);
	// Allows four bytes a pixel plus 64 KiB: at the default limit of 268435456 pixels, 1073807360
	// bytes.
	if (start < 0 || end < start || end - start > pixel_limit() * 4 + 65536)
		return NULL;
	size_t size = (size_t)(end - start);
	std::unique_ptr<uint8[]> data(new (std::nothrow) uint8[size + 1]);
	if (data == NULL || source->ReadAt(start, data.get(), size) != (ssize_t)size)
		return NULL;
	*outSize = size;
	return data;
}

status_t read_file_type_brands(BPositionIO* source, std::vector<std::string>* brands)
{
	// Size, "ftyp", major brand, minor version, compatible brands.
	uint8 box[64];
	ssize_t got = source->Read(box, sizeof(box));
	if (got < 0)
		return (status_t)got;
	brands->clear();
	if (got < 16 || memcmp(box + 4, "ftyp", 4) != 0)
		return B_OK;
	uint32 size = (uint32)box[0] << 24 | box[1] << 16 | box[2] << 8 | box[3];
	size_t end = std::min<size_t>(size, (size_t)got);
	// Steps over the minor version at 12: a box of 24 bytes gives the brands at 8, 16 and 20.
	for (size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4)
		brands->emplace_back((const char*)box + at, 4);
	return B_OK;
}

void set_translator_info(const translation_format& format, translator_info* outInfo)
{
	outInfo->type = format.type;
	outInfo->group = format.group;
	outInfo->quality = format.quality;
	outInfo->capability = format.capability;
	snprintf(outInfo->name, sizeof(outInfo->name), "%s", format.name);
	snprintf(outInfo->MIME, sizeof(outInfo->MIME), "%s", format.MIME);
}

} // namespace BPrivate
