#include "ReaderSupport.h"

#include <DataIO.h>
#include <PixelLimit.h>

#include <cstdio>
#include <new>

namespace BPrivate {

std::unique_ptr<uint8[]> read_rest_of_source(BPositionIO* source, size_t* outSize)
{
	off_t start = source->Position();
	off_t end = source->Seek(0, SEEK_END);
	if (start < 0 || end < start || end - start > pixel_limit() * 4 + 65536)
		return NULL;
	size_t size = (size_t)(end - start);
	std::unique_ptr<uint8[]> data(new (std::nothrow) uint8[size + 1]);
	if (data == NULL || source->ReadAt(start, data.get(), size) != (ssize_t)size)
		return NULL;
	*outSize = size;
	return data;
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
